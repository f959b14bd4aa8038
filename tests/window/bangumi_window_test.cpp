// Bangumi in the list window, on the offscreen platform over a real file and
// the Bangumi stand-in: the 下一集 cell names a known sequel, "全部检测" finds
// one for a series that has finished, "追续集", enabled for one selected
// entry whose sequel is known, adds the sequel as an entry pinned to it; and
// for a logged-in user, "看到最新一集" marks the episodes on Bangumi too.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <memory>
#include <string>
#include <variant>

#include "check/check_command.h"
#include "frontend/watch_list_file.h"
#include "tests/check/page_fixtures.h"
#include "tests/support/bangumi_stand_in.h"
#include "tests/support/scripted_server.h"
#include "window/program.h"
#include "window/watch_list_window.h"

namespace tvcheck {
namespace {

using namespace std::chrono;

class BangumiWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    oldHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    testing::StandInSubject first = testing::StandInSeries(
        8, "第一季", "S1", 12, 12, 2026y / August / 1, weeks(1));
    first.relations = {{7, "前传"}, {9, "续集"}};
    bangumi_.SetSubjects({first,
                          {.id = 7, .name = "S0", .nameCn = "序章"},
                          {.id = 9, .name = "S2", .nameCn = "第二季"}});
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", oldHome_); }

  QString ListPath() const {
    return home_.path() + QStringLiteral("/tvcheck/watchlist.json");
  }
  void WriteList(const QByteArray& json) const {
    ASSERT_TRUE(QDir().mkpath(home_.path() + QStringLiteral("/tvcheck")));
    QFile file(ListPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
  }
  WatchList Stored() const {
    auto read = WatchListFile(ListPath()).Read();
    EXPECT_TRUE(std::holds_alternative<WatchList>(read));
    return std::get<WatchList>(std::move(read));
  }

  // The window, for a user logged in with token when it is not empty.
  void Open(const std::string& token = {}) {
    window_ = std::make_unique<WatchListWindow>(SourcePlan{
        .sources = {Source::kSearch, Source::kBangumi},
        .searchPrefix =
            SearchAddressPrefix("127.0.0.1:" + std::to_string(search_.Port())),
        .bangumi = {.base = bangumi_.Base(),
                    .userAgent = "tvcheck/test",
                    .today = "2026-12-13",
                    .token = token}});
    window_->SetInterval(0);
    window_->Refresh();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    rows_ = window_->findChild<QTreeWidget*>("WatchList");
    ASSERT_NE(rows_, nullptr);
  }
  QTreeWidgetItem* Row(const QString& title) const {
    const auto found = rows_->findItems(title, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
  }
  void Select(const QStringList& titles) {
    rows_->clearSelection();
    for (const QString& title : titles) {
      ASSERT_NE(Row(title), nullptr) << title.toStdString();
      Row(title)->setSelected(true);
    }
  }
  // The menu's 追续集 as it is now; its text and whether it is enabled.
  std::pair<QString, bool> FollowItem() const {
    std::unique_ptr<QMenu> menu(window_->CreateListMenu());
    for (QAction* action : menu->actions()) {
      if (action->objectName() == "FollowSequelAction") {
        return {action->text(), action->isEnabled()};
      }
    }
    return {};
  }
  void TriggerInMenu(const QString& name) const {
    std::unique_ptr<QMenu> menu(window_->CreateListMenu());
    for (QAction* action : menu->actions()) {
      if (action->objectName() == name) action->trigger();
    }
  }
  void TriggerFollow() const { TriggerInMenu("FollowSequelAction"); }

  QTemporaryDir home_;
  QByteArray oldHome_;
  testing::ScriptedServer search_{
      {testing::Utf8Page(testing::PageWithoutCard())},
      testing::ScriptedServer::Always()};
  testing::BangumiStandIn bangumi_;
  std::unique_ptr<WatchListWindow> window_;
  QTreeWidget* rows_ = nullptr;
};

TEST_F(BangumiWindowTest, TheCellNamesTheSequelAndTheMenuFollowsIt) {
  WriteList(R"({"version": 1, "entries": [
    {"title": "甲", "outcome": "finished", "status": "已完结：",
     "episode": "全12集", "source": "bangumi", "subjectId": 8,
     "relations": {"subjectId": 8, "asked": "2026-12-13",
                   "sequel": {"id": 9, "name": "S2", "name_cn": "第二季"}}},
    {"title": "乙", "outcome": "finished", "status": "已完结：",
     "episode": "全3集", "subjectId": 30,
     "relations": {"subjectId": 8,
                   "sequel": {"id": 9, "name": "S2", "name_cn": "第二季"}}}
  ]})");
  Open();
  EXPECT_EQ(Row("甲")->text(2), "续集：《第二季》 https://bgm.tv/subject/9");
  // The relations of a subject it is no longer pinned to say nothing.
  EXPECT_EQ(Row("乙")->text(2), "");

  EXPECT_EQ(FollowItem(), std::make_pair(QStringLiteral("追续集"), false));
  Select({"乙"});
  EXPECT_FALSE(FollowItem().second);
  Select({"甲", "乙"});
  EXPECT_FALSE(FollowItem().second);
  Select({"甲"});
  EXPECT_TRUE(FollowItem().second);

