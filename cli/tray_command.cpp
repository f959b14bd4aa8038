// The tray command: the program in the desktop's tray. It needs the window's
// toolkit, so the window program runs it (main.cpp hands it these
// arguments); the table lists it for --help, the manuals and completions.
#include "cli/commands.h"

namespace tvcheck::cli {

CommandInfo TrayCommand() {
  return {Command::kTray,
          "tray",
          {},
          Titles::kNone,
          false,
          "常驻系统托盘：图标上显示未看的集数，定时检测追剧列表并通知，\n"
          "单击图标打开追剧列表（已在运行时，让它显示主窗口）",
          nullptr};
}

}  // namespace tvcheck::cli
