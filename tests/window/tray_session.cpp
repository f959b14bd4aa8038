// The real program's tray (`tvcheck tray`) under Xvfb on a session bus of
// its own (run under dbus-run-session, see CMakeLists.txt), where this test
// plays the desktop: a StatusNotifierWatcher with a host registered, and the
// notification service. The item, its menu and its checks are read and
// driven over the bus as a panel would; windows are found on the display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frontend/watch_list_format.h"
#include "tests/check/page_fixtures.h"
#include "tests/cli/program_run.h"
#include "tests/support/page_server.h"
#include "tests/window/tray_bus.h"

// Xlib last: its macros (None, Status, Bool) clash with C++ names.
#include <X11/Xlib.h>

extern char** environ;

namespace tvcheck {
namespace {

using namespace std::chrono_literals;
using testing::CardSpans;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::MenuEntry;
using testing::NotificationService;
using testing::OnBus;
using testing::PageWithCard;
using testing::StatusNotifierWatcher;
using testing::WaitUntil;

constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr char kListWindow[] = "^追剧列表$";
constexpr char kMainWindow[] = "^电视/动漫检测更新$";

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

class TraySession : public ::testing::Test {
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
  testing::ProgramRun Cli(const std::vector<std::string>& args) const {
    return testing::RunProgramWith(args, Env());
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
    process.start(QString::fromUtf8(testing::TestProgram()), args);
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
    for (const MenuEntry& entry : testing::MenuEntries(item)) {
      byLabel[entry.label] = entry;
    }
    return byLabel;
  }
  bool Click(const QString& item, const QString& label) const {
    const auto menu = Menu(item);
    const auto entry = menu.find(label);
    return entry != menu.end() &&
           testing::ClickMenuEntry(item, entry->second.id);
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
  testing::PageServer server_{"", kHtml};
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
int BadgePixels(const QImage& image) {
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

QImage Largest(const std::vector<QImage>& images) {
  QImage largest;
  for (const QImage& image : images) {
    if (image.width() > largest.width()) largest = image;
  }
  return largest;
}

// The icon and its tooltip say what the list says, and follow a change made
// from the command line.
TEST_F(TraySession, TheItemShowsWhatWaits) {
  ASSERT_EQ(Cli({"watch", "run", "--interval", "0"}).exitCode, 0);
  ASSERT_EQ(Cli({"watch", "seen", "甲", "8"}).exitCode, 0);
  ASSERT_EQ(Cli({"watch", "seen", "乙", "11"}).exitCode, 0);
  const QString item = StartTray();
  ASSERT_FALSE(item.isEmpty());

  auto tooltip = [&] {
    return testing::ToolTipTitle(testing::ItemProperty(item, "ToolTip"));
  };
  auto icon = [&] {
    return Largest(
        testing::IconImages(testing::ItemProperty(item, "IconPixmap")));
  };
  EXPECT_EQ(tooltip(), "未看 3 集\n甲：3 集");
  const QImage three = icon();
  ASSERT_EQ(three.width(), 64);
  const int threeBadge = BadgePixels(three);
  EXPECT_GT(threeBadge, 50);

  // Within a minute of a change from the command line.
  ASSERT_EQ(Cli({"watch", "seen", "甲", "11"}).exitCode, 0);
  EXPECT_TRUE(WaitUntil([&] { return tooltip() == "没有未看的集"; }, 60s))
      << tooltip().toStdString();
  EXPECT_EQ(BadgePixels(icon()), 0);

  Serve("第150集");
  ASSERT_EQ(Cli({"watch", "run", "--interval", "0"}).exitCode, 0);
  ASSERT_EQ(Cli({"watch", "seen", "甲", "0"}).exitCode, 0);
  EXPECT_TRUE(
      WaitUntil([&] { return tooltip().startsWith("未看 289 集"); }, 60s))
      << tooltip().toStdString();
  EXPECT_EQ(tooltip(), "未看 289 集\n甲：150 集\n乙：139 集");
  // "99+" is a wider badge than "3".
  EXPECT_GT(BadgePixels(icon()), threeBadge * 3 / 2);
}

// The menu, in its order, marks 开机时启动 while the autostart entry exists,
// and that entry writes and removes it.
TEST_F(TraySession, TheMenuAndTheAutostartEntry) {
  QDir().mkpath(config_.path() + "/autostart");
  QFile existing(AutostartPath());
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  const QString item = StartTray();
  ASSERT_FALSE(item.isEmpty());

  std::vector<QString> labels;
  for (const MenuEntry& entry : testing::MenuEntries(item)) {
    labels.push_back(entry.label);
  }
  EXPECT_THAT(labels, ElementsAre("追剧列表", "全部检测", "检测…", "开机时启动",
                                  "退出"));
  EXPECT_EQ(Menu(item)["开机时启动"].toggleType, "checkmark");
  EXPECT_EQ(Menu(item)["开机时启动"].toggleState, 1);
  EXPECT_EQ(Menu(item)["追剧列表"].toggleState, std::nullopt);

  ASSERT_TRUE(Click(item, "开机时启动"));
  EXPECT_FALSE(QFile::exists(AutostartPath()));
  EXPECT_EQ(Menu(item)["开机时启动"].toggleState, 0);

  ASSERT_TRUE(Click(item, "开机时启动"));
  EXPECT_EQ(Menu(item)["开机时启动"].toggleState, 1);
  QFile entry(AutostartPath());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const std::string text = entry.readAll().toStdString();
  EXPECT_THAT(text, HasSubstr("\nExec=" + std::string(testing::TestProgram()) +
                              " tray\n"));
  EXPECT_THAT(text, HasSubstr("[Desktop Entry]\nType=Application\n"));
}

TEST_F(TraySession, TheMenuItemsDoWhatTheySay) {
  const QString item = StartTray();
  ASSERT_FALSE(item.isEmpty());
  EXPECT_TRUE(Shown(kListWindow).empty());
  EXPECT_TRUE(Shown(kMainWindow).empty());

  ASSERT_TRUE(Click(item, "追剧列表"));
  EXPECT_TRUE(ShownSoon(kListWindow));
  ASSERT_TRUE(Click(item, "检测…"));
  EXPECT_TRUE(ShownSoon(kMainWindow));

  ASSERT_TRUE(Click(item, "全部检测"));
  const std::vector<testing::Notification>& received =
      notifications_.service.received;
  EXPECT_TRUE(WaitUntil([&] { return received.size() == 2; }, 30s));
  EXPECT_EQ(server_.RequestCount(), 2);
  EXPECT_EQ(StoredList().entries.at(0).episode, "第11集");

  ASSERT_TRUE(Click(item, "退出"));
  EXPECT_EQ(Finish(*trays_.back()), 0);
}

TEST_F(TraySession, ActivateOpensTheList) {
  const QString item = StartTray();
  ASSERT_FALSE(item.isEmpty());
  ASSERT_TRUE(testing::Activate(item));
  EXPECT_TRUE(ShownSoon(kListWindow));
  EXPECT_TRUE(Shown(kMainWindow).empty());
}

// A second tray, or the program without arguments, while one runs: the
// running one shows its main window and the new process ends at once.
TEST_F(TraySession, OneTrayShowsItsMainWindowWhenStartedAgain) {
  const QString item = StartTray();
  ASSERT_FALSE(item.isEmpty());
  QProcess& tray = *trays_.back();

  QProcess& bare = Start({}, "");
  EXPECT_EQ(Finish(bare), 0) << bare.readAllStandardError().toStdString();
  ASSERT_TRUE(ShownSoon(kMainWindow));
  const std::string main = Shown(kMainWindow);
  EXPECT_EQ(testing::Lines(main).size(), 1u) << main;
  // Closed, the main window leaves the tray running.
  Close(main.substr(0, main.find('\n')));
  EXPECT_TRUE(WaitUntil([&] { return Shown(kMainWindow).empty(); }, 10s));
  EXPECT_EQ(tray.state(), QProcess::Running);

  QProcess& second = Start({"tray"}, "");
  EXPECT_EQ(Finish(second), 0) << second.readAllStandardError().toStdString();
  EXPECT_TRUE(ShownSoon(kMainWindow));
  EXPECT_EQ(testing::Lines(Shown(kMainWindow)).size(), 1u);
  EXPECT_EQ(tray.state(), QProcess::Running);
  // The second registered no item of its own.
  EXPECT_EQ(watcher_->service.items.size(), 1);
}

// At start and then every interval: the records and the notifications of
// `watch run --notify`, each with the action 查看.
TEST_F(TraySession, ChecksAtStartAndAtTheInterval) {
  const QString item = StartTray("3");
  ASSERT_FALSE(item.isEmpty());
  const std::vector<testing::Notification>& received =
      notifications_.service.received;
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }, 30s));
  EXPECT_EQ(received[0].app, "tvcheck");
  EXPECT_EQ(received[0].icon, "tvcheck");
  EXPECT_EQ(received[0].summary, "甲");
  EXPECT_EQ(received[0].body, "更新至：第11集\n首次检测");
  EXPECT_THAT(received[0].actions, ElementsAre("view", "查看"));
  EXPECT_EQ(received[1].summary, "乙");

