// The real window on the offscreen platform: layout, looks, tab order, checks
// run through the button against a loopback search service and the Bangumi
// stand-in, and the watch list window over a real file.
#include "window/main_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "check/check_command.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"
#include "tests/check/page_fixtures.h"
#include "tests/cli/program_run.h"
#include "tests/support/bangumi_stand_in.h"
#include "tests/support/environment_variable.h"
#include "tests/support/page_server.h"
#include "tests/support/scripted_server.h"
#include "tests/support/tmdb_stand_in.h"
#include "text/code_page.h"
#include "text/fatal_error.h"
#include "window/message_box.h"
#include "window/program.h"
#include "window/watch_list_window.h"

namespace tvcheck {
namespace {

using testing::CardSpans;
using testing::PageWithCard;
using testing::ScriptedServer;
using testing::Utf8Page;

// A plan that asks the search service alone, at prefix.
SourcePlan SearchOnly(const std::string& prefix) {
  return {.sources = {Source::kSearch}, .searchPrefix = prefix, .bangumi = {}};
}

std::string Prefix(const ScriptedServer& server) {
  return SearchAddressPrefix("127.0.0.1:" + std::to_string(server.Port()));
}

// The search service first, then the Bangumi stand-in on a fixed day.
SourcePlan BothSources(const ScriptedServer& search,
                       const testing::BangumiStandIn& bangumi) {
  return {.sources = {Source::kSearch, Source::kBangumi},
          .searchPrefix = Prefix(search),
          .bangumi = {.base = bangumi.Base(),
                      .userAgent = "tvcheck/test",
                      .today = "2026-12-13"}};
}

// Seven of twelve weekly episodes out by that day, the seventh on it.
testing::StandInSubject AiringSeries() {
  using namespace std::chrono;
  return testing::StandInSeries(400602, "葬送的芙莉莲", "葬送のフリーレン", 12,
                                12, 2026y / November / 1, weeks(1));
}

// The characters a tooltip shows: Qt reads it as markup when it looks like
// some, else as plain text.
QString ShownCharacters(const QString& tip) {
  QTextDocument document;
  if (Qt::mightBeRichText(tip)) {
    document.setHtml(tip);
  } else {
    document.setPlainText(tip);
  }
  // A line break inside a paragraph is a line separator.
  return document.toPlainText().replace(QChar::LineSeparator, u'\n');
}

// What a modal box showed before the test closed it.
struct SeenBox {
  bool seen = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttonCount = 0;
  QString buttonText;
  Qt::WindowModality modality = Qt::NonModal;
  Qt::TextFormat format = Qt::AutoText;
  // Whether the box is wide enough for its text's characters as typed,
  // which a text taken for markup is not.
  bool showsTheCharacters = false;
  // Watches for the box while this lives.
  std::unique_ptr<QTimer> poll;
};

// Closes the next modal message box as soon as it shows, remembering it.
void CloseNextBox(SeenBox& seen) {
  seen.poll = std::make_unique<QTimer>();
  QObject::connect(seen.poll.get(), &QTimer::timeout, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.seen = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttonCount = static_cast<int>(box->buttons().size());
    seen.buttonText = box->button(QMessageBox::Ok)->text();
    seen.modality = box->windowModality();
    seen.format = box->textFormat();
    if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
      seen.showsTheCharacters =
          label->sizeHint().width() >=
          label->fontMetrics().horizontalAdvance(box->text());
    }
    box->button(QMessageBox::Ok)->click();
    seen.poll->stop();
  });
  seen.poll->start(10);
}

class MainWindowTest : public ::testing::Test {
 protected:
  void Open(const std::string& prefix) { Open(SearchOnly(prefix)); }
  void Open(const SourcePlan& plan) {
    window_ = std::make_unique<MainWindow>(plan);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    edit_ = window_->findChild<QLineEdit*>("TitleEdit");
    button_ = window_->findChild<QPushButton*>("CheckButton");
    status_ = window_->findChild<QLabel*>("StatusLabel");
    episode_ = window_->findChild<QLabel*>("EpisodeLabel");
    ASSERT_TRUE(edit_ && button_ && status_ && episode_);
  }

  void Check(const QString& title) {
    edit_->setText(title);
    QTest::mouseClick(button_, Qt::LeftButton);
  }

  std::unique_ptr<MainWindow> window_;
  QLineEdit* edit_ = nullptr;
  QPushButton* button_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* episode_ = nullptr;
};

TEST_F(MainWindowTest, OuterSizeAndCentredPosition) {
  Open("http://127.0.0.1:1/s?wd=");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(window_->frameGeometry(),
            QRect(MainWindow::CentredPosition(screen), QSize(300, 178)));
  EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
  EXPECT_EQ(window_->windowTitle(), QString("电视/动漫检测更新"));
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window_->palette().color(QPalette::Window),
            window_->palette().color(QPalette::Button));
  EXPECT_TRUE(window_->autoFillBackground());
}

TEST(CentredPosition, HalvesRoundTowardZero) {
  struct {
    QRect screen;
    QPoint expected;
  } const cases[] = {
      {{0, 0, 800, 600}, {250, 211}},
      {{0, 0, 1025, 769}, {362, 295}},
      {{0, 0, 299, 177}, {0, 0}},      // -0.5 rounds to 0, not -1
      {{0, 0, 200, 100}, {-50, -39}},  // -39.5 rounds to -39
      {{1920, 0, 1280, 1024}, {1920 + 490, 423}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MainWindow::CentredPosition(c.screen), c.expected)
        << c.screen.width() << "x" << c.screen.height();
  }
}

TEST_F(MainWindowTest, ControlsInCreationOrderWithTheirLooks) {
  Open("http://127.0.0.1:1/s?wd=");
  struct Control {
    const char* name;
    const char* kind;
    QRect geometry;
    QString text;
    QColor colour;  // labels only
  };
  const QColor blue(0, 0, 255), red(255, 0, 0);
  const Control controls[] = {
      {"PromptLabel", "QLabel", {32, 16, 104, 32}, "电视/动漫名：", blue},
      {"TitleEdit", "QLineEdit", {144, 24, 104, 24}, "", {}},
      {"EpisodeLabel", "QLabel", {144, 56, 104, 32}, "", red},
      {"CheckButton", "QPushButton", {96, 104, 104, 32}, "检测", {}},
      {"StatusLabel", "QLabel", {72, 56, 56, 32}, "更新至：", blue},
  };
  const QList<QWidget*> children =
      window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(children.size(), 5);
  for (int i = 0; i < 5; ++i) {
    const Control& expected = controls[i];
    QWidget* widget = children[i];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(widget->objectName(), expected.name);
    EXPECT_TRUE(widget->inherits(expected.kind));
    EXPECT_EQ(widget->geometry(), expected.geometry);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->isEnabled());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(label->text(), expected.text);
      EXPECT_EQ(label->palette().color(QPalette::WindowText), expected.colour);
      EXPECT_EQ(label->font().pixelSize(), 16);
      EXPECT_EQ(label->font().weight(), QFont::Bold);
      EXPECT_FALSE(label->font().italic());
      EXPECT_FALSE(label->font().underline());
      EXPECT_EQ(label->font().family(), QApplication::font().family());
      EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
      EXPECT_FALSE(label->wordWrap());
      EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    } else {
      EXPECT_EQ(widget->font(), QApplication::font());
      EXPECT_EQ(widget->focusPolicy(), Qt::StrongFocus);
    }
  }
  EXPECT_EQ(edit_->text(), "");
  EXPECT_EQ(button_->text(), "检测");
  EXPECT_EQ(edit_->palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_TRUE(edit_->hasFrame());
  EXPECT_FALSE(edit_->isReadOnly());
  EXPECT_EQ(edit_->echoMode(), QLineEdit::Normal);
  // Far longer than any title; nothing is cut off.
  const QString longTitle(40000, QChar(u'剧'));
  edit_->setText(longTitle);
  EXPECT_EQ(edit_->text(), longTitle);
}

