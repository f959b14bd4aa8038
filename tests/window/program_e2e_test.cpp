// The real program under Xvfb, driven from outside as a user and a window
// manager would: find the window by its title, type a title, press the
// button, close the window with WM_DELETE_WINDOW. The program asks the search
// service this test serves on a loopback port.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/check/page_fixtures.h"
#include "tests/support/page_server.h"

// Xlib last: its macros (None, Status, Bool) clash with C++ names.
#include <X11/Xlib.h>

extern char** environ;

namespace tvcheck {
namespace {

using namespace std::chrono_literals;

testing::PageServer ServeAiringPage(std::chrono::milliseconds delay) {
  return testing::PageServer(
      testing::PageWithCard(testing::CardSpans("更新至", "第12集")),
      "text/html; charset=utf-8", testing::PageServerOptions{.delay = delay});
}

pid_t Spawn(const std::vector<std::string>& argv,
            const std::vector<std::string>& extraEnv,
            posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& extra : extraEnv) {
      replaced |=
          entry.substr(0, entry.find('=')) == extra.substr(0, extra.find('='));
    }
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> args, envp;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data()) !=
      0) {
    return -1;
  }
  return pid;
}

// The exit status once the process has ended, or -1000 if it is still
// running after the timeout.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(20ms);
  }
  return -1000;
}

class ProgramUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   "1024x768x24", "-nolisten", "tcp"},
                  {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ASSERT_GT(xvfb_, 0);
    std::string number;
    char c;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }

  void TearDown() override {
    for (const pid_t pid : {program_, windowManager_}) {
      if (pid > 0 && WaitExit(pid, 0ms) == -1000) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  // A reparenting window manager that frames windows and answers EWMH.
  // On a loaded machine openbox now and then gives up on a display that has
  // only just come up; it is started again when it has ended on its own.
  void StartWindowManager() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      windowManager_ = Spawn({"openbox"}, {"DISPLAY=" + display_});
      ASSERT_GT(windowManager_, 0);
      for (int i = 0; i < 100; ++i) {
        if (Tool("wmctrl -m").find("Openbox") != std::string::npos) return;
        if (WaitExit(windowManager_, 50ms) != -1000) break;
      }
    }
    FAIL() << "openbox did not start";
  }

  void StartProgram(const testing::PageServer& server) {
    // CTest runs every test with the offscreen platform; this one wants X.
    program_ =
        Spawn({TVCHECK_E2E_PROGRAM},
              {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
               "TVCHECK_TEST_SEARCH_HOST=" + server.HostAndPort(),
               "LSAN_OPTIONS=suppressions=" TVCHECK_E2E_LSAN_SUPPRESSIONS});
    ASSERT_GT(program_, 0);
  }

  // Runs an X tool against this test's display; its standard output.
  std::string Tool(const std::string& command) {
    const std::string line =
        "DISPLAY=" + display_ + " timeout 20 " + command + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(line.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
      pclose(pipe);
    }
    return out;
  }

  std::string FindWindow() {
    const std::string ids =
        Tool("xdotool search --sync --onlyvisible --name '电视/动漫检测更新'");
    return ids.substr(0, ids.find('\n'));
  }

  // What a window manager sends when the user clicks the close box.
  void SendDeleteWindow(const std::string& window) {
    Display* x = XOpenDisplay(display_.c_str());
    ASSERT_NE(x, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XFlush(x);
    XCloseDisplay(x);
  }

  // Clicks into the title box, types the title and clicks "检测".
  void TypeAndCheck(const std::string& window, const std::string& title) {
    Tool("xdotool mousemove --window " + window +
         " 196 36 click 1 sleep 0.2 type --delay 30 '" + title + "'");
    Tool("xdotool mousemove --window " + window + " 148 120 click 1");
  }

  bool WaitForRequest(const testing::PageServer& server, int count) {
    for (int i = 0; i < 500 && server.RequestCount() < count; ++i) {
      std::this_thread::sleep_for(20ms);
    }
    return server.RequestCount() >= count;
  }

  std::string display_;
  pid_t xvfb_ = -1;
  pid_t windowManager_ = -1;
  pid_t program_ = -1;
};