  ASSERT_EQ(Cli({"watch", "seen", "甲", "10"}).exitCode, 0);
  Serve("第12集");
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 4; }, 30s));
  EXPECT_EQ(received[2].body, "更新至：第12集（未看 2 集）\n第11集 → 第12集");
  EXPECT_EQ(received[3].body, "更新至：第12集\n第11集 → 第12集");
  const WatchList list = StoredList();
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].episode, "第12集");
  EXPECT_TRUE(list.entries[0].lastChecked.has_value());

  // Nothing new: checked again, nothing told.
  const int requests = server_.RequestCount();
  ASSERT_TRUE(
      WaitUntil([&] { return server_.RequestCount() >= requests + 2; }, 30s));
  WaitUntil([] { return false; }, 1500ms);
  EXPECT_EQ(received.size(), 4u);
  EXPECT_EQ(testing::ToolTipTitle(testing::ItemProperty(item, "ToolTip")),
            "未看 2 集\n甲：2 集");
}

// While another process runs over the list, the tray's check waits, and
// runs once the other has ended.
TEST_F(TraySession, AListBusyInAnotherProcessIsCheckedOnceFree) {
  QLockFile runLock(ListPath() + ".run.lock");
  runLock.setStaleLockTime(0);
  ASSERT_TRUE(runLock.tryLock(0));
  const QString item = StartTray("1");
  ASSERT_FALSE(item.isEmpty());
  WaitUntil([] { return false; }, 4s);
  EXPECT_EQ(server_.RequestCount(), 0);
  EXPECT_TRUE(notifications_.service.received.empty());
  runLock.unlock();
  EXPECT_TRUE(WaitUntil(
      [&] { return notifications_.service.received.size() == 2; }, 30s));
  EXPECT_EQ(StoredList().entries.at(1).episode, "第11集");
}

