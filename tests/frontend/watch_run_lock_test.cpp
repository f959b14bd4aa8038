// One run over the watch list at a time, across processes: a run waits while
// another process holds the run lock, however long, goes on once it is
// released or its holder has died, and gives up when asked to stop.
#include "frontend/watch_run_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frontend/watch_list_file.h"
#include "frontend/watch_run.h"

namespace tvcheck {
namespace {

using namespace std::chrono_literals;

// Another process holding a lock file until told to let go, or killed.
class OtherProcessLock {
 public:
  explicit OtherProcessLock(const QString& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      QLockFile lock(path);
      lock.setStaleLockTime(0);
      const char taken = lock.tryLock(5000) ? 'y' : 'n';
      if (write(ready[1], &taken, 1) != 1) _exit(1);
      char byte;
      if (read(release[0], &byte, 1) < 0) _exit(1);
      lock.unlock();
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char taken = 'n';
    locked_ = pid_ > 0 && read(ready[0], &taken, 1) == 1 && taken == 'y';
    close(ready[0]);
  }
  ~OtherProcessLock() {
    if (pid_ > 0) Kill();
    if (release_ >= 0) close(release_);
  }

  bool Locked() const { return locked_; }
  void Release() {
    if (write(release_, "x", 1) != 1) return;
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // As a crash would: the lock file stays behind.
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

class WatchRunLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_FALSE(file_.Update([](WatchList& list) {
      list.Add("甲");
      return list.Add("乙");
    }));
  }

  // Starts a run on a thread of its own; its checks are counted.
  void StartRun() {
    hooks_.check = [this](const std::string& title, std::optional<long long>) {
      ++checks_;
      return TitleResult{title, CheckOutcomeKind::kAiring, "更新至：", "第2集",
                         std::nullopt};
    };
    hooks_.waiting = [this] { ++waited_; };
    hooks_.stopped = [this] { return stop_.load(); };
    run_ = std::thread([this] {
      RunWatchList(file_, hooks_);
      finished_ = true;
    });
  }
  bool FinishesWithin(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!finished_ && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    if (finished_ && run_.joinable()) run_.join();
    return finished_;
  }
  void TearDown() override {
    stop_ = true;
    if (run_.joinable()) run_.join();
  }

  QTemporaryDir dir_;
  QString listPath_ = dir_.filePath(QStringLiteral("watchlist.json"));
  WatchListFile file_{listPath_};
  WatchRunHooks hooks_;
  std::atomic<int> checks_{0};
  std::atomic<int> waited_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::thread run_;
};

TEST_F(WatchRunLockTest, ARunWaitsForAnotherProcessesRunToEnd) {
  OtherProcessLock other(WatchRunLock::PathFor(listPath_));
  ASSERT_TRUE(other.Locked());
  // Held for long: age alone never makes the lock another run's to take.
  const std::string lockPath = WatchRunLock::PathFor(listPath_).toStdString();
  const utimbuf hourAgo{time(nullptr) - 3600, time(nullptr) - 3600};
  ASSERT_EQ(utime(lockPath.c_str(), &hourAgo), 0);

  StartRun();
  EXPECT_FALSE(FinishesWithin(1500ms));
  EXPECT_EQ(checks_, 0);
  EXPECT_EQ(waited_, 1);
  other.Release();
  ASSERT_TRUE(FinishesWithin(5s));
  EXPECT_EQ(checks_, 2);
  EXPECT_EQ(waited_, 1);
  // The run let go of the lock as it ended.
  EXPECT_FALSE(QFile::exists(WatchRunLock::PathFor(listPath_)));
}

TEST_F(WatchRunLockTest, TheLockOfADeadRunIsTakenOver) {
  OtherProcessLock other(WatchRunLock::PathFor(listPath_));
  ASSERT_TRUE(other.Locked());
  other.Kill();
  ASSERT_TRUE(QFile::exists(WatchRunLock::PathFor(listPath_)));
  StartRun();
  ASSERT_TRUE(FinishesWithin(5s));
  EXPECT_EQ(checks_, 2);
  EXPECT_EQ(waited_, 0);
}

TEST_F(WatchRunLockTest, AWaitingRunAskedToStopChecksNothing) {
  OtherProcessLock other(WatchRunLock::PathFor(listPath_));
  ASSERT_TRUE(other.Locked());
  StartRun();
  EXPECT_FALSE(FinishesWithin(600ms));
  stop_ = true;
  ASSERT_TRUE(FinishesWithin(3s));
  EXPECT_EQ(checks_, 0);
}

// Without the list's folder there is nothing to run over, and nothing is
// made to hold the lock.
TEST(WatchRunLockWithoutFolder, RunsAtOnce) {
  QTemporaryDir dir;
  const QString listPath =
      dir.filePath(QStringLiteral("missing/watchlist.json"));
  WatchRunLock lock(listPath);
  EXPECT_TRUE(lock.Acquire());
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace tvcheck