TEST_F(MainWindowTest, ChineseIsDrawnInTheSimplifiedChineseFace) {
  Open("http://127.0.0.1:1/s?wd=");
  EXPECT_EQ(QFontInfo(status_->font()).family(), "Noto Sans CJK SC");
  EXPECT_EQ(QFontInfo(button_->font()).family(), "Noto Sans CJK SC");
}

TEST_F(MainWindowTest, TabMovesBetweenEditAndButton) {
  Open("http://127.0.0.1:1/s?wd=");
  window_->activateWindow();
  edit_->setFocus();
  ASSERT_TRUE(edit_->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(button_->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(edit_->hasFocus());
}

TEST_F(MainWindowTest, EnterInTheTitleBoxRunsTheCheck) {
  ScriptedServer server({Utf8Page(PageWithCard(CardSpans("更新至", "第5集"))),
                         Utf8Page(PageWithCard(CardSpans("已完结", "全9集")))});
  Open(Prefix(server));
  window_->activateWindow();
  edit_->setFocus();
  edit_->setText("甲");
  QTest::keyClick(edit_, Qt::Key_Return);
  EXPECT_EQ(status_->text(), "更新至：");
  EXPECT_EQ(episode_->text(), "第5集");
  // The keypad's Enter too.
  edit_->setText("乙");
  QTest::keyClick(edit_, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(status_->text(), "已完结：");
  EXPECT_EQ(episode_->text(), "全9集");
  EXPECT_EQ(server.RequestCount(), 2);
}

TEST_F(MainWindowTest, TitleBoxIsAnnouncedByItsPrompt) {
  Open("http://127.0.0.1:1/s?wd=");
  auto* prompt = window_->findChild<QLabel*>("PromptLabel");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->buddy(), edit_);
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(edit_);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(QAccessible::Name), "电视/动漫名：");
  EXPECT_EQ(box->role(), QAccessible::EditableText);
}

TEST_F(MainWindowTest, HasTheApplicationIcon) {
  Open("http://127.0.0.1:1/s?wd=");
  const QIcon icon = window_->windowIcon();
  ASSERT_FALSE(icon.isNull());
  // Drawn from the SVG at any size, so the SVG support is really there.
  const QImage drawn = icon.pixmap(48, 48).toImage();
  ASSERT_FALSE(drawn.isNull());
  EXPECT_EQ(drawn.width(), 48);
  EXPECT_NE(drawn.pixelColor(24, 24).alpha(), 0);
}

TEST_F(MainWindowTest, UnreachableServiceSaysSoAndKeepsLabels) {
  Open(SearchAddressPrefix("127.0.0.1:" +
                           std::to_string(testing::ClosedPort())));
  SeenBox seen;
  CloseNextBox(seen);
  Check("海贼王");
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.title, "信息：");
  EXPECT_EQ(seen.text,
            "检测失败：无法连接到搜索服务，请检查网络连接。\n连接被拒绝");
  EXPECT_EQ(status_->text(), "更新至：");
  EXPECT_EQ(episode_->text(), "");
}

// One table of results pages, checked by the window and by the command
// line: both show the same thing.
// A Bangumi that could not be asked is not one that knows no such title:
// the box says both, on two lines, and the labels stay as they were.
TEST_F(MainWindowTest, ALaterSourceThatFailedIsNamedUnderTheMessage) {
  ScriptedServer search({Utf8Page(testing::PageWithoutCard())},
                        ScriptedServer::Always());
  testing::BangumiStandIn bangumi({AiringSeries()});
  bangumi.SetQuirks({.everyStatus = 503});
  Open(BothSources(search, bangumi));
  SeenBox seen;
  CloseNextBox(seen);
  Check("葬送的芙莉莲");
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(
      seen.text,
      "请输入正确的电视剧/动漫名\nBangumi 未能检测：返回错误（HTTP 503）");
  EXPECT_EQ(episode_->text(), "");
}

TEST_F(MainWindowTest, WindowAndCommandLineShowTheSameOutcome) {
  const std::vector<std::string> pages = {
      Utf8Page(PageWithCard(CardSpans("更新至", "第1089集"))),
      Utf8Page(PageWithCard(CardSpans("已完结", "全25集"))),
      Utf8Page(testing::PageWithoutCard()),
      Utf8Page(PageWithCard("<div>no spans</div>")),
      Utf8Page(PageWithCard(CardSpans("已完结了", "第8集"))),
      testing::HttpResponse(testing::PageWithoutCard(), {},
                            "HTTP/1.1 503 Service Unavailable"),
      testing::HttpResponse(PageWithCard(CardSpans("更新至", "第4集")), {},
                            "HTTP/1.1 404 Not Found"),
  };
  for (const std::string& page : pages) {
    ScriptedServer server({page}, ScriptedServer::Always());
    Open(Prefix(server));
    SeenBox seen;
    CloseNextBox(seen);
    Check("测试");
    QString shown = seen.seen ? seen.text : status_->text() + episode_->text();
    shown.replace('\n', ' ');

    const testing::ProgramRun run = testing::RunProgramWith(
        {"check", "测试"},
        {{"TVCHECK_TEST_SEARCH_HOST",
          "127.0.0.1:" + std::to_string(server.Port())},
         {"XDG_CONFIG_HOME", testing::SearchOnlyConfigHome()}});
    EXPECT_EQ(run.out, "测试\t" + shown.toStdString() + "\n") << run.err;
  }
}

// The watch list from the window: the title box's context menu and the list
// window, on a real file in a temporary XDG_DATA_HOME.
class WatchListWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    oldHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", oldHome_); }

  QString ListPath() const {
    return home_.path() + QStringLiteral("/tvcheck/watchlist.json");
  }
  std::vector<std::string> StoredTitles() const {
    auto read = WatchListFile(ListPath()).Read();
    std::vector<std::string> titles;
    if (auto* list = std::get_if<WatchList>(&read)) {
      for (const WatchEntry& entry : list->entries) {
        titles.push_back(entry.title);
      }
    }
    return titles;
  }
  // Runs the menu action with that object name, for the title typed.
  SeenBox Trigger(const char* action) {
    SeenBox seen;
    CloseNextBox(seen);
    std::unique_ptr<QMenu> menu(window_->CreateTitleMenu());
    QAction* found = menu->findChild<QAction*>(action);
    EXPECT_NE(found, nullptr) << action;
    if (found != nullptr) found->trigger();
    seen.poll.reset();  // the box, if any, came and went in trigger()
    return seen;
  }

  QTemporaryDir home_;
  QByteArray oldHome_;
};

TEST_F(WatchListWindowTest, RightClickMenuEndsWithTheWatchListEntries) {
  Open("http://127.0.0.1:1/s?wd=");
  QStringList texts;
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, &texts] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (const QAction* action : menu->actions()) {
      texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    menu->close();
    poll->stop();
    poll->deleteLater();
  });
  poll->start(10);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          edit_->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit_, &event);
  ASSERT_GE(texts.size(), 8) << texts.join('|').toStdString();
  // The usual edit actions come first (undo, cut, copy, paste, ...).
  EXPECT_GE(texts.indexOf(QStringLiteral("---")), 2);
  EXPECT_NE(texts.first(), "---");
  EXPECT_EQ(texts.mid(texts.size() - 4),
            QStringList({"---", "加入追剧列表", "移出追剧列表", "追剧列表…"}));
}

TEST_F(WatchListWindowTest, AddAndRemoveTheTitleTyped) {
  Open("http://127.0.0.1:1/s?wd=");
  edit_->setText("海贼王");
  SeenBox seen = Trigger("AddToWatchListAction");
  EXPECT_EQ(seen.text, "已加入追剧列表：海贼王");
  EXPECT_EQ(StoredTitles(), std::vector<std::string>{"海贼王"});
  seen = Trigger("AddToWatchListAction");
  EXPECT_EQ(seen.text, "已在追剧列表中：海贼王");
  EXPECT_EQ(StoredTitles().size(), 1u);
  seen = Trigger("RemoveFromWatchListAction");
  EXPECT_EQ(seen.text, "已移出追剧列表：海贼王");
  EXPECT_TRUE(StoredTitles().empty());
  // The window itself is as it was.
  EXPECT_EQ(window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
            5);
}

