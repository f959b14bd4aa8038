// Runs the real program as a child process, without a display, and collects
// what it printed and how it ended.
#ifndef TVCHECK_TESTS_CLI_PROGRAM_RUN_H_
#define TVCHECK_TESTS_CLI_PROGRAM_RUN_H_

#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tvcheck::testing {

struct ProgramRun {
  int exitCode = -1;
  bool crashed = false;
  std::string out;  // stdout, bytes as written
  std::string err;
};

#ifdef TVCHECK_TEST_PROGRAM
// The program built to ask $TVCHECK_TEST_SEARCH_HOST.
inline const char* TestProgram() { return TVCHECK_TEST_PROGRAM; }
#endif

// Runs program with args (UTF-8) and the given extra environment, feeding
// input on stdin. DISPLAY and WAYLAND_DISPLAY are always unset, and
// XDG_CONFIG_HOME points nowhere unless env gives it. No key of the user's
// reaches it: the session bus (and so the desktop's secret store) is one
// that does not exist and the keys' variables are unset, unless env gives
// them.
inline ProgramRun RunProgramAt(const std::string& program,
                               const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env,
                               const std::string& input = {},
                               int timeoutMs = 60000) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("QT_LOGGING_RULES");
  // The user's own settings file must not steer a test; a test that wants
  // one gives its own XDG_CONFIG_HOME.
  environment.insert("XDG_CONFIG_HOME",
                     QStringLiteral("/nonexistent/tvcheck-test-config"));
  environment.insert("DBUS_SESSION_BUS_ADDRESS",
                     QStringLiteral("unix:path=/nonexistent/tvcheck-test-bus"));
  environment.remove("TVCHECK_TMDB_TOKEN");
  environment.remove("TVCHECK_BANGUMI_TOKEN");
  for (const auto& [name, value] : env) {
    environment.insert(QString::fromStdString(name),
                       QString::fromStdString(value));
  }
  QStringList arguments;
  for (const std::string& arg : args) {
    arguments << QString::fromUtf8(arg.data(),
                                   static_cast<qsizetype>(arg.size()));
  }
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(program), arguments);
  ProgramRun run;
  if (!process.waitForStarted(10000)) return run;
  process.write(input.data(), static_cast<qint64>(input.size()));
  process.closeWriteChannel();
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

#ifdef TVCHECK_TEST_PROGRAM
// The same for the program built to ask $TVCHECK_TEST_SEARCH_HOST.
inline ProgramRun RunProgramWith(const std::vector<std::string>& args,
                                 const std::map<std::string, std::string>& env,
                                 const std::string& input = {},
                                 int timeoutMs = 60000) {
  return RunProgramAt(TestProgram(), args, env, input, timeoutMs);
}
#endif

// Runs a shell command line; its exit status and what it printed (stdout,
// and stderr where the command sends it there).
struct ShellRun {
  int status = -1;
  std::string output;
};
inline ShellRun RunShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// An XDG_CONFIG_HOME whose settings file asks the web search alone, for
// tests of the search that would otherwise also ask Bangumi about every
// title without a card. Made once per test program; removed at its exit.
inline std::string SearchOnlyConfigHome() {
  static const QTemporaryDir* const home = [] {
    auto* dir = new QTemporaryDir();
    QDir(dir->path()).mkpath(QStringLiteral("tvcheck"));
    QFile file(dir->path() + QStringLiteral("/tvcheck/tvcheck.conf"));
    if (file.open(QIODevice::WriteOnly)) {
      file.write("[check]\nsources=search\n");
    }
    return dir;
  }();
  return home->path().toStdString();
}

// The lines of a text, without their "\n".
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_CLI_PROGRAM_RUN_H_
