// Start-up and shut-down of the program around its one window.
#ifndef TVCHECK_APP_PROGRAM_H_
#define TVCHECK_APP_PROGRAM_H_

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

// Runs the program: start-up, the window asking the services given over the
// sources of the settings file, the event loop until the window is closed.
// Returns the exit code, 0. afterShow, when given, is called with the shown
// window.
int RunProgram(int& argc, char** argv, const Services& services,
               void (*afterShow)(QWidget& window) = nullptr);

}  // namespace tvcheck

#endif  // TVCHECK_APP_PROGRAM_H_
