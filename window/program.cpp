// Start-up and shut-down of the program around its one window.
#include "window/program.h"

#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <system_error>

#include "frontend/check_log.h"
#include "text/code_page.h"
#include "text/fatal_error.h"
#include "window/main_window.h"
#include "window/message_box.h"
#include "window/qt_translations.h"

namespace tvcheck {
namespace {

ProgramLocation& Location() {
  static ProgramLocation location;
  return location;
}

}  // namespace

const ProgramLocation& ProgramPath() { return Location(); }

void RecordProgramDirectory() {
  std::error_code error;
  const std::filesystem::path exe =
      std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  Location().directory = exe.parent_path().string();
  Location().fileName = exe.filename().string();
  if (chdir(Location().directory.c_str()) != 0) {
    // The directory the program was started in stays current; nothing the
    // program does depends on it.
  }
}

void SetUpApplication() {
  InstallFatalErrorBox();
  UseSimplifiedChineseFace();
  UseQtChineseTexts();
}

int RunProgram(int& argc, char** argv, const Services& services,
               void (*afterShow)(QWidget& window)) {
  RecordProgramDirectory();
  QApplication app(argc, argv);
  SetUpApplication();

  ConfiguredSources configured = ReadConfiguredSources();
  if (configured.warning) qCWarning(lcCheck).noquote() << *configured.warning;
  auto window = std::make_unique<MainWindow>(
      MakePlan(services, std::move(configured.sources)));
  window->show();
  if (window->windowHandle() == nullptr || !window->isVisible()) {
    FatalError(FromUtf8("载入启动窗口失败"));
  }
  if (afterShow != nullptr) afterShow(*window);

  const int code = QApplication::exec();
  window.reset();
  SetFatalReportHook(nullptr);
  return code;
}

}  // namespace tvcheck
