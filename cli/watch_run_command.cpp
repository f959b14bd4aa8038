// The watch run command: every entry checked, what changed printed and
// saved, and news told to the desktop.
#include <unistd.h>

#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/result_line.h"
#include "cli/sources_asked.h"
#include "cli/watch_file_said.h"
#include "frontend/notifier.h"
#include "frontend/sequel_news.h"
#include "frontend/title_check.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_news.h"
#include "frontend/watch_run.h"
#include "text/inert_text.h"

namespace tvcheck::cli {
namespace {

constexpr Option kOptions[] = {Option::kNotify, Option::kJson,
                               Option::kInterval};

constexpr std::string_view kPinChangedDuringCheck =
    "未记录：检测期间关联已改变";

// While it lives, a progress line may stand on stderr: a logged warning
// first erases it, so that the two do not share a line, and the next entry
// draws it again. Qt takes a plain function, so the handler it replaces is
// kept where that function finds it, for the one run a process makes.
class ProgressLine {
 public:
  ProgressLine() { before_ = qInstallMessageHandler(&EraseThenLog); }
  ~ProgressLine() { qInstallMessageHandler(before_); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  static void Show(std::size_t index, std::size_t count,
                   const std::string& title) {
    Print(stderr, "\r\033[K[" + std::to_string(index) + "/" +
                      std::to_string(count) + "] " + InertText(title));
  }
  static void Erase() { Print(stderr, "\r\033[K"); }

 private:
  static void EraseThenLog(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    std::fputs("\r\033[K", stderr);
    before_(type, context, message);
  }
  static inline QtMessageHandler before_ = nullptr;
};

// Shows a notification; says once on stderr when it could not be shown.
// Whether it was shown.
bool NotifyOrWarn(const QString& summary, const QString& body, bool& warned) {
  const std::optional<QString> failed = Notify(summary, body);
  if (failed && !warned) {
    warned = true;
    Print(stderr,
          "tvcheck: 警告：无法显示桌面通知（" + failed->toStdString() + "）\n");
  }
  return !failed;
}

// The first --notify run after a sequel was found tells of it, once: only a
// notification shown uses it up.
void TellSequel(const WatchListFile& file, const WatchRunItem& item,
                bool& warned) {
  const SubjectInfo& sequel = *item.untoldSequel;
  const std::string& title = item.result.title;
  if (!NotifyOrWarn(QString::fromStdString(SequelNews(title, sequel)),
                    QString::fromStdString(SequelNewsBody(title, sequel)),
                    warned)) {
    return;
  }
  if (const auto error = MarkSequelTold(file, item.result.title, sequel.id)) {
    Print(stderr, "tvcheck: 警告：" + error->message.toStdString() + "\n");
  }
}

int Run(const Arguments& args, const Services& services) {
  const std::optional<SourcePlan> plan = PlanFor(args, services);
  if (!plan) return kExitUsage;
  std::optional<ProgressLine> progress;
  if (isatty(STDERR_FILENO) == 1) progress.emplace();
  bool anyNoCard = false;
  bool anyFailed = false;
  bool warnedAboutNotifications = false;
  std::size_t reported = 0;
  const WatchListFile file;
  TitleChecker checker(*plan);
  WatchRunHooks hooks = CheckingHooks(checker, args.intervalSeconds);
  if (progress) hooks.progress = &ProgressLine::Show;
  hooks.waiting = [] {
    Print(stderr, "tvcheck: 另一个检测正在检测追剧列表，等它结束后开始\n");
  };
  // What was sent to or read from Bangumi before the checks; a write that
  // could not be sent fails the run as a check does.
  hooks.said = [&anyFailed](const std::string& line, bool failed) {
    anyFailed |= failed;
    Print(stderr, "tvcheck: " + line + "\n");
  };
  hooks.done = [&](const WatchRunItem& item) {
    ++reported;
    // Erased before the result line is printed.
    if (progress) ProgressLine::Erase();
    anyNoCard |= item.result.kind == CheckOutcomeKind::kNoCard;
    anyFailed |= !GotAnswer(item.result.kind);
    if (args.json) {
      QJsonObject object = ResultJson(item.result);
      object.insert("changed", !item.change.empty());
      object.insert("news", item.news);
      object.insert("recorded", item.recorded);
      object.insert("previousStatus", TextOrNull(item.previousStatus));
      object.insert("previousEpisode", TextOrNull(item.previousEpisode));
      Print(stdout, JsonLine(object));
    } else if (!item.recorded) {
      Print(stdout, InertText(item.result.title) + "\t" +
                        std::string(kPinChangedDuringCheck) + "\n");
    } else {
      Print(stdout, ResultLine(item.result, item.change));
    }
    if (args.notify && item.news) {
      NotifyOrWarn(NewsSummary(item), NewsBody(item), warnedAboutNotifications);
    }
    if (args.notify && item.untoldSequel) {
      TellSequel(file, item, warnedAboutNotifications);
    }
  };
  const std::optional<WatchListError> error = RunWatchList(file, hooks);
  progress.reset();
  if (error) return WatchListFailed(*error);
  if (reported == 0) SayTheListIsEmpty();
  return ExitStatusFor(anyNoCard, anyFailed);
}

}  // namespace

CommandInfo WatchRunCommand() {
  return {Command::kWatchRun,
          "watch run",
          kOptions,
          Titles::kNone,
          false,
          "检测追剧列表中的每一部，列出与上次相比的变化并保存结果；\n"
          "登录 Bangumi 后先与你的收藏同步进度",
          &Run};
}

}  // namespace tvcheck::cli