TEST_F(WatchListWindowTest, ADamagedFileIsReportedAndLeftAlone) {
  QDir().mkpath(home_.path() + QStringLiteral("/tvcheck"));
  const QByteArray damaged = "{\"version\": 1, \"entries\": [oops]}";
  {
    QFile file(ListPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
  }
  Open("http://127.0.0.1:1/s?wd=");
  edit_->setText("甲");
  const SeenBox seen = Trigger("AddToWatchListAction");
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_TRUE(seen.text.contains(ListPath())) << seen.text.toStdString();
  QFile file(ListPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), damaged);
}

// An entry edited by hand to hold a result but no time is listed as it is.
TEST_F(WatchListWindowTest, AHandEditedResultWithoutATimeIsListed) {
  QDir().mkpath(home_.path() + QStringLiteral("/tvcheck"));
  {
    QFile file(ListPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "{\"version\": 1, \"entries\": [{\"title\": \"海贼王\", "
        "\"outcome\": \"airing\", \"status\": \"更新至：\", "
        "\"episode\": \"第5集\"}]}");
  }
  Open("http://127.0.0.1:1/s?wd=");
  const SeenBox seen = Trigger("OpenWatchListAction");
  EXPECT_FALSE(seen.seen) << seen.text.toStdString();
  WatchListWindow* list = window_->WatchListShown();
  ASSERT_NE(list, nullptr);
  auto* rows = list->findChild<QTreeWidget*>("WatchList");
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->topLevelItemCount(), 1);
  EXPECT_EQ(rows->topLevelItem(0)->text(0), "海贼王");
  EXPECT_EQ(rows->topLevelItem(0)->text(1), "更新至：第5集");
  EXPECT_EQ(rows->topLevelItem(0)->text(3), "");
  list->close();
}

TEST_F(WatchListWindowTest, CheckAllRunsBusyShowsProgressAndRefreshes) {
  testing::PageServer server(PageWithCard(CardSpans("更新至", "第11集")),
                             "text/html; charset=utf-8",
                             {.delay = std::chrono::milliseconds(300)});
  Open(SearchAddressPrefix(server.HostAndPort()));
  for (const char* title : {"甲", "乙"}) {
    edit_->setText(title);
    Trigger("AddToWatchListAction");
  }
  Trigger("OpenWatchListAction");
  WatchListWindow* list = window_->WatchListShown();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
  EXPECT_EQ(list->windowTitle(), "追剧列表");
  auto* rows = list->findChild<QTreeWidget*>("WatchList");
  auto* button = list->findChild<QPushButton*>("CheckAllButton");
  auto* progress = list->findChild<QLabel*>("WatchProgress");
  ASSERT_TRUE(rows && button && progress);
  EXPECT_EQ(button->text(), "全部检测");
  ASSERT_EQ(rows->topLevelItemCount(), 2);
  EXPECT_EQ(rows->topLevelItem(0)->text(1), "尚未检测");
  list->SetInterval(0);

  // While the run goes on: what the progress label says, a second click,
  // and a close, which waits for the run.
  QStringList progressSeen;
  bool closedEarly = false;
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [&] {
    if (!list->Running()) return;
    if (!progressSeen.contains(progress->text())) {
      progressSeen << progress->text();
    }
    QTest::mouseClick(button, Qt::LeftButton);
    list->close();
    closedEarly |= !list->isVisible();
  });
  poll->start(20);
  QTest::mouseClick(button, Qt::LeftButton);
  poll->stop();
  delete poll;

  EXPECT_FALSE(closedEarly);
  EXPECT_TRUE(progressSeen.contains("正在检测：甲（1/2）"))
      << progressSeen.join('|').toStdString();
  EXPECT_TRUE(progressSeen.contains("正在检测：乙（2/2）"))
      << progressSeen.join('|').toStdString();
  EXPECT_EQ(server.RequestCount(), 2);
  // The close asked for during the run happens after it.
  EXPECT_FALSE(list->isVisible());

  ASSERT_EQ(rows->topLevelItemCount(), 2);
  EXPECT_EQ(rows->topLevelItem(0)->text(0), "甲");
  EXPECT_EQ(rows->topLevelItem(0)->text(1), "更新至：第11集");
  EXPECT_FALSE(rows->topLevelItem(0)->text(3).isEmpty());
  EXPECT_EQ(rows->topLevelItem(0)->text(4), "首次检测");
  EXPECT_EQ(progress->text(), "检测完成，2 部有变化");
}

// A blocked answer in 全部检测: the titles after it are not asked, and the
// message, with the verification address, is shown once.
TEST_F(WatchListWindowTest, CheckAllStopsAskingAfterABlockedAnswer) {
  ScriptedServer server(
      {Utf8Page(PageWithCard(CardSpans("更新至", "第3集"))),
       Utf8Page("<html><head><title>百度安全验证</title></head></html>")});
  Open(Prefix(server));
  for (const char* title : {"甲", "乙", "丙"}) {
    edit_->setText(title);
    Trigger("AddToWatchListAction");
  }
  Trigger("OpenWatchListAction");
  WatchListWindow* list = window_->WatchListShown();
  ASSERT_NE(list, nullptr);
  list->SetInterval(0);
  auto* rows = list->findChild<QTreeWidget*>("WatchList");
  auto* button = list->findChild<QPushButton*>("CheckAllButton");
  ASSERT_TRUE(rows && button);

  std::vector<QString> boxes;
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [&boxes] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    boxes.push_back(box->text());
    box->button(QMessageBox::Ok)->click();
  });
  poll->start(10);
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::qWait(100);
  poll->stop();
  delete poll;

  EXPECT_EQ(server.RequestCount(), 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], QString::fromStdString(
                          "检测失败：搜索服务要求安全验证，请稍后再试。\n" +
                          server.Url("/s?wd=%E4%B9%99")));
  ASSERT_EQ(rows->topLevelItemCount(), 3);
  EXPECT_EQ(rows->topLevelItem(0)->text(1), "更新至：第3集");
  EXPECT_EQ(rows->topLevelItem(1)->text(1), "尚未检测");
  EXPECT_EQ(rows->topLevelItem(2)->text(1), "尚未检测");
}

// The list window opened over a file written here, with its parts.
class ListWindowTest : public WatchListWindowTest {
 protected:
  void WriteList(const QByteArray& json) {
    ASSERT_TRUE(QDir().mkpath(home_.path() + QStringLiteral("/tvcheck")));
    QFile file(ListPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
  }
  void OpenList(const SourcePlan& plan) {
    Open(plan);
    Trigger("OpenWatchListAction");
    list_ = window_->WatchListShown();
    ASSERT_NE(list_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list_));
    list_->SetInterval(0);
    rows_ = list_->findChild<QTreeWidget*>("WatchList");
    ASSERT_NE(rows_, nullptr);
  }
  // The row of that title, or null.
  QTreeWidgetItem* Row(const QString& title) const {
    const auto found = rows_->findItems(title, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
  }
  void Select(const QStringList& titles) {
    rows_->clearSelection();
    for (const QString& title : titles) {
      QTreeWidgetItem* row = Row(title);
      ASSERT_NE(row, nullptr) << title.toStdString();
      row->setSelected(true);
    }
  }
  // As a hand does it: the second press of a double-click comes with the
  // double-click event, which an item view takes only after a press.
  void DoubleClick(const QString& title) {
    QTreeWidgetItem* row = Row(title);
    ASSERT_NE(row, nullptr) << title.toStdString();
    const QPoint at = rows_->visualItemRect(row).center();
    QTest::mouseClick(rows_->viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(rows_->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows_->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(rows_->viewport(), Qt::LeftButton, {}, at);
  }
  QStringList ListedTitles() const {
    QStringList titles;
    for (int i = 0; i < rows_->topLevelItemCount(); ++i) {
      titles << rows_->topLevelItem(i)->text(0);
    }
    return titles;
  }
  // Runs the list menu's action with that object name, as it is enabled.
  void TriggerInList(const char* action) {
    std::unique_ptr<QMenu> menu(list_->CreateListMenu());
    QAction* found = nullptr;
    for (QAction* candidate : menu->actions()) {
      if (candidate->objectName() == action) found = candidate;
    }
    ASSERT_NE(found, nullptr) << action;
    ASSERT_TRUE(found->isEnabled()) << action;
    found->trigger();
  }

  WatchListWindow* list_ = nullptr;
  QTreeWidget* rows_ = nullptr;
};

const QByteArray kThreeTitles =
    "{\"version\": 1, \"entries\": [{\"title\": \"甲\"}, {\"title\": \"乙\"}, "
    "{\"title\": \"丙\"}]}";

// Closes every message box that shows while this lives, keeping its text.
class BoxCloser {
 public:
  BoxCloser() {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      texts << box->text();
      box->button(QMessageBox::Ok)->click();
    });
    poll_.start(10);
  }
  QStringList texts;

 private:
  QTimer poll_;
};

TEST_F(ListWindowTest, DeleteRemovesTheSelectedTitles) {
  WriteList(kThreeTitles);
  OpenList(SearchOnly("http://127.0.0.1:1/s?wd="));
  list_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(list_));
  rows_->setFocus();
  Select({"甲", "丙"});
  QTest::keyClick(rows_, Qt::Key_Delete);
  EXPECT_EQ(StoredTitles(), std::vector<std::string>{"乙"});
  EXPECT_EQ(ListedTitles(), QStringList{"乙"});
  // With nothing selected, Delete leaves the list alone.
  rows_->clearSelection();
  QTest::keyClick(rows_, Qt::Key_Delete);
  EXPECT_EQ(StoredTitles(), std::vector<std::string>{"乙"});
  list_->close();
}

