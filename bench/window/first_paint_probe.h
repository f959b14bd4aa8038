// Measurement hooks for benchmark variants of the programs: run something at
// the first paint of the window. Built only into benchmark programs.
#ifndef TVCHECK_BENCH_APP_FIRST_PAINT_PROBE_H_
#define TVCHECK_BENCH_APP_FIRST_PAINT_PROBE_H_

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace tvcheck {

class FirstPaintProbe : public QObject {
 public:
  FirstPaintProbe(QObject* parent, std::function<void()> action)
      : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Posted, so it runs once this paint has been delivered and flushed.
      QTimer::singleShot(0, action_);
    }
    return false;
  }

 private:
  std::function<void()> action_;
  bool seen_ = false;
};

// Runs action once, just after the window's first paint.
inline void OnFirstPaint(QWidget& window, std::function<void()> action) {
  window.installEventFilter(new FirstPaintProbe(&window, std::move(action)));
}

// Prints the wall clock (nanoseconds since the epoch) at the first paint and
// ends the process at once.
inline void ProbeFirstPaint(QWidget& window) {
  OnFirstPaint(window, [] {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("FIRST_PAINT_NS %lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(now)
                        .count()));
    std::fflush(stdout);
    std::_Exit(0);
  });
}

}  // namespace tvcheck

#endif  // TVCHECK_BENCH_APP_FIRST_PAINT_PROBE_H_
