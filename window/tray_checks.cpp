// The tray's own checks of the watch list.
#include "window/tray_checks.h"

#include <QDateTime>
#include <algorithm>
#include <utility>

#include "frontend/title_check.h"
#include "frontend/watch_list_file.h"

namespace tvcheck {
namespace {

// The longest the timer sleeps before it looks at the clock again.
constexpr qint64 kLookAgainMs = 30 * 1000;

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

TrayChecks::TrayChecks(SourcePlan plan, std::chrono::milliseconds firstDelay,
                       std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), plan_(std::move(plan)), interval_(interval) {
  dueMs_ = NowMs() + firstDelay.count();
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &TrayChecks::OnTimer);
}

TrayChecks::~TrayChecks() {
  Stop();
  if (worker_.joinable()) worker_.join();
}

void TrayChecks::Start() { Arm(); }

void TrayChecks::Stop() {
  stopping_ = true;
  stop_ = true;
  timer_.stop();
}

void TrayChecks::Arm() {
  if (stopping_) return;
  const qint64 now = NowMs();
  // A clock set back must not put the next run off by more than an interval.
  dueMs_ = std::min(dueMs_, now + static_cast<qint64>(interval_.count()));
  timer_.start(
      static_cast<int>(std::clamp(dueMs_ - now, qint64{0}, kLookAgainMs)));
}

void TrayChecks::OnTimer() {
  if (NowMs() < dueMs_ || running_) {
    // A run still under way when the next is due: the next starts as soon
    // as it ends (Finish).
    if (!running_) Arm();
    return;
  }
  CheckNow();
}

void TrayChecks::CheckNow() {
  if (running_ || stopping_) return;
  running_ = true;
  dueMs_ = NowMs() + interval_.count();
  timer_.stop();
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread([this] { Run(); });
}

void TrayChecks::Run() {
  TitleChecker checker(plan_);
  WatchRunHooks hooks = CheckingHooks(checker, kDefaultIntervalSeconds);
  hooks.stopped = [this] { return stop_.load(); };
  hooks.done = [this](const WatchRunItem& item) {
    if (!item.news) return;
    QMetaObject::invokeMethod(
        this,
        [this, item] {
          if (onNews) onNews(item);
        },
        Qt::QueuedConnection);
  };
  const std::optional<WatchListError> error =
      RunWatchList(WatchListFile(), hooks);
  QMetaObject::invokeMethod(
      this, [this, error] { Finish(error); }, Qt::QueuedConnection);
}

void TrayChecks::Finish(const std::optional<WatchListError>& error) {
  worker_.join();
  running_ = false;
  if (onFinished) onFinished(error);
  if (stopping_) return;
  if (NowMs() >= dueMs_) {
    CheckNow();
  } else {
    Arm();
  }
}

}  // namespace tvcheck