TEST_F(ProgramUnderXvfb, TypeCheckAndCloseLikeAWindowManager) {
  const testing::PageServer server = ServeAiringPage(0ms);
  StartProgram(server);
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty()) << "no window titled 电视/动漫检测更新";

  // No window manager here: the client area is the whole window, centred on
  // the 1024 x 768 screen.
  const std::string geometry = Tool("xdotool getwindowgeometry " + window);
  EXPECT_NE(geometry.find("Position: 362,295"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 300x178"), std::string::npos) << geometry;

  TypeAndCheck(window, "One Piece");
  ASSERT_TRUE(WaitForRequest(server, 1));
  EXPECT_EQ(testing::RequestLine(server.Requests()[0]),
            "GET /s?wd=One%20Piece HTTP/1.1");

  std::this_thread::sleep_for(300ms);
  SendDeleteWindow(window);
  EXPECT_EQ(WaitExit(program_, 10s), 0);
}

TEST_F(ProgramUnderXvfb, CloseDuringCheckWaitsForTheCheck) {
  const testing::PageServer server = ServeAiringPage(2000ms);
  StartProgram(server);
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty());

  TypeAndCheck(window, "slow");
  ASSERT_TRUE(WaitForRequest(server, 1));
  SendDeleteWindow(window);
  // Still running while the page is on its way...
  EXPECT_EQ(WaitExit(program_, 1000ms), -1000);
  // ...and gone, cleanly, once the check is over.
  EXPECT_EQ(WaitExit(program_, 10s), 0);
  EXPECT_EQ(server.RequestCount(), 1);
}

// The numbers after the first occurrence of key in text.
std::vector<int> NumbersAfter(const std::string& text, const std::string& key) {
  std::vector<int> numbers;
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return numbers;
  const char* p = text.c_str() + at + key.size();
  while (*p != '\0' && *p != '\n') {
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (end == p) {
      ++p;
      continue;
    }
    numbers.push_back(static_cast<int>(value));
    p = end;
  }
  return numbers;
}

TEST_F(ProgramUnderXvfb, FramedByAWindowManagerAndClosedThroughIt) {
  const testing::PageServer server = ServeAiringPage(0ms);
  StartWindowManager();
  StartProgram(server);
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty());

  // Frame and caption included, the window is 300 x 178, centred on the
  // 1024 x 768 screen at (362, 295).
  std::vector<int> frame;  // left, right, top, bottom
  for (int i = 0; i < 100 && frame.size() != 4; ++i) {
    frame =
        NumbersAfter(Tool("xprop -id " + window + " _NET_FRAME_EXTENTS"), "=");
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_GT(frame[2], 0) << "no caption bar";
  std::string info;
  for (int i = 0; i < 100; ++i) {
    info = Tool("xwininfo -id " + window);
    const std::vector<int> width = NumbersAfter(info, "Width:");
    if (!width.empty() && width[0] == 300 - frame[0] - frame[1]) break;
    std::this_thread::sleep_for(50ms);
  }
  const int x = NumbersAfter(info, "Absolute upper-left X:").at(0);
  const int y = NumbersAfter(info, "Absolute upper-left Y:").at(0);
  const int width = NumbersAfter(info, "Width:").at(0);
  const int height = NumbersAfter(info, "Height:").at(0);
  EXPECT_EQ(width + frame[0] + frame[1], 300) << info;
  EXPECT_EQ(height + frame[2] + frame[3], 178) << info;
  EXPECT_EQ(x - frame[0], 362) << info;
  EXPECT_EQ(y - frame[2], 295) << info;

  TypeAndCheck(window, "abc");
  ASSERT_TRUE(WaitForRequest(server, 1));
  EXPECT_EQ(testing::RequestLine(server.Requests()[0]),
            "GET /s?wd=abc HTTP/1.1");

  // The window manager's close: it asks the program by WM_DELETE_WINDOW.
  std::this_thread::sleep_for(300ms);
  Tool("wmctrl -i -c " + window);
  EXPECT_EQ(WaitExit(program_, 10s), 0);
}

}  // namespace
}  // namespace tvcheck