TEST_F(ListWindowTest, ContextMenuChecksAndRemovesTheSelection) {
  ScriptedServer server({Utf8Page(PageWithCard(CardSpans("更新至", "第4集")))});
  WriteList(kThreeTitles);
  OpenList(SearchOnly(Prefix(server)));

  // The menu a right click opens, with nothing selected and then a row.
  const auto menuShown = [this] {
    std::vector<std::pair<QString, bool>> shown;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, &shown] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (const QAction* action : menu->actions()) {
        shown.emplace_back(action->text(), action->isEnabled());
      }
      menu->close();
      poll->stop();
      poll->deleteLater();
    });
    poll->start(10);
    const QPoint at = rows_->visualItemRect(rows_->topLevelItem(0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                            rows_->viewport()->mapToGlobal(at));
    QApplication::sendEvent(rows_->viewport(), &event);
    return shown;
  };
  using Shown = std::vector<std::pair<QString, bool>>;
  rows_->clearSelection();
  EXPECT_EQ(menuShown(), (Shown{{"检测", false},
                                {"移出追剧列表", false},
                                {"看到最新一集", false},
                                {"看到第…集", false},
                                {"关联 Bangumi 条目…", false},
                                {"追续集", false}}));
  Select({"乙"});
  EXPECT_EQ(menuShown(), (Shown{{"检测", true},
                                {"移出追剧列表", true},
                                {"看到最新一集", true},
                                {"看到第…集", true},
                                {"关联 Bangumi 条目…", true},
                                {"追续集", false}}));

  TriggerInList("RemoveSelectedAction");
  EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"甲", "丙"}));
  EXPECT_EQ(ListedTitles(), QStringList({"甲", "丙"}));
  EXPECT_EQ(server.RequestCount(), 0);

  Select({"丙"});
  TriggerInList("CheckSelectedAction");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(testing::RequestLine(requests[0]), "GET /s?wd=%E4%B8%99 HTTP/1.1");
  EXPECT_EQ(Row("丙")->text(1), "更新至：第4集");
  EXPECT_EQ(Row("甲")->text(1), "尚未检测");
  // The row checked stays selected.
  EXPECT_TRUE(Row("丙")->isSelected());
  list_->close();
}

TEST_F(ListWindowTest, DoubleClickChecksThatTitleAloneWhileBusy) {
  testing::PageServer server(PageWithCard(CardSpans("更新至", "第11集")),
                             "text/html; charset=utf-8",
                             {.delay = std::chrono::milliseconds(300)});
  WriteList(kThreeTitles);
  OpenList(SearchOnly(SearchAddressPrefix(server.HostAndPort())));
  auto* progress = list_->findChild<QLabel*>("WatchProgress");
  ASSERT_NE(progress, nullptr);

  // During the check: the window is busy, a second double-click and 全部检测
  // start nothing, and a close waits for the check.
  bool sawRunning = false;
  bool closedEarly = false;
  auto* button = list_->findChild<QPushButton*>("CheckAllButton");
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [&] {
    if (!list_->Running()) return;
    sawRunning = true;
    QTest::mouseClick(button, Qt::LeftButton);
    DoubleClick("甲");
    list_->close();
    closedEarly |= !list_->isVisible();
  });
  poll->start(20);
  DoubleClick("乙");
  poll->stop();
  delete poll;

  EXPECT_TRUE(sawRunning);
  EXPECT_FALSE(closedEarly);
  EXPECT_FALSE(list_->isVisible());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(testing::RequestLine(requests[0]), "GET /s?wd=%E4%B9%99 HTTP/1.1");
  EXPECT_EQ(Row("乙")->text(1), "更新至：第11集");
  EXPECT_FALSE(Row("乙")->text(3).isEmpty());
  EXPECT_EQ(Row("乙")->text(4), "首次检测");
  EXPECT_EQ(Row("甲")->text(1), "尚未检测");
  EXPECT_EQ(progress->text(), "检测完成，1 部有变化");
  // Recorded in the file as a run records it.
  auto read = WatchListFile(ListPath()).Read();
  ASSERT_TRUE(std::holds_alternative<WatchList>(read));
  const WatchEntry* checked = std::get<WatchList>(read).Find("乙");
  ASSERT_NE(checked, nullptr);
  EXPECT_EQ(checked->episode, "第11集");
  EXPECT_TRUE(checked->lastChecked.has_value());
  EXPECT_FALSE(std::get<WatchList>(read).Find("甲")->outcome.has_value());
}

// A search service that answers every title with an airing card, slowly
// enough for a test to act while a check waits for it.
testing::PageServer SlowAiringServer() {
  return testing::PageServer(PageWithCard(CardSpans("更新至", "第11集")),
                             "text/html; charset=utf-8",
                             {.delay = std::chrono::milliseconds(300)});
}

// Runs action, which returns once its check is over, with tick called
// every 20 ms meanwhile.
void WithTicks(const std::function<void()>& tick,
               const std::function<void()>& action) {
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, tick);
  poll.start(20);
  action();
}

// The progress label shows a title as typed, "%2" and all.
TEST_F(ListWindowTest, ProgressShowsATitleWithAPlaceholderAsTyped) {
  const testing::PageServer server = SlowAiringServer();
  WriteList(R"({"version": 1, "entries": [{"title": "a%2b"}]})");
  OpenList(SearchOnly(SearchAddressPrefix(server.HostAndPort())));
  auto* progress = list_->findChild<QLabel*>("WatchProgress");
  auto* button = list_->findChild<QPushButton*>("CheckAllButton");
  ASSERT_TRUE(progress && button);

  QStringList progressSeen;
  WithTicks(
      [&] {
        if (list_->Running() && !progressSeen.contains(progress->text())) {
          progressSeen << progress->text();
        }
      },
      [&] { QTest::mouseClick(button, Qt::LeftButton); });

  EXPECT_TRUE(progressSeen.contains("正在检测：a%2b（1/1）"))
      << progressSeen.join('|').toStdString();
  EXPECT_EQ(server.RequestCount(), 1);
}

