// Start-up and shut-down of the program around its one window.
#include "window/program.h"

#include <unistd.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "frontend/check_log.h"
#include "frontend/watch_interval.h"
#include "text/code_page.h"
#include "text/fatal_error.h"
#include "window/main_window.h"
#include "window/message_box.h"
#include "window/qt_translations.h"
#include "window/tray.h"
#include "window/tray_instance.h"

namespace tvcheck {
namespace {

// A function-local static, so the location exists before any use. Both strings stay empty until
// RecordProgramDirectory succeeds, and ProgramPath and CommandLineProgram read whatever is there.
ProgramLocation& Location() {
  static ProgramLocation location;
  return location;
}

// The first check waits this long after the tray starts, so that a session
// just logged in has its network up.
constexpr std::chrono::seconds kFirstCheckDelay(30);

// A warning about the configured sources is only logged and never stops start-up. The sources are
// moved into the plan built for the given services.
SourcePlan ConfiguredPlan(const Services& services) {
  ConfiguredSources configured = ReadConfiguredSources();
  if (configured.warning) qCWarning(lcCheck).noquote() << *configured.warning;
  return MakePlan(services, std::move(configured.sources));
}

// Whether the desktop shows tray icons; says so on stderr when not.
bool TrayAvailable() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) return true;
  std::fputs(
      "tvcheck: 桌面没有系统托盘（既没有 StatusNotifierItem 宿主，也没有 "
      "XEmbed 托盘），无法常驻托盘；\n"
      "定时检测可改用 systemd 用户计时器：systemctl --user enable --now "
      "tvcheck-watch.timer\n",
      stderr);
  // RunTray then exits with 1 before any application setup is done.
  return false;
}

}  // namespace

const ProgramLocation& ProgramPath() { return Location(); }

// /proc/self/exe is a Linux link. On any error the location keeps its earlier, empty values and
// the working directory is left as it was.
void RecordProgramDirectory() {
  std::error_code error;
  const std::filesystem::path exe =
      std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  // For /usr/lib/tvcheck/tvcheck-window, directory becomes /usr/lib/tvcheck and fileName becomes
  // tvcheck-window.
  Location().directory = exe.parent_path().string();
  Location().fileName = exe.filename().string();
  if (chdir(Location().directory.c_str()) != 0) {
    // The directory the program was started in stays current; nothing the
    // program does depends on it.
  }
}

// Example: in /usr/lib/tvcheck, tvcheck-window gives the name tvcheck. If /usr/lib/tvcheck/tvcheck
// exists, that path is returned; otherwise /usr/lib/tvcheck/../../bin/tvcheck resolves to
// /usr/bin/tvcheck. A file name without the suffix is used whole.
std::string CommandLineProgram() {
  const ProgramLocation& location = Location();
  std::string name = location.fileName;
  const std::string suffix = "-window";
  if (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
  const std::filesystem::path folder(location.directory);
  std::error_code error;
  // This exists overload reports an error as false instead of throwing, so the installation path
  // is used.
  if (std::filesystem::exists(folder / name, error)) {
    return (folder / name).string();
  }
  return std::filesystem::weakly_canonical(folder / ".." / ".." / "bin" / name,
                                           error)
      .string();
}

// The fatal box is installed first, so any FatalError from here on reports in a box.
void SetUpApplication() {
  InstallFatalErrorBox();
  UseSimplifiedChineseFace();
  UseQtChineseTexts();
}

int RunProgram(int& argc, char** argv, const Services& services,
               void (*afterShow)(QWidget& window)) {
  RecordProgramDirectory();
  QApplication app(argc, argv);
  // A running tray is asked before any setup. If it answers, this start ends with 0 and builds no
  // window; without a bus or an answer, start-up goes on.
  if (AskRunningTrayToShow()) return 0;
  SetUpApplication();

  auto window = std::make_unique<MainWindow>(ConfiguredPlan(services));
  window->show();
  // A window with no native handle, or one that did not become visible, ends the program through
  // FatalError, which reports in the box installed above.
  if (window->windowHandle() == nullptr || !window->isVisible()) {
    FatalError(FromUtf8("载入启动窗口失败"));
  }
  if (afterShow != nullptr) afterShow(*window);

  const int code = QApplication::exec();
  // The window is destroyed while the fatal hook is still set. The hook is then cleared, so
  // ShowFatalReport is no longer used while app is destroyed at return.
  window.reset();
  SetFatalReportHook(nullptr);
  return code;
}

int RunTray(int& argc, char** argv, const Services& services,
            std::optional<std::chrono::milliseconds> interval) {
  RecordProgramDirectory();
  QApplication app(argc, argv);
  // Closing a window leaves the tray running.
  QApplication::setQuitOnLastWindowClosed(false);
  // Claim registers this object on the bus, so it must live through the event loop for a second
  // start's ShowMainWindow call to reach it.
  TrayInstance instance;
  // Another process holds the name. If it answers, this start exits 0; if it does not answer
  // within the reply timeout, it exits 1.
  if (!instance.Claim()) {
    if (AskRunningTrayToShow()) return 0;
    std::fputs("tvcheck: 另一个托盘程序正在运行，但它没有回应\n", stderr);
    return 1;
  }
  if (!TrayAvailable()) return 1;
  SetUpApplication();

  const ConfiguredInterval configured = ReadWatchInterval();
  if (configured.warning) qCWarning(lcWatch).noquote() << *configured.warning;
  // Example: with interval 10 s, the interval becomes 10 s and the first delay min(30 s, 10 s) =
  // 10 s. With 5 min, the first delay stays 30 s.
  TraySchedule schedule{kFirstCheckDelay, configured.interval};
  if (interval) {
    schedule.interval = *interval;
    schedule.firstDelay = std::min(schedule.firstDelay, *interval);
  }
  // The autostart entry runs CommandLineProgram, found from the location recorded at the top of
  // RunTray.
  Tray tray(ConfiguredPlan(services), schedule,
            QString::fromStdString(CommandLineProgram()));
  // A ShowMainWindow call from another process over the bus reaches the tray through this
  // connection.
  QObject::connect(&instance, &TrayInstance::ShowRequested, &tray,
                   &Tray::ShowMainWindow);
  tray.Show();
  const int code = QApplication::exec();
  SetFatalReportHook(nullptr);
  return code;
}

}  // namespace tvcheck
