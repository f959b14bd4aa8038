// The tray's own checks of the watch list, as `watch run --notify` makes
// them (the same records, the same news), on a thread of their own: the
// first a short while after start, then one every interval, counted from
// the start of the one before. A run waits while another, here or in
// another process, holds the list (watch_run_lock.h).
#ifndef TVCHECK_WINDOW_TRAY_CHECKS_H_
#define TVCHECK_WINDOW_TRAY_CHECKS_H_

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "check/source_check.h"
#include "frontend/watch_list.h"
#include "frontend/watch_run.h"

namespace tvcheck {

class TrayChecks : public QObject {
  Q_OBJECT

 public:
  TrayChecks(SourcePlan plan, std::chrono::milliseconds firstDelay,
             std::chrono::milliseconds interval, QObject* parent = nullptr);
  // Stops, and waits for a run to end.
  ~TrayChecks() override;

  // Called on this object's thread: for each entry with news, as its result
  // is saved; and at the end of a run, with the file's error if there was
  // one.
  std::function<void(const WatchRunItem& item)> onNews;
  std::function<void(const std::optional<WatchListError>& error)> onFinished;

  // Schedules the first run.
  void Start();
  // Runs now, unless a run is under way; the next run is due an interval
  // from now.
  void CheckNow();
  bool Running() const { return running_; }
  // No more runs; one under way ends after the title it is checking, or
  // while it waits for the list, at once.
  void Stop();

 private:
  // Re-arms the timer for the next due time, at most a short while ahead,
  // so that a clock that jumped or a machine that slept is noticed.
  void Arm();
  void OnTimer();
  // On the worker thread.
  void Run();
  void Finish(const std::optional<WatchListError>& error);

  SourcePlan plan_;
  std::chrono::milliseconds interval_;
  QTimer timer_;
  // The wall-clock time the next run is due, in ms since the epoch.
  qint64 dueMs_ = 0;
  bool running_ = false;
  bool stopping_ = false;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace tvcheck

#endif  // TVCHECK_WINDOW_TRAY_CHECKS_H_
