// Measurement variants of the program, for scripts/bench.d: the real start-up
// and window, with a probe hooked in after the window is shown.
//   TVCHECK_FIRST_PAINT_PROBE: print the time of the first paint and quit.
//   TVCHECK_CHECK_ONCE_PROBE: at the first paint, type a title, press the
//     button (the whole check runs), print the labels and quit. The search
//     host comes from argv[1], since the port is only known at run time.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "bench/window/first_paint_probe.h"
#include "window/program.h"

#ifndef TVCHECK_SEARCH_HOST
#define TVCHECK_SEARCH_HOST "127.0.0.1"
#endif

namespace {

// The probes measure the search source; Bangumi is never reached there.
constexpr char kNoBangumi[] = "http://127.0.0.1:9";

#ifdef TVCHECK_CHECK_ONCE_PROBE
void CheckOnceAtFirstPaint(QWidget& window) {
  tvcheck::OnFirstPaint(window, [&window] {
    window.findChild<QLineEdit*>(QStringLiteral("TitleEdit"))
        ->setText(QStringLiteral("海贼王"));
    // Returns once the check has finished.
    window.findChild<QPushButton*>(QStringLiteral("CheckButton"))->click();
    const auto label = [&window](const char* name) {
      return window.findChild<QLabel*>(QString::fromLatin1(name))
          ->text()
          .toStdString();
    };
    std::printf("CHECKED %s %s\n", label("StatusLabel").c_str(),
                label("EpisodeLabel").c_str());
    std::fflush(stdout);
    std::_Exit(0);
  });
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef TVCHECK_CHECK_ONCE_PROBE
  const char* host = argc > 1 ? argv[1] : TVCHECK_SEARCH_HOST;
  return tvcheck::RunProgram(argc, argv, {host, kNoBangumi, ""},
                             &CheckOnceAtFirstPaint);
#else
  return tvcheck::RunProgram(argc, argv, {TVCHECK_SEARCH_HOST, kNoBangumi, ""},
                             &tvcheck::ProbeFirstPaint);
#endif
}
