// The program: with arguments, the command line (check, watch, --help,
// --version), which needs no display and loads no part of the window; without
// them, or with the command `tray`, the window, which lives in a program of
// its own beside this one so that the command line starts without the
// toolkit's widget libraries. The services it asks are fixed when the program
// is built.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_line.h"
#include "main/services.h"
#include "text/fatal_error.h"

namespace {

// Where the window program of this executable lives: "<name>-window" beside
// it (a build tree), else in ../libexec/tvcheck/ (an installation). Found
// from the executable's own path, never from the environment.
std::vector<std::filesystem::path> WindowProgramPlaces() {
  std::error_code error;
  const std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::string name = self.filename().string() + "-window";
  return {self.parent_path() / name,
          self.parent_path() / ".." / "libexec" / "tvcheck" / name};
}

int OpenWindow(char** argv) {
  for (const std::filesystem::path& place : WindowProgramPlaces()) {
    if (access(place.c_str(), X_OK) != 0) continue;
    execv(place.c_str(), argv);
    std::fprintf(stderr, "tvcheck: 无法启动窗口程序 %s：%s\n", place.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::fprintf(stderr,
               "tvcheck: 找不到窗口程序，它应在本程序旁边或 "
               "../libexec/tvcheck/ 中\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Running out of memory ends the program with the report the text library
  // gives, not an unexplained abort.
  tvcheck::InstallAllocationFailureReport();
  if (tvcheck::cli::WantsCommandLine(argc, argv)) {
    return tvcheck::cli::RunCommandLine(argc, argv, tvcheck::ProgramServices());
  }
  return OpenWindow(argv);
}
