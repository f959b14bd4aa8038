// One run over the watch list at a time, across processes: a whole run,
// `watch run` in a terminal, a window's check of the list or the tray's,
// holds the run lock beside the list (watchlist.json.run.lock) from before it
// reads the list until its last result is saved. The file's own lock is held
// only for the moments of a read or a write; this one keeps two runs from
// asking the services at once and from saving over each other's results.
#ifndef TVCHECK_FRONTEND_WATCH_RUN_LOCK_H_
#define TVCHECK_FRONTEND_WATCH_RUN_LOCK_H_

#include <QLockFile>
#include <QString>
#include <functional>

namespace tvcheck {

class WatchRunLock {
 public:
  // For the list at listPath.
  explicit WatchRunLock(const QString& listPath);
  WatchRunLock(const WatchRunLock&) = delete;
  WatchRunLock& operator=(const WatchRunLock&) = delete;

  // Waits until no other run holds the lock, then holds it until this object
  // goes. waiting, when given, is called once, when another run is found
  // holding it. stopped, when given, is asked while waiting: true gives up,
  // and Acquire returns false. A lock that cannot be made at all (the folder
  // is missing, or not writable) is not waited for: Acquire returns true
  // without it, since such a run can write nothing beside the list either.
  bool Acquire(const std::function<void()>& waiting = {},
               const std::function<bool()>& stopped = {});

  // The lock file's path for the list at listPath.
  static QString PathFor(const QString& listPath);

 private:
  QLockFile lock_;
};

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_RUN_LOCK_H_
