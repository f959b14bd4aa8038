/*
 * Sends each watch subcommand to a handler that works on one WatchListFile made for the call. List
 * and calendar take the whole list with Read and print from the stored entries alone; add and
 * remove go through Update with a callback that reports whether anything changed; run hands hooks
 * to RunWatchList, which calls them as it goes; pin and unpin turn a PinOutcome kind into an exit
 * status. Each handler reports a watch-list failure on stderr and returns kExitWatchList.
 */
#include "cli/watch_commands.h"

#include <unistd.h>

#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <variant>

#include "cli/result_line.h"
#include "cli/watch_listing.h"
#include "frontend/calendar.h"
#include "frontend/notifier.h"
#include "frontend/subject_pin.h"
#include "frontend/title_check.h"
#include "frontend/watch_entry_text.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_run.h"

namespace tvcheck::cli {
namespace {

// While a progress line is up, a logged warning first erases it, so that the
// two do not share a line; the next entry draws the progress line again.
QtMessageHandler loggedBefore = nullptr;
// Only installed by Run while stderr is a terminal, after loggedBefore has been set to the handler
// it replaced, and removed again once RunWatchList returns.
void EraseProgressThenLog(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  // Carriage return back to column 0, then ESC[K clears to the end of the line, so the progress
  // text is gone before the earlier handler writes the message.
  std::fputs("\r\033[K", stderr);
  loggedBefore(type, context, message);
}

// The result, what changed, and Bangumi as its source when it was.
std::string NotificationBody(const WatchRunItem& item) {
  // An empty change still adds the newline, so the body has an empty second line; a Bangumi answer
  // adds a third line.
  std::string body = ShownText(item.result) + "\n" + item.change;
  const AnswerDetails& details = item.result.details;
  if (details.source == Source::kBangumi) {
    body += "\n" + SourceDescription(details);
  }
  return body;
}

int WatchListFailed(const WatchListError& error) {
  Print(stderr, "tvcheck: " + error.message.toStdString() + "\n");
  return kExitWatchList;
}

// The next episodes the list knows of, from the stored results alone.
int Calendar(const WatchListFile& file) {
  auto read = file.Read();
  if (auto* error = std::get_if<WatchListError>(&read)) {
    return WatchListFailed(*error);
  }
  std::vector<CalendarEvent> events;
  for (const WatchEntry& entry : std::get<WatchList>(read).entries) {
    // An entry missing either the next episode or its air date gives no event and is skipped
    // without a word.
    if (entry.nextEpisode && entry.nextAirDate) {
      events.push_back({entry.title, *entry.nextEpisode, *entry.nextAirDate});
    }
  }
  // Printed even with no events, so stdout always carries what CalendarDocument returns.
  Print(stdout, CalendarDocument(events, QDateTime::currentDateTimeUtc()));
  return 0;
}

int AddOrRemove(const Arguments& args, const WatchListFile& file) {
  std::vector<std::string> lines;
  const auto error = file.Update([&](WatchList& list) {
    // Clearing here keeps only one pass's lines should Update call the callback more than once.
    lines.clear();
    bool changed = false;
    const bool add = args.command == Command::kWatchAdd;
    for (const std::string& title : args.titles) {
      const bool done = add ? list.Add(title) : list.Remove(title);
      changed |= done;
      // done is false for adding a title already listed or removing one not listed, and EditSaid
      // words the line from that.
      lines.push_back(EditSaid(add, done, title) + "\n");
    }
    // True as soon as any one title was added or removed.
    return changed;
  });
  if (error) return WatchListFailed(*error);
  // Printed only after Update succeeded, so a failed write leaves stdout empty.
  for (const std::string& line : lines) Print(stdout, line);
  return 0;
}

// Said on stderr, so that stdout stays empty for scripts.
void SayTheListIsEmpty() {
  Print(stderr, "追剧列表是空的；用 tvcheck watch add 剧名 加入。\n");
}

int List(const Arguments& args, const WatchListFile& file) {
  auto read = file.Read();
  if (auto* error = std::get_if<WatchListError>(&read)) {
    return WatchListFailed(*error);
  }
  // The note goes to stderr; the loop below then prints nothing.
  if (std::get<WatchList>(read).entries.empty()) SayTheListIsEmpty();
  for (const WatchEntry& entry : std::get<WatchList>(read).entries) {
    Print(stdout,
          args.json ? WatchEntryJsonLine(entry) : WatchEntryLine(entry));
  }
  return 0;
}

int Run(const Arguments& args, const SourcePlan& plan,
        const WatchListFile& file) {
  // Redirected stderr gets no carriage-return progress lines and keeps Qt's own message handler.
  const bool showProgress = isatty(STDERR_FILENO) == 1;
  bool anyNoCard = false;
  bool anyFailed = false;
  bool warnedAboutNotifications = false;
  std::size_t reported = 0;
  TitleChecker checker(plan);
  WatchRunHooks hooks = CheckingHooks(checker, args.intervalSeconds);
  if (showProgress) {
    // The replaced handler is kept so EraseProgressThenLog can pass messages on and so it can be
    // put back.
    loggedBefore = qInstallMessageHandler(&EraseProgressThenLog);
    hooks.progress = [](std::size_t index, std::size_t count,
                        const std::string& title) {
      // Erased again before the result line is printed.
      Print(stderr, "\r\033[K[" + std::to_string(index) + "/" +
                        std::to_string(count) + "] " + title);
    };
  }
  // Called once per checked entry; reported counts those calls.
  hooks.done = [&](const WatchRunItem& item) {
    ++reported;
    if (showProgress) Print(stderr, "\r\033[K");
    anyNoCard |= item.result.kind == CheckOutcomeKind::kNoCard;
    anyFailed |= !GotAnswer(item.result.kind);
    if (args.json) {
      QJsonObject object = ResultJson(item.result);
      // changed is true exactly when the change text is non-empty.
      object.insert("changed", !item.change.empty());
      object.insert("news", item.news);
      object.insert("previousStatus", TextOrNull(item.previousStatus));
      object.insert("previousEpisode", TextOrNull(item.previousEpisode));
      Print(stdout, JsonLine(object));
    } else {
      Print(stdout, ResultLine(item.result, item.change));
    }
    if (args.notify && item.news) {
      const std::optional<QString> failed =
          Notify(QString::fromStdString(item.result.title),
                 QString::fromStdString(NotificationBody(item)));
      // A failing notifier is reported once per run, yet each later news item still tries to
      // notify.
      if (failed && !warnedAboutNotifications) {
        warnedAboutNotifications = true;
        Print(stderr, "tvcheck: 警告：无法显示桌面通知（" +
                          failed->toStdString() + "）\n");
      }
    }
  };
  const std::optional<WatchListError> error = RunWatchList(file, hooks);
  // Restored before the error check so the old handler is back on every path out.
  if (showProgress) qInstallMessageHandler(loggedBefore);
  if (error) return WatchListFailed(*error);
  // No done call at all is taken to mean the list had no entries.
  if (reported == 0) SayTheListIsEmpty();
  return ExitStatusFor(anyNoCard, anyFailed);
}

// Pins the entry to a subject after asking Bangumi for it; the exit status
// is check's: 1 for a subject that cannot be the series, 2 when Bangumi
// could not say.
int Pin(const Arguments& args, const SourcePlan& plan,
        const WatchListFile& file) {
  const PinOutcome outcome =
      PinTitle(file, args.titles[0], args.titles[1], plan.bangumi);
  // kWatchList leaves the switch and falls through to the shared message and kExitWatchList below.
  switch (outcome.kind) {
    case PinOutcome::Kind::kPinned:
      Print(stdout, outcome.message + "\n");
      return 0;
    case PinOutcome::Kind::kBadReference:
      Print(stderr, "tvcheck: " + outcome.message + "\n");
      return kExitUsage;
    case PinOutcome::Kind::kNoSubject:
    case PinOutcome::Kind::kNotASeries:
      Print(stderr, "tvcheck: " + outcome.message + "\n");
      return kExitSomeNoCard;
    case PinOutcome::Kind::kFailed:
      Print(stderr, "tvcheck: " + outcome.message + "\n");
      return kExitFetchFailed;
    case PinOutcome::Kind::kWatchList:
      break;
  }
  Print(stderr, "tvcheck: " + outcome.message + "\n");
  return kExitWatchList;
}

int Unpin(const Arguments& args, const WatchListFile& file) {
  const PinOutcome outcome = UnpinTitle(file, args.titles[0]);
  // Any kind other than kWatchList counts as success, and its message goes to stdout.
  if (outcome.kind == PinOutcome::Kind::kWatchList) {
    Print(stderr, "tvcheck: " + outcome.message + "\n");
    return kExitWatchList;
  }
  Print(stdout, outcome.message + "\n");
  return 0;
}

}  // namespace

int RunWatchCommand(const Arguments& args, const SourcePlan& plan) {
  const WatchListFile file;
  switch (args.command) {
    case Command::kWatchAdd:
    case Command::kWatchRemove:
      return AddOrRemove(args, file);
    case Command::kWatchList:
      return List(args, file);
    case Command::kWatchRun:
      return Run(args, plan, file);
    case Command::kWatchCalendar:
      return Calendar(file);
    case Command::kWatchPin:
      return Pin(args, plan, file);
    case Command::kWatchUnpin:
      return Unpin(args, file);
    // A command that is not a watch command is a usage error.
    default:
      return kExitUsage;
  }
}

}  // namespace tvcheck::cli
