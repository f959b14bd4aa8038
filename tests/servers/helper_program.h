// A test server program run as a child process, its standard output read
// line by line, killed and reaped at the end; with a temporary folder for the
// files it serves.
#ifndef TVCHECK_TESTS_SERVERS_HELPER_PROGRAM_H_
#define TVCHECK_TESTS_SERVERS_HELPER_PROGRAM_H_

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace tvcheck::testing {

class HelperProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tvcheck_helper_program_test." + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    std::filesystem::remove_all(dir_);
  }

  static void WriteFile(const std::filesystem::path& file,
                        const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }

  // Runs program with args, its standard output to NextLine.
  void Start(const std::string& program, std::vector<std::string> args) {
    if (out_ >= 0) close(out_);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int failed =
        posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    ASSERT_EQ(failed, 0);
  }

  // The next line the program printed, or "" after ten seconds of silence.
  std::string NextLine() {
    std::string line;
    char c = 0;
    pollfd wait{out_, POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0 && read(out_, &c, 1) == 1 && c != '\n') {
      line += c;
    }
    return line;
  }

  // The exit status of a program expected to end by itself, -1 when it was
  // killed by a signal.
  int ExitStatus() {
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_SERVERS_HELPER_PROGRAM_H_