// 全部检测 while another run holds the list (the tray's, or a terminal's):
// the window says it waits, and runs once the other has let go.
TEST_F(ListWindowTest, CheckAllWaitsForAnotherRunOverTheList) {
  const testing::PageServer server = SlowAiringServer();
  WriteList(kThreeTitles);
  OpenList(SearchOnly(SearchAddressPrefix(server.HostAndPort())));
  auto* progress = list_->findChild<QLabel*>("WatchProgress");
  auto* button = list_->findChild<QPushButton*>("CheckAllButton");
  ASSERT_TRUE(progress && button);
  QLockFile otherRun(ListPath() + ".run.lock");
  otherRun.setStaleLockTime(0);
  ASSERT_TRUE(otherRun.tryLock(0));

  bool sawWaiting = false;
  int requestsWhileWaiting = -1;
  WithTicks(
      [&] {
        if (sawWaiting || progress->text() != "等待另一个检测结束…") return;
        sawWaiting = true;
        QTest::qWait(500);
        requestsWhileWaiting = server.RequestCount();
        otherRun.unlock();
      },
      [&] { QTest::mouseClick(button, Qt::LeftButton); });

  EXPECT_TRUE(sawWaiting);
  EXPECT_EQ(requestsWhileWaiting, 0);
  EXPECT_EQ(server.RequestCount(), 3);
  EXPECT_EQ(progress->text(), "检测完成，3 部有变化");
}

// One check at a time in the whole program: while 全部检测 runs, the main
// window's 检测 starts nothing, and while the main window checks, 全部检测
// starts nothing.
TEST_F(ListWindowTest, OneCheckAtATimeAcrossBothWindows) {
  const testing::PageServer server = SlowAiringServer();
  WriteList(kThreeTitles);
  OpenList(SearchOnly(SearchAddressPrefix(server.HostAndPort())));
  auto* button = list_->findChild<QPushButton*>("CheckAllButton");
  ASSERT_NE(button, nullptr);

  bool listRan = false;
  bool mainChecked = false;
  WithTicks(
      [&] {
        if (!list_->Running()) return;
        listRan = true;
        Check("丁");
        mainChecked |= window_->Checking();
      },
      [&] { QTest::mouseClick(button, Qt::LeftButton); });

  EXPECT_TRUE(listRan);
  EXPECT_FALSE(mainChecked);
  EXPECT_EQ(server.RequestCount(), 3);
  for (const std::string& request : server.Requests()) {
    EXPECT_NE(testing::RequestLine(request),
              "GET /s?wd=%E4%B8%81 HTTP/1.1");  // 丁
  }
  EXPECT_EQ(episode_->text(), "");

  // The other way round.
  bool mainRan = false;
  bool listStarted = false;
  WithTicks(
      [&] {
        if (!window_->Checking()) return;
        mainRan = true;
        QTest::mouseClick(button, Qt::LeftButton);
        listStarted |= list_->Running();
      },
      [&] { Check("丁"); });

  EXPECT_TRUE(mainRan);
  EXPECT_FALSE(listStarted);
  EXPECT_EQ(server.RequestCount(), 4);
  EXPECT_EQ(status_->text(), "更新至：");
  EXPECT_EQ(episode_->text(), "第11集");
}

// A title pinned to a Bangumi subject is checked as that subject, never by
// a search for its name, and its row shows the next episode.
TEST_F(ListWindowTest, APinnedTitleCheckedAloneAsksItsSubject) {
  using namespace std::chrono;
  ScriptedServer search({Utf8Page(testing::PageWithoutCard())},
                        ScriptedServer::Always());
  testing::BangumiStandIn bangumi(
      {testing::StandInSeries(7, "芙莉莲 特别篇", "Special", 1, 1,
                              2026y / March / 1, days(1)),
       AiringSeries()});
  WriteList(
      "{\"version\": 1, \"entries\": [{\"title\": \"芙莉莲\", "
      "\"outcome\": \"airing\", \"status\": \"更新至：\", "
      "\"episode\": \"第6集\", \"source\": \"bangumi\", "
      "\"subjectId\": 400602}]}");
  OpenList(BothSources(search, bangumi));
  EXPECT_EQ(Row("芙莉莲")->text(2), "");
  DoubleClick("芙莉莲");

  std::vector<std::string> asked;
  for (const auto& request : bangumi.Requests()) asked.push_back(request.path);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "/v0/search/subjects"), 0);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "/v0/subjects/400602"), 1);
  EXPECT_EQ(Row("芙莉莲")->text(1), "更新至：第7集");
  EXPECT_EQ(Row("芙莉莲")->text(2), "第8集 2026-12-20");
  EXPECT_EQ(Row("芙莉莲")->text(4), "第6集 → 第7集");
  list_->close();
}

// "关联 Bangumi 条目…" offers the subjects the last check found closest; the
// one chosen is asked for and pinned, and one Bangumi does not have is
// refused in a box, the file left alone.
TEST_F(ListWindowTest, PinTheSelectedTitleToAnOfferedSubject) {
  ScriptedServer search({Utf8Page(testing::PageWithoutCard())},
                        ScriptedServer::Always());
  testing::BangumiStandIn bangumi({AiringSeries()});
  WriteList(
      "{\"version\": 1, \"entries\": [{\"title\": \"芙莉莲\", "
      "\"outcome\": \"no_card\", \"candidates\": [{\"id\": 9, \"name\": "
      "\"Other\", \"name_cn\": \"\"}, {\"id\": 400602, \"name\": "
      "\"葬送のフリーレン\", \"name_cn\": \"葬送的芙莉莲\"}]}, "
      "{\"title\": \"乙\"}]}");
  OpenList(BothSources(search, bangumi));
  Select({"芙莉莲", "乙"});
  {
    std::unique_ptr<QMenu> menu(list_->CreateListMenu());
    QAction* pin = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->objectName() == "PinSelectedAction") pin = action;
    }
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->text(), "关联 Bangumi 条目…");
    EXPECT_FALSE(pin->isEnabled());  // one title at a time
  }
  Select({"芙莉莲"});

  // Answers the dialog with the offered item at index, or with text.
  QStringList offered;
  const auto answer = [&offered](std::function<void(QInputDialog&)> choose) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, choose, &offered] {
      auto* dialog =
          qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      offered = dialog->comboBoxItems();
      choose(*dialog);
      dialog->accept();
      poll->stop();
      poll->deleteLater();
    });
    poll->start(10);
  };
  answer([](QInputDialog& dialog) {
    dialog.setTextValue(dialog.comboBoxItems().at(1));
  });
  TriggerInList("PinSelectedAction");
  EXPECT_EQ(offered,
            QStringList({"《Other》 https://bgm.tv/subject/9",
                         "《葬送的芙莉莲》 https://bgm.tv/subject/400602"}));
  auto read = WatchListFile(ListPath()).Read();
  ASSERT_TRUE(std::holds_alternative<WatchList>(read));
  EXPECT_EQ(std::get<WatchList>(read).Find("芙莉莲")->subjectId, 400602);

  const QByteArray pinned = [&] {
    QFile file(ListPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  answer([](QInputDialog& dialog) { dialog.setTextValue("123456"); });
  BoxCloser boxes;
  TriggerInList("PinSelectedAction");
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.texts[0], "Bangumi 上没有条目 123456");
  QFile file(ListPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), pinned);
  list_->close();
}

