// A secret typed by the user or piped in.
#include "cli/secret_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "cli/result_line.h"

namespace tvcheck::cli {
namespace {

// Terminal echo off for as long as it lives, and back as it was after.
class EchoOff {
 public:
  EchoOff() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

std::optional<std::string> ReadLine() {
  std::string line;
  for (;;) {
    const int c = std::getchar();
    if (c == EOF) return line.empty() ? std::nullopt : std::optional(line);
    if (c == '\n') return line;
    if (line.size() == kLongestSecretLine) return std::nullopt;
    line += static_cast<char>(c);
  }
}

}  // namespace

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  if (isatty(STDIN_FILENO) != 1) return ReadLine();
  Print(stderr, prompt);
  std::optional<std::string> line;
  {
    const EchoOff quiet;
    line = ReadLine();
  }
  // The Enter typed was not echoed either.
  Print(stderr, "\n");
  return line;
}

}  // namespace tvcheck::cli