  TriggerFollow();
  const WatchList list = Stored();
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[2].title, "第二季");
  EXPECT_EQ(list.entries[2].subjectId, 9);
  EXPECT_EQ(bangumi_.Requests().back().target, "/v0/subjects/9");
  ASSERT_NE(Row("第二季"), nullptr);
  EXPECT_EQ(
      window_->findChild<QLabel*>("WatchProgress")->text(),
      "已关联 Bangumi 条目：第二季 → 《第二季》 https://bgm.tv/subject/9");
  window_->close();
}

// The list window's run asks as a watch run does.
TEST_F(BangumiWindowTest, CheckingAllFindsTheSequelOfAFinishedSeries) {
  WriteList(R"({"version": 1, "entries": [{"title": "甲", "subjectId": 8}]})");
  Open();
  Select({"甲"});
  EXPECT_FALSE(FollowItem().second);
  QTest::mouseClick(window_->findChild<QPushButton*>("CheckAllButton"),
                    Qt::LeftButton);
  EXPECT_EQ(Row("甲")->text(1), "已完结：全12集");
  EXPECT_EQ(Row("甲")->text(2), "续集：《第二季》 https://bgm.tv/subject/9");
  Select({"甲"});
  EXPECT_TRUE(FollowItem().second);
  window_->close();
}

// The window's 看到最新一集 records the episode here, then on Bangumi: the
// subject collected as 在看, every aired main episode up to it marked.
TEST_F(BangumiWindowTest, SeenLatestIsWrittenToTheUsersCollection) {
  bangumi_.SetUsers({{.username = "sai", .token = "window-token"}});
  WriteList(R"({"version": 1, "entries": [
    {"title": "甲", "outcome": "finished", "status": "已完结：",
     "episode": "全12集", "source": "bangumi", "numbering": "sort",
     "subjectId": 8, "latestEpisode": 12}
  ]})");
  Open("window-token");
  Select({"甲"});
  TriggerInMenu("SeenLatestAction");
  const std::vector<testing::StandInUser> users = bangumi_.Users();
  ASSERT_EQ(users.at(0).collection.size(), 1u);
  EXPECT_EQ(users[0].collection[0].subjectId, 8);
  EXPECT_EQ(users[0].collection[0].type, 3);
  EXPECT_EQ(users[0].collection[0].epStatus, 12);
  ASSERT_EQ(users[0].watched.count(8), 1u);
  EXPECT_EQ(users[0].watched.at(8).size(), 12u);
  const WatchEntry stored = Stored().entries.at(0);
  EXPECT_EQ(stored.seen, 12);
  EXPECT_FALSE(stored.syncPending.has_value());
  EXPECT_EQ(window_->findChild<QLabel*>("WatchProgress")->text(),
            "已同步到 Bangumi");

  // 看到第…集 below it changes this machine alone and asks nothing.
  const std::size_t asked = bangumi_.Requests().size();
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll] {
    auto* dialog =
        qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    dialog->setIntValue(3);
    dialog->accept();
    poll->stop();
    poll->deleteLater();
  });
  poll->start(10);
  TriggerInMenu("SeenEpisodeAction");
  EXPECT_EQ(Stored().entries.at(0).seen, 3);
  EXPECT_EQ(bangumi_.Requests().size(), asked);
  EXPECT_EQ(window_->findChild<QLabel*>("WatchProgress")->text(),
            "Bangumi 上的记录未改动");
  window_->close();
}

// 全部检测 sends what waits first, as watch run does, and says when it
// could not.
TEST_F(BangumiWindowTest, CheckingAllSendsWhatWaits) {
  bangumi_.SetUsers({{.username = "sai",
                      .collection = {{.subjectId = 8}},
                      .token = "window-token"}});
  WriteList(R"({"version": 1, "entries": [
    {"title": "甲", "subjectId": 8, "seen": 3, "syncPending": 3}]})");
  Open("window-token");
  bangumi_.SetQuirks({.everyStatus = 503});
  QTest::mouseClick(window_->findChild<QPushButton*>("CheckAllButton"),
                    Qt::LeftButton);
  EXPECT_EQ(window_->findChild<QLabel*>("WatchProgress")->text(),
            "检测完成，0 部有变化；Bangumi 未同步");
  EXPECT_EQ(Stored().entries.at(0).syncPending, 3);

  bangumi_.SetQuirks({});
  QTest::mouseClick(window_->findChild<QPushButton*>("CheckAllButton"),
                    Qt::LeftButton);
  EXPECT_EQ(window_->findChild<QLabel*>("WatchProgress")->text(),
            "检测完成，1 部有变化");
  EXPECT_FALSE(Stored().entries.at(0).syncPending.has_value());
  EXPECT_EQ(bangumi_.Users().at(0).watched.at(8).size(), 3u);
  window_->close();
}

}  // namespace
}  // namespace tvcheck

int main(int argc, char** argv) {
  // Set here because test discovery runs this binary outside CTest's
  // environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  tvcheck::SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