TEST_F(TraySession, ABadIntervalIsWarnedAboutAndTheTrayRuns) {
  WriteConfig("[check]\nsources=search\n[watch]\ninterval=10m\n");
  const QString item = StartTray("");
  ASSERT_FALSE(item.isEmpty());
  ASSERT_TRUE(Click(item, "退出"));
  QProcess& tray = *trays_.back();
  EXPECT_EQ(Finish(tray), 0);
  EXPECT_THAT(tray.readAllStandardError().toStdString(),
              HasSubstr(config_.path().toStdString() +
                        "/tvcheck/tvcheck.conf 中 [watch] interval 的值“10m”"
                        "无效"));
}

// 查看 in a notification opens the list window, and the tray withdraws the
// notifications it has shown.
TEST_F(TraySession, ViewInANotificationOpensTheList) {
  const QString item = StartTray("1");
  ASSERT_FALSE(item.isEmpty());
  const std::vector<testing::Notification>& received =
      notifications_.service.received;
  ASSERT_TRUE(WaitUntil([&] { return received.size() == 2; }, 30s));
  EXPECT_TRUE(Shown(kListWindow).empty());
  emit notifications_.service.ActionInvoked(received[1].id, "view");
  EXPECT_TRUE(ShownSoon(kListWindow));
  const std::vector<uint>& closed = notifications_.service.closed;
  EXPECT_TRUE(WaitUntil([&] { return closed.size() == 2; }, 10s));
  EXPECT_THAT(closed,
              ::testing::UnorderedElementsAre(received[0].id, received[1].id));
}

// Without a tray on the desktop: no StatusNotifierItem watcher, no XEmbed
// tray, on X or without a display.
TEST_F(TraySession, NoTrayHostSaysSoAndExits1) {
  watcher_.reset();
  for (const char* platform : {"xcb", "offscreen"}) {
    trays_.push_back(std::make_unique<QProcess>());
    QProcess& tray = *trays_.back();
    QProcessEnvironment env = TrayEnvironment("");
    env.insert("QT_QPA_PLATFORM", platform);
    tray.setProcessEnvironment(env);
    tray.start(QString::fromUtf8(testing::TestProgram()), {"tray"});
    EXPECT_EQ(Finish(tray), 1) << platform;
    EXPECT_THAT(tray.readAllStandardError().toStdString(),
                HasSubstr("桌面没有系统托盘"))
        << platform;
  }
}

}  // namespace
}  // namespace tvcheck

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include "tray_session.moc"
