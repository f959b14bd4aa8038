// Start-up measurement: prints the wall clock (nanoseconds since the epoch) at
// the first paint of the window, then ends the process at once. Built only
// into benchmark variants of the programs.
#ifndef TVCHECK_BENCH_APP_FIRST_PAINT_PROBE_H_
#define TVCHECK_BENCH_APP_FIRST_PAINT_PROBE_H_

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tvcheck {

class FirstPaintProbe : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Posted, so it runs once this paint has been delivered and flushed.
      QTimer::singleShot(0, [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf(
            "FIRST_PAINT_NS %lld\n",
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(now)
                    .count()));
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

inline void ProbeFirstPaint(QWidget& window) {
  window.installEventFilter(new FirstPaintProbe(&window));
}

}  // namespace tvcheck

#endif  // TVCHECK_BENCH_APP_FIRST_PAINT_PROBE_H_