// The 关联 dialog takes a TMDB series as the command line does: the entry is
// pinned to it, its Bangumi pin gone, and a check of it then asks TMDB
// alone.
TEST_F(ListWindowTest, PinTheSelectedTitleToATmdbSeries) {
  ScriptedServer search({Utf8Page(testing::PageWithoutCard())},
                        ScriptedServer::Always());
  testing::BangumiStandIn bangumi({AiringSeries()});
  testing::TmdbStandIn tmdb({{.id = 219246,
                              .name = "长安的荔枝",
                              .originalName = "长安的荔枝",
                              .numberOfEpisodes = 35,
                              .last = testing::TmdbEpisode{1, 24, "2026-12-12"},
                              .seasons = {{.number = 1, .episodeCount = 35}}}});
  WriteList(
      "{\"version\": 1, \"entries\": [{\"title\": \"荔枝\", "
      "\"subjectId\": 400602}]}");
  SourcePlan plan = BothSources(search, bangumi);
  plan.sources.push_back(Source::kTmdb);
  plan.tmdbWanted = true;
  plan.tmdb = {
      .base = tmdb.Base(),
      .userAgent = "tvcheck/test",
      .today = "2026-12-13",
      .key = {tmdb::ApiKey::Kind::kReadAccessToken, tmdb.Keys().token}};
  OpenList(plan);
  Select({"荔枝"});
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll] {
    auto* dialog =
        qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    dialog->setTextValue(
        "https://www.themoviedb.org/tv/219246-chang-an?language=zh-CN");
    dialog->accept();
    poll->stop();
    poll->deleteLater();
  });
  poll->start(10);
  TriggerInList("PinSelectedAction");
  auto read = WatchListFile(ListPath()).Read();
  ASSERT_TRUE(std::holds_alternative<WatchList>(read));
  const WatchEntry* entry = std::get<WatchList>(read).Find("荔枝");
  EXPECT_EQ(entry->tmdbId, 219246);
  EXPECT_EQ(entry->subjectId, std::nullopt);

  const int searched = search.RequestCount();
  const std::size_t asked = bangumi.Requests().size();
  TriggerInList("CheckSelectedAction");
  EXPECT_EQ(Row("荔枝")->text(1), "更新至：第24集");
  EXPECT_EQ(search.RequestCount(), searched);
  EXPECT_EQ(bangumi.Requests().size(), asked);
  list_->close();
}

// A title and a Bangumi name holding tags show them as the characters they
// are: in both dialogs' labels, the offered subjects, and the progress line
// that says what was pinned.
TEST_F(ListWindowTest, TagsFromOutsideShowAsText) {
  ScriptedServer search({Utf8Page(testing::PageWithoutCard())},
                        ScriptedServer::Always());
  testing::StandInSubject named = AiringSeries();
  named.nameCn = "<b>y</b>";
  testing::BangumiStandIn bangumi({named});
  WriteList(
      "{\"version\": 1, \"entries\": [{\"title\": \"<b>x</b>\", "
      "\"outcome\": \"no_card\", \"candidates\": [{\"id\": 400602, "
      "\"name\": \"F\", \"name_cn\": \"<b>y</b>\"}]}]}");
  OpenList(BothSources(search, bangumi));
  Select({"<b>x</b>"});
  auto* progress = list_->findChild<QLabel*>("WatchProgress");
  ASSERT_NE(progress, nullptr);

  // Reads the open dialog's labels, then answers it.
  QStringList labels;
  QStringList offered;
  bool allPlain = true;
  const auto answer = [&](const QString& value) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [&, poll, value] {
      auto* dialog =
          qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        labels << label->text();
        allPlain &= label->textFormat() == Qt::PlainText;
      }
      offered = dialog->comboBoxItems();
      if (value.isEmpty()) {
        dialog->setTextValue(dialog->comboBoxItems().value(0));
      } else {
        dialog->setTextValue(value);
      }
      dialog->accept();
      poll->stop();
      poll->deleteLater();
    });
    poll->start(10);
  };
  answer({});
  TriggerInList("PinSelectedAction");
  EXPECT_TRUE(allPlain);
  EXPECT_TRUE(labels.join('|').contains("“<b>x</b>”的 Bangumi 条目"))
      << labels.join('|').toStdString();
  EXPECT_EQ(offered,
            QStringList({"《<b>y</b>》 https://bgm.tv/subject/400602"}));
  EXPECT_EQ(progress->textFormat(), Qt::PlainText);
  EXPECT_EQ(progress->text(),
            "已关联 Bangumi 条目：<b>x</b> → 《<b>y</b>》 "
            "https://bgm.tv/subject/400602");

  labels.clear();
  allPlain = true;
  answer("3");
  TriggerInList("SeenEpisodeAction");
  EXPECT_TRUE(allPlain);
  EXPECT_TRUE(labels.join('|').contains("“<b>x</b>”看到第几集"))
      << labels.join('|').toStdString();
  list_->close();
}

