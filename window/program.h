// Start-up and shut-down of the program around its one window.
#ifndef TVCHECK_APP_PROGRAM_H_
#define TVCHECK_APP_PROGRAM_H_

#include <chrono>
#include <optional>
#include <string>

#include "frontend/check_plan.h"

class QWidget;

namespace tvcheck {

// The directory and file name of the running executable, as recorded at
// start-up.
struct ProgramLocation {
  std::string directory;
  std::string fileName;
};
const ProgramLocation& ProgramPath();

// Records where the executable lives and makes that directory current.
void RecordProgramDirectory();

// What the program sets up on its QApplication before any window: the fatal
// error box, the Simplified Chinese face and Qt's own texts in Chinese
// (message_box.h, qt_translations.h), whatever the locale.
void SetUpApplication();

// The command-line program beside this window program: "<name>" for
// "<name>-window" in the same folder (a build tree), else in ../../bin (an
// installation). Known once RecordProgramDirectory has run.
std::string CommandLineProgram();

// Runs the program: start-up, the window asking the services given over the
// sources of the settings file, the event loop until the window is closed.
// Returns the exit code, 0. While a tray runs (tray_instance.h), asks it to
// show its main window instead and returns 0. afterShow, when given, is
// called with the shown window.
int RunProgram(int& argc, char** argv, const Services& services,
               void (*afterShow)(QWidget& window) = nullptr);

// Runs the tray (tray.h) until 退出, checking every interval of the settings
// file unless interval gives another. Returns 0; 0 at once after asking the
// tray already running to show its main window; 1 when the desktop has no
// tray (said on stderr).
int RunTray(int& argc, char** argv, const Services& services,
            std::optional<std::chrono::milliseconds> interval);

}  // namespace tvcheck

#endif  // TVCHECK_APP_PROGRAM_H_
