// The tray's tests' fixture: an X server and a session bus of their own
// (the test runs under dbus-run-session), on which the test plays a panel's
// StatusNotifierWatcher with a host registered and the notification service;
// the real program started in a temporary home, its windows found on the
// display, its item read over the bus.
#ifndef TVCHECK_TESTS_WINDOW_TRAY_FIXTURE_H_
#define TVCHECK_TESTS_WINDOW_TRAY_FIXTURE_H_

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/watch_list_format.h"
#include "tests/check/page_fixtures.h"
#include "tests/cli/program_run.h"
#include "tests/support/page_server.h"
#include "tests/window/tray_bus.h"

// Xlib last: its macros (None, Status, Bool) clash with C++ names.
#include <X11/Xlib.h>

extern char** environ;

namespace tvcheck::testing {

using namespace std::chrono_literals;
inline constexpr char kHtml[] = "text/html; charset=utf-8";
inline constexpr char kListWindow[] = "^追剧列表$";
inline constexpr char kMainWindow[] = "^电视/动漫检测更新$";

// An X server of the test's own.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",      "-displayfd", fd.c_str(),
                          "-screen",   "0",          "1024x768x24",
                          "-nolisten", "tcp",        nullptr};
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr,
                     const_cast<char* const*>(argv), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class TraySessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
        << "run under dbus-run-session";
    ASSERT_FALSE(xvfb_.Display().empty()) << "Xvfb did not start";
    ASSERT_TRUE(watcher_->Registered());
    ASSERT_TRUE(notifications_.Registered());
    watcher_->service.RegisterStatusNotifierHost(
        QStringLiteral("org.kde.StatusNotifierHost-1"));
    QDir().mkpath(config_.path() + "/tvcheck");
    WriteConfig("[check]\nsources=search\n");
    Serve("第11集");
    ASSERT_EQ(Cli({"watch", "add", "甲", "乙"}).exitCode, 0);
  }

  void TearDown() override {
    for (const std::unique_ptr<QProcess>& tray : trays_) {
      if (tray->state() != QProcess::NotRunning) {
        tray->kill();
        tray->waitForFinished();
      }
    }
  }

  void Serve(const std::string& episode) {
    server_.SetPage(PageWithCard(CardSpans("更新至", episode)), kHtml);
  }
  void WriteConfig(const QByteArray& text) {
    QFile file(config_.path() + "/tvcheck/tvcheck.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QString ListPath() const { return data_.path() + "/tvcheck/watchlist.json"; }
  QString AutostartPath() const {
    return config_.path() + "/autostart/tvcheck.desktop";
  }

  std::map<std::string, std::string> Env() const {
    return {{"XDG_DATA_HOME", data_.path().toStdString()},
            {"XDG_CONFIG_HOME", config_.path().toStdString()},
            {"XDG_RUNTIME_DIR", runtime_.path().toStdString()},
            {"TVCHECK_TEST_SEARCH_HOST", server_.HostAndPort()},
            {"LC_ALL", "C.UTF-8"}};
  }
  // The command line, without a display.
  ProgramRun Cli(const std::vector<std::string>& args) const {
    return RunProgramWith(args, Env());
  }

  QProcessEnvironment TrayEnvironment(const std::string& interval) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : Env()) {
      env.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
    env.insert("DISPLAY", QString::fromStdString(xvfb_.Display()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    env.insert("LSAN_OPTIONS", "suppressions=" TVCHECK_E2E_LSAN_SUPPRESSIONS);
    if (!interval.empty()) {
      env.insert("TVCHECK_TEST_WATCH_INTERVAL",
                 QString::fromStdString(interval));
    }
    return env;
  }

  // Starts the program with args; interval: the test's shortened interval
  // in seconds, or "" for the settings file's.
  QProcess& Start(const QStringList& args, const std::string& interval) {
    trays_.push_back(std::make_unique<QProcess>());
    QProcess& process = *trays_.back();
    process.setProcessEnvironment(TrayEnvironment(interval));
    process.start(QString::fromUtf8(TestProgram()), args);
    return process;
  }
  // Starts the tray and waits for its item to register; the item's name.
  QString StartTray(const std::string& interval = "3600") {
    QProcess& tray = Start({"tray"}, interval);
    EXPECT_TRUE(tray.waitForStarted());
    const QStringList& items = watcher_->service.items;
    EXPECT_TRUE(WaitUntil([&] { return !items.isEmpty(); }, 20s))
        << tray.readAllStandardError().toStdString();
    return items.isEmpty() ? QString() : items.back();
  }
  // Waits for a started program to end; its exit code, or -1.
  int Finish(QProcess& process, std::chrono::milliseconds wait = 20s) {
    WaitUntil([&] { return process.state() == QProcess::NotRunning; }, wait);
    if (process.state() != QProcess::NotRunning) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                        : -1;
  }

  std::string Tool(const std::string& command) const {
    const testing::ShellRun run =
        testing::RunShell("DISPLAY=" + xvfb_.Display() + " timeout 20 " +
                          command + " 2>/dev/null");
    return run.output;
  }
  // The visible windows whose name matches.
  std::string Shown(const char* name) const {
    return Tool(std::string("xdotool search --onlyvisible --name '") + name +
                "'");
  }
  bool ShownSoon(const char* name) const {
    return WaitUntil([&] { return !Shown(name).empty(); }, 15s);
  }
  // What a window manager sends when the user clicks the close box.
  void Close(const std::string& window) const {
    Display* x = XOpenDisplay(xvfb_.Display().c_str());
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

  // The entries of the item's menu by label.
  std::map<QString, MenuEntry> Menu(const QString& item) const {
    std::map<QString, MenuEntry> byLabel;
    for (const MenuEntry& entry : MenuEntries(item)) {
      byLabel[entry.label] = entry;
    }
    return byLabel;
  }
  bool Click(const QString& item, const QString& label) const {
    const auto menu = Menu(item);
    const auto entry = menu.find(label);
    return entry != menu.end() && ClickMenuEntry(item, entry->second.id);
  }

  WatchList StoredList() const {
    QFile file(ListPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    auto parsed = ParseWatchList(file.readAll(), ListPath());
    if (auto* list = std::get_if<WatchList>(&parsed)) return *list;
    return {};
  }

  Xvfb xvfb_;
  QTemporaryDir data_, config_, runtime_;
  PageServer server_{"", kHtml};
  // A panel's watcher, with the panel registered as its host.
  std::unique_ptr<OnBus<StatusNotifierWatcher>> watcher_ =
      std::make_unique<OnBus<StatusNotifierWatcher>>(
          "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher");
  OnBus<NotificationService> notifications_{"org.freedesktop.Notifications",
                                            "/org/freedesktop/Notifications"};
  std::vector<std::unique_ptr<QProcess>> trays_;
};

// The badge's red in the icon's top right corner, above the screen of the
// television (which is drawn from row 14 on at 64 pixels): the pixels of
// that colour in rows 0 to 13.
inline int BadgePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height() * 14 / 64; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      count += qAlpha(pixel) > 200 && qRed(pixel) > 180 && qGreen(pixel) < 90 &&
               qBlue(pixel) < 90;
    }
  }
  return count;
}

inline QImage Largest(const std::vector<QImage>& images) {
  QImage largest;
  for (const QImage& image : images) {
    if (image.width() > largest.width()) largest = image;
  }
  return largest;
}

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_WINDOW_TRAY_FIXTURE_H_