// Where the user is: the column 看到, the two menu items that set it, and
// the rows sorted by a click on a column's header (下一集 by its date, 看到
// by the episodes that wait), again after the list is read anew.
TEST_F(ListWindowTest, SeenColumnMenuItemsAndSorting) {
  WriteList(
      "{\"version\": 1, \"entries\": ["
      "{\"title\": \"甲\", \"outcome\": \"airing\", \"status\": "
      "\"更新至：\", \"episode\": \"第12集\", \"seen\": 10, "
      "\"nextEpisode\": \"第13集\", \"nextAirDate\": \"2026-12-27\"},"
      "{\"title\": \"乙\", \"outcome\": \"airing\", \"status\": "
      "\"更新至：\", \"episode\": \"第5集\", \"seen\": 1, "
      "\"nextEpisode\": \"第6集\", \"nextAirDate\": \"2026-12-14\"},"
      "{\"title\": \"丙\", \"outcome\": \"finished\", \"status\": "
      "\"已完结：\", \"episode\": \"全3集\"}]}");
  OpenList(SearchOnly("http://127.0.0.1:1/s?wd="));
  EXPECT_EQ(rows_->headerItem()->text(5), "看到");
  EXPECT_EQ(Row("甲")->text(5), "第10集（未看 2 集）");
  EXPECT_EQ(Row("乙")->text(5), "第1集（未看 4 集）");
  EXPECT_EQ(Row("丙")->text(5), "");

  const auto clickHeader = [this](int column) {
    QHeaderView* header = rows_->header();
    const QPoint at(header->sectionViewportPosition(column) +
                        header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  };
  clickHeader(2);
  EXPECT_EQ(ListedTitles(), QStringList({"乙", "甲", "丙"}));
  clickHeader(5);
  EXPECT_EQ(ListedTitles(), QStringList({"甲", "乙", "丙"}));
  clickHeader(5);
  EXPECT_EQ(ListedTitles(), QStringList({"乙", "甲", "丙"}));

  Select({"甲"});
  TriggerInList("SeenLatestAction");
  EXPECT_EQ(Row("甲")->text(5), "第12集（已看完）");
  // Still sorted by what waits, the most first.
  EXPECT_EQ(ListedTitles(), QStringList({"乙", "甲", "丙"}));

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
  Select({"乙"});
  TriggerInList("SeenEpisodeAction");
  EXPECT_EQ(Row("乙")->text(5), "第3集（未看 2 集）");
  auto read = WatchListFile(ListPath()).Read();
  ASSERT_TRUE(std::holds_alternative<WatchList>(read));
  EXPECT_EQ(std::get<WatchList>(read).Find("乙")->seen, 3);
  list_->close();
}

// Two titles checked together after the service asks for a verification:
// the message shows once and the second title is left unasked.
TEST_F(ListWindowTest, ABlockedCheckOfTheSelectionSaysSoOnce) {
  ScriptedServer server(
      {Utf8Page("<html><head><title>百度安全验证</title></head><body>请完成验证"
                "</body></html>")},
      ScriptedServer::Always());
  WriteList(kThreeTitles);
  OpenList(SearchOnly(Prefix(server)));
  Select({"甲", "丙"});
  BoxCloser boxes;
  TriggerInList("CheckSelectedAction");
  EXPECT_EQ(server.RequestCount(), 1);
  ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('|').toStdString();
  EXPECT_TRUE(boxes.texts[0].startsWith("检测失败：搜索服务要求安全验证"))
      << boxes.texts[0].toStdString();
  EXPECT_EQ(Row("甲")->text(1), "尚未检测");
  list_->close();
}

TEST_F(ListWindowTest, NextEpisodeColumnShowsWhatIsStored) {
  WriteList(
      "{\"version\": 1, \"entries\": ["
      "{\"title\": \"甲\", \"outcome\": \"airing\", \"status\": \"更新至：\", "
      "\"episode\": \"第12集\", \"nextEpisode\": \"第13集\", "
      "\"nextAirDate\": \"2026-12-20\"},"
      "{\"title\": \"乙\", \"outcome\": \"airing\", \"status\": \"更新至：\", "
      "\"episode\": \"第3集\", \"nextEpisode\": \"第4集\"},"
      "{\"title\": \"丙\", \"outcome\": \"finished\", \"status\": "
      "\"已完结：\", "
      "\"episode\": \"全12集\"}]}");
  OpenList(SearchOnly("http://127.0.0.1:1/s?wd="));
  QStringList headers;
  for (int i = 0; i < rows_->columnCount(); ++i) {
    headers << rows_->headerItem()->text(i);
  }
  EXPECT_EQ(headers, QStringList({"剧名", "结果", "下一集", "上次检测", "变化",
                                  "看到"}));
  const struct {
    QString title;
    QString next;
  } cases[] = {{"甲", "第13集 2026-12-20"}, {"乙", ""}, {"丙", ""}};
  for (const auto& c : cases) {
    ASSERT_NE(Row(c.title), nullptr) << c.title.toStdString();
    EXPECT_EQ(Row(c.title)->text(2), c.next) << c.title.toStdString();
  }
  list_->close();
}

// Every cell shows whole: each column is as wide as its widest cell and the
// window as wide as the columns, so nothing needs scrolling sideways.
TEST_F(ListWindowTest, ColumnsFitTheirContents) {
  WriteList(
      "{\"version\": 1, \"entries\": ["
      "{\"title\": \"关于我转生变成史莱姆这档事 第三季 转生史莱姆日记\", "
      "\"outcome\": \"airing\", \"status\": \"更新至：\", "
      "\"episode\": \"第1089集\", \"lastChecked\": \"2026-12-13T10:00:00Z\", "
      "\"nextEpisode\": \"第1090集\", \"nextAirDate\": \"2026-12-20\"},"
      "{\"title\": \"乙\"}]}");
  OpenList(SearchOnly("http://127.0.0.1:1/s?wd="));
  const QFontMetrics metrics(rows_->font());
  for (int row = 0; row < rows_->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = rows_->topLevelItem(row);
    for (int column = 0; column < rows_->columnCount(); ++column) {
      EXPECT_GE(rows_->header()->sectionSize(column),
                metrics.horizontalAdvance(item->text(column)))
          << item->text(column).toStdString();
      EXPECT_GE(rows_->visualRect(rows_->model()->index(row, column)).width(),
                metrics.horizontalAdvance(item->text(column)))
          << item->text(column).toStdString();
    }
  }
  EXPECT_GE(rows_->header()->sectionSize(3),
            metrics.horizontalAdvance("2026-12-13 10:00"));
  EXPECT_EQ(rows_->horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(list_->frameGeometry().width(),
            list_->screen()->availableGeometry().width());
  list_->close();
}

// The verification page's address comes from the server: the box shows it as
// the characters it holds, markup included, under the blocked message.
TEST_F(MainWindowTest, BlockedBoxShowsTheVerificationAddressAsText) {
  ScriptedServer server({});
  const std::string captcha = server.Url("/static/captcha/t.html?x=<b>x</b>");
  server.SetResponses({testing::HttpResponse("", {"Location: " + captcha},
                                             "HTTP/1.1 302 Found"),
                       Utf8Page("<html><body>验证</body></html>")});
  Open(Prefix(server));
  SeenBox seen;
  CloseNextBox(seen);
  Check("海贼王");
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.title, "信息：");
  EXPECT_EQ(seen.buttonText, "确定");
  EXPECT_TRUE(
      seen.text.startsWith("检测失败：搜索服务要求安全验证，请稍后再试。\n"))
      << seen.text.toStdString();
  EXPECT_TRUE(seen.text.endsWith(QString::fromStdString(captcha)))
      << seen.text.toStdString();
  // Two lines: the width measure of one-line boxes does not apply here.
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(status_->text(), "更新至：");
}

TEST_F(MainWindowTest, ClickRunsCheckAndSetsLabels) {
  ScriptedServer server(
      {Utf8Page(PageWithCard(CardSpans("已完结", "共26集"))),
       Utf8Page(PageWithCard(CardSpans("更新至", "第1089集")))});
  Open(Prefix(server));

  Check("灌篮高手");
  EXPECT_EQ(status_->text(), "已完结：");
  EXPECT_EQ(episode_->text(), "共26集");

  Check("海贼王");
  EXPECT_EQ(status_->text(), "更新至：");
  EXPECT_EQ(episode_->text(), "第1089集");
  // The picture of the window in the documentation comes from here.
  if (const char* path = std::getenv("TVCHECK_SCREENSHOT")) {
    EXPECT_TRUE(window_->grab().save(path));
  }

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(testing::RequestLine(requests[1]),
            "GET /s?wd=%E6%B5%B7%E8%B4%BC%E7%8E%8B HTTP/1.1");
}

TEST_F(MainWindowTest, NoCardShowsInformationBoxAndKeepsLabels) {
  ScriptedServer server({Utf8Page(PageWithCard(CardSpans("更新至", "第3集"))),
                         Utf8Page(testing::PageWithoutCard())});
  Open(Prefix(server));
  Check("一");
  SeenBox seen;
  CloseNextBox(seen);
  Check("不存在的剧");
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.title, "信息：");
  EXPECT_EQ(seen.text, "请输入正确的电视剧/动漫名");
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttonCount, 1);
  EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  EXPECT_EQ(status_->text(), "更新至：");
  EXPECT_EQ(episode_->text(), "第3集");
}

// The labels say where their answer came from: Bangumi's subject with its
// page and the next episode when known, or the web search.
TEST_F(MainWindowTest, LabelsDescribeTheSourceOfTheAnswer) {
  using namespace std::chrono;
  ScriptedServer search(
      {Utf8Page(testing::PageWithoutCard()),
       Utf8Page(testing::PageWithoutCard()),
       Utf8Page(PageWithCard(CardSpans("更新至", "第1089集")))});
  testing::BangumiStandIn bangumi(
      {AiringSeries(),
       testing::StandInSeries(8, "叛逆的鲁路修", "コードギアス", 25, 25,
                              2006y / October / 5, weeks(1))});
  Open(BothSources(search, bangumi));
  // One window, one check after another: each answer replaces the last
  // one's description.
  const struct {
    QString title;
    QString status;
    QString episode;
    QString source;
  } steps[] = {
      {"葬送的芙莉莲", "更新至：", "第7集",
       "来源：Bangumi《葬送的芙莉莲》 https://bgm.tv/subject/400602\n"
       "下一集：第8集 2026-12-20"},
      {"叛逆的鲁路修", "已完结：", "全25集",
       "来源：Bangumi《叛逆的鲁路修》 https://bgm.tv/subject/8"},
      {"海贼王", "更新至：", "第1089集", "来源：网页搜索"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.title.toStdString());
    Check(step.title);
    EXPECT_EQ(status_->text(), step.status);
    EXPECT_EQ(episode_->text(), step.episode);
    for (const QLabel* label : {status_, episode_}) {
      EXPECT_EQ(ShownCharacters(label->toolTip()), step.source)
          << label->objectName().toStdString();
      EXPECT_EQ(label->accessibleDescription(), step.source)
          << label->objectName().toStdString();
    }
  }
  EXPECT_EQ(search.RequestCount(), 3);
  for (const auto& request : bangumi.Requests()) {
    EXPECT_EQ(request.Header("User-Agent"), "tvcheck/test");
  }
}

// A subject's name is shown as the characters Bangumi sent, never read as
// markup: no bold, no picture from a file, no style.
TEST_F(MainWindowTest, SourceTooltipShowsMarkupInANameAsCharacters) {
  using namespace std::chrono;
  const std::string name =
      "<b>粗</b><img src=\"file:///etc/hosts\"> "
      "<span style='color:red'>红</span> &amp; %1";
  ScriptedServer search({Utf8Page(testing::PageWithoutCard())});
  testing::BangumiStandIn bangumi({testing::StandInSeries(
      77, name, "Original", 12, 12, 2026y / November / 1, weeks(1))});
  Open(BothSources(search, bangumi));
  Check(QString::fromStdString(name));
  ASSERT_EQ(episode_->text(), "第7集");
  const QString description =
      QString::fromStdString("来源：Bangumi《" + name +
                             "》 https://bgm.tv/subject/77\n"
                             "下一集：第8集 2026-12-20");
  for (const QLabel* label : {status_, episode_}) {
    EXPECT_EQ(ShownCharacters(label->toolTip()).toStdString(),
              description.toStdString())
        << label->toolTip().toStdString();
    EXPECT_FALSE(label->toolTip().contains("<b>"));
    EXPECT_FALSE(label->toolTip().contains("<img"));
    EXPECT_EQ(label->accessibleDescription(), description);
  }
}

