// One run over the watch list at a time, across processes.
#include "frontend/watch_run_lock.h"

#include <QFileInfo>

namespace tvcheck {
namespace {

// How long one try waits before stopped is asked again; also about how long
// a waiting run takes to notice that the lock was released.
constexpr int kTryMs = 250;

void NeverStale(QLockFile& lock) {
  // A run may hold the lock for many minutes: only a holder that has died
  // (its PID gone) leaves a lock to take over, never its age.
  lock.setStaleLockTime(0);
}

}  // namespace

WatchRunLock::WatchRunLock(const QString& listPath) : lock_(PathFor(listPath)) {
  NeverStale(lock_);
}

QString WatchRunLock::PathFor(const QString& listPath) {
  return listPath + QStringLiteral(".run.lock");
}

bool WatchRunLock::Acquire(const std::function<void()>& waiting,
                           const std::function<bool()>& stopped) {
  // No folder, no list: there is nothing to run over and nobody to wait for.
  if (!QFileInfo(QFileInfo(lock_.fileName()).absolutePath()).isDir()) {
    return true;
  }
  bool told = false;
  for (;;) {
    if (stopped && stopped()) return false;
    if (lock_.tryLock(kTryMs)) return true;
    if (lock_.error() != QLockFile::LockFailedError) return true;
    if (!told && waiting) waiting();
    told = true;
  }
}

}  // namespace tvcheck
