// The real program's tray (`tvcheck tray`) under Xvfb on a session bus of
// its own (run under dbus-run-session, see CMakeLists.txt), where this test
// plays the desktop: a StatusNotifierWatcher with a host registered, and the
// notification service. The item, its menu and its checks are read and
// driven over the bus as a panel would; windows are found on the display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLockFile>

#include "tests/window/tray_fixture.h"

namespace tvcheck {
namespace {

using namespace std::chrono_literals;
using testing::BadgePixels;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::kListWindow;
using testing::kMainWindow;
using testing::Largest;
using testing::MenuEntry;
using testing::WaitUntil;

using TraySession = testing::TraySessionFixture;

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

// An XEmbed tray, as older desktops have, serves where no StatusNotifierItem
// host is: the tray asks it to dock its icon, and runs.
TEST_F(TraySession, AnXEmbedTrayServesAsWell) {
  watcher_.reset();
  Display* x = XOpenDisplay(xvfb_.Display().c_str());
  ASSERT_NE(x, nullptr);
  const Window tray =
      XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(x, XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False), tray,
                     CurrentTime);
  XSync(x, False);
  const Atom opcode = XInternAtom(x, "_NET_SYSTEM_TRAY_OPCODE", False);

  QProcess& program = Start({"tray"}, "");
  ASSERT_TRUE(program.waitForStarted());
  bool docked = false;
  WaitUntil(
      [&] {
        while (!docked && XPending(x) > 0) {
          XEvent event;
          XNextEvent(x, &event);
          // SYSTEM_TRAY_REQUEST_DOCK is opcode 0, with the icon's window.
          docked = event.type == ClientMessage &&
                   event.xclient.message_type == opcode &&
                   event.xclient.data.l[1] == 0 && event.xclient.data.l[2] != 0;
        }
        return docked;
      },
      20s);
  EXPECT_TRUE(docked) << program.readAllStandardError().toStdString();
  EXPECT_EQ(program.state(), QProcess::Running);
  XCloseDisplay(x);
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