TEST(ShowMessage, CaptionGivenOrDefault) {
  struct {
    std::optional<QString> caption;
    QString expected;
  } const cases[] = {{std::nullopt, "信息："}, {"提示", "提示"}};
  for (const auto& c : cases) {
    SeenBox seen;
    CloseNextBox(seen);
    if (c.caption) {
      ShowMessage("你好", *c.caption);
    } else {
      ShowMessage("你好");
    }
    EXPECT_EQ(seen.title, c.expected);
    EXPECT_EQ(seen.text, "你好");
  }
}

// A text that looks like markup shows as the characters it holds, in every
// box: a message may carry what a server sent.
TEST(MessageBoxes, ShowTheirTextAsPlainText) {
  const QString markup = "<b>x</b> <a href=\"http://example.com\">link</a>";
  const std::function<void()> boxes[] = {
      [&] { ShowMessage(markup); },
      [&] { ShowError(nullptr, "追剧列表", markup); },
  };
  for (const auto& show : boxes) {
    SeenBox seen;
    CloseNextBox(seen);
    show();
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, markup);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_TRUE(seen.showsTheCharacters);
  }
}

// Qt's own texts come from its Simplified Chinese catalogue whatever the
// locale: the box's button, and the edit actions of the title box's menu. In
// a child process that starts, as the program does, under the locale given.
// (Qt's catalogue writes "撤消" for undo.)
TEST(QtTexts, ChineseWhateverTheLocale) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* locale;
    const char* name;  // as Qt sees it
  } cases[] = {{"C", "C"}, {"en_US.UTF-8", "en_US"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const testing::EnvironmentVariable all("LC_ALL", c.locale);
    const testing::EnvironmentVariable lang("LANG", c.locale);
    const testing::EnvironmentVariable language("LANGUAGE", nullptr);
    EXPECT_EXIT(
        {
          SeenBox seen;
          CloseNextBox(seen);
          ShowMessage("你好");
          MainWindow window(SearchOnly("http://127.0.0.1:1/s?wd="));
          std::unique_ptr<QMenu> menu(window.CreateTitleMenu());
          QStringList actions;
          for (const QAction* action : menu->actions()) {
            actions << action->text().section('\t', 0, 0);
          }
          std::fprintf(stderr, "locale %s button %s menu %s\n",
                       QLocale::system().name().toStdString().c_str(),
                       seen.buttonText.toStdString().c_str(),
                       actions.join(' ').toStdString().c_str());
          // _Exit: the leak check at exit would see fontconfig's caches.
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        std::string("locale ") + c.name +
            " button 确定 menu 撤消.*复制.*粘贴.*全选");
  }
}

// A slow search service: the response has no length and the connection stays
// open a while, so the client reads until the server closes it.
std::string SlowPage(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
         "Connection: close\r\n\r\n" +
         std::string(body);
}

TEST_F(MainWindowTest, DuringCheckWindowPaintsShowsBusyCursorAndTakesNoInput) {
  ScriptedServer server({SlowPage(PageWithCard(CardSpans("更新至", "第4集")))},
                        {.holdOpen = std::chrono::milliseconds(800)});
  Open(Prefix(server));
  edit_->setText("甲");

  bool sawCheck = false;
  bool busyCursor = false;
  bool painted = false;
  QTimer::singleShot(300, [&] {
    sawCheck = window_->Checking();
    const QCursor* cursor = QApplication::overrideCursor();
    busyCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    // Painting goes on: a repaint request is served during the check.
    struct PaintSpy : QObject {
      bool* painted;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) *painted = true;
        return false;
      }
    };
    auto* spy = new PaintSpy;
    spy->painted = &painted;
    window_->installEventFilter(spy);
    window_->update();
    QTimer::singleShot(100, [&, spy] {
      window_->removeEventFilter(spy);
      delete spy;
      // Typing, a second click and a close request all come in now.
      QTest::keyClicks(edit_, "xyz");
      QTest::mouseClick(button_, Qt::LeftButton);
      window_->close();
      EXPECT_TRUE(window_->isVisible());
    });
  });
  QTest::mouseClick(button_, Qt::LeftButton);

  EXPECT_TRUE(sawCheck);
  EXPECT_TRUE(busyCursor);
  EXPECT_TRUE(painted);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(edit_->text(), "甲");
  EXPECT_EQ(episode_->text(), "第4集");
  EXPECT_EQ(server.RequestCount(), 1);
  // The close asked for during the check happens once it is over.
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(MainWindowTest, LabelTextRunsPastItsLabel) {
  ScriptedServer server(
      {Utf8Page(PageWithCard(CardSpans("更新至", "第1089集（高清中字版）")))});
  Open(Prefix(server));
  Check("海贼王");
  EXPECT_EQ(episode_->text(), "第1089集（高清中字版）");
  const QImage shot = window_->grab().toImage();
  // The episode is wider than EpisodeLabel (144..247): its red ink goes on
  // to the right of the label instead of being cut at its edge.
  int redPast = 0;
  for (int x = 250; x < shot.width(); ++x) {
    for (int y = 56; y < 88; ++y) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 180 && c.green() < 120 && c.blue() < 120) ++redPast;
    }
  }
  EXPECT_GT(redPast, 20);
}

TEST(ProgramPath, RecordsExecutableDirectoryAndMakesItCurrent) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path("/");
  RecordProgramDirectory();
  const std::filesystem::path exe =
      std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path now = std::filesystem::current_path();
  std::filesystem::current_path(before);
  EXPECT_EQ(ProgramPath().directory, exe.parent_path().string());
  EXPECT_EQ(ProgramPath().fileName, "main_window_test");
  EXPECT_EQ(now, exe.parent_path());
}

// For the fatal report tests, which run in a child process that the report
// ends with -1: closes the report box when it shows and tells on stderr what
// it held.
void WatchForReportBox(const std::string& message) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [message] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    const QString report =
        QString::fromStdString(ToUtf8(FatalReportText(FromUtf8(message), 0)));
    std::fprintf(stderr, "box %s icon %d buttons %d report %s %s\n",
                 box->windowTitle().toStdString().c_str(),
                 static_cast<int>(box->icon()),
                 static_cast<int>(box->buttons().size()),
                 box->text() == report ? "whole" : "wrong",
                 box->textFormat() == Qt::PlainText ? "plain" : "markup");
    box->button(QMessageBox::Ok)->click();
  });
  poll->start(5);
}

const char kReportBox[] = "box 错误 icon 3 buttons 1 report whole plain";

TEST(FatalErrorBox, ShowsReportThenExitsMinusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallFatalErrorBox();
        WatchForReportBox("载入启动窗口失败");
        FatalError(FromUtf8("载入启动窗口失败"));
      },
      ::testing::ExitedWithCode(255), kReportBox);
}

// A fatal error on the thread that fetches the page still gets its box, shown
// by the GUI thread.
TEST(FatalErrorBox, FromTheFetchThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallFatalErrorBox();
        MainWindow window(SearchOnly("http://127.0.0.1:1/s?wd="));
        window.show();
        WatchForReportBox("数组成员引用下标超出定义范围");
        window.RunBlocking(
            [] { FatalError(FromUtf8("数组成员引用下标超出定义范围")); });
      },
      ::testing::ExitedWithCode(255), kReportBox);
}

}  // namespace
}  // namespace tvcheck

int main(int argc, char** argv) {
  // Set here because test discovery runs this binary outside CTest's
  // environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // Closing a window in a test must not end the application.
  QApplication::setQuitOnLastWindowClosed(false);
  // As the program starts: Qt's own texts in Chinese among the rest.
  tvcheck::SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
