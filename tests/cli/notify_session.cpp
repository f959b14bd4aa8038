// Desktop notifications of "watch run --notify", received by a notification
// service this test registers on a real session bus. Run under
// dbus-run-session (see CMakeLists.txt); the program runs as a child process
// while this one answers on the bus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <string>
#include <vector>

#include "tests/check/page_fixtures.h"
#include "tests/cli/program_run.h"
#include "tests/support/bangumi_stand_in.h"
#include "tests/support/page_server.h"
#include "tests/support/tmdb_stand_in.h"

namespace tvcheck {
namespace {

using testing::CardSpans;
using ::testing::HasSubstr;
using testing::PageServer;
using testing::PageWithCard;

struct Received {
  QString app, icon, summary, body;
};

// Plays the desktop's notification service.
class NotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  std::vector<Received> received;

 public slots:
  uint Notify(const QString& app, uint /*replaces*/, const QString& icon,
              const QString& summary, const QString& body,
              const QStringList& /*actions*/, const QVariantMap& /*hints*/,
              int /*timeout*/) {
    received.push_back({app, icon, summary, body});
    return static_cast<uint>(received.size());
  }
  QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

// The notification service, on the session bus for as long as it lives.
class ServiceOnBus {
 public:
  ServiceOnBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    registered_ =
        bus.registerObject(kPath, &service, QDBusConnection::ExportAllSlots) &&
        bus.registerService(kName);
  }
  ~ServiceOnBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(kName);
    bus.unregisterObject(kPath);
  }
  ServiceOnBus(const ServiceOnBus&) = delete;
  ServiceOnBus& operator=(const ServiceOnBus&) = delete;

  bool Registered() const { return registered_; }

  NotificationService service;

 private:
  static constexpr char kName[] = "org.freedesktop.Notifications";
  static constexpr char kPath[] = "/org/freedesktop/Notifications";
  bool registered_ = false;
};

struct Finished {
  int exitCode = -1;
  std::string out, err;
};

// Runs the program while this process keeps answering on the bus.
Finished RunWhileServing(const QStringList& args,
                         const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  process.start(QString::fromUtf8(testing::TestProgram()), args);
  loop.exec();
  Finished finished;
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    return finished;
  }
  finished.exitCode = process.exitCode();
  finished.out = process.readAllStandardOutput().toStdString();
  finished.err = process.readAllStandardError().toStdString();
  return finished;
}

class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
        << "run under dbus-run-session";
    env_ = QProcessEnvironment::systemEnvironment();
    env_.remove("DISPLAY");
    env_.remove("WAYLAND_DISPLAY");
    env_.insert("XDG_DATA_HOME", home_.path());
    env_.insert("TVCHECK_TEST_SEARCH_HOST",
                QString::fromStdString(server_.HostAndPort()));
    ASSERT_EQ(RunWhileServing({"watch", "add", "甲", "乙"}, env_).exitCode, 0);
  }

  Finished WatchRun() {
    return RunWhileServing({"watch", "run", "--notify", "--interval", "0"},
                           env_);
  }

  QTemporaryDir home_;
  PageServer server_{PageWithCard(CardSpans("更新至", "第11集")),
                     "text/html; charset=utf-8"};
  QProcessEnvironment env_;
};

TEST_F(NotifyTest, OneNotificationPerChangedEntry) {
  ServiceOnBus onBus;
  ASSERT_TRUE(onBus.Registered());
  NotificationService& service = onBus.service;

  Finished run = WatchRun();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(service.received.size(), 2u);
  EXPECT_EQ(service.received[0].app, "tvcheck");
  EXPECT_EQ(service.received[0].icon, "tvcheck");
  EXPECT_EQ(service.received[0].summary, "甲");
  EXPECT_EQ(service.received[0].body, "更新至：第11集\n首次检测");
  EXPECT_EQ(service.received[1].summary, "乙");

  // Nothing changed: nothing to say.
  service.received.clear();
  run = WatchRun();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(service.received.empty());

  server_.SetPage(PageWithCard(CardSpans("已完结", "全12集")),
                  "text/html; charset=utf-8");
  run = WatchRun();
  ASSERT_EQ(service.received.size(), 2u);
  EXPECT_EQ(service.received[0].summary, "甲");
  EXPECT_EQ(service.received[0].body, "已完结：全12集\n已完结");
}

// Only news reaches the desktop: a lower episode is shown in the run's
// line but not notified, nor is one that goes back up to what was news
// already; one beyond it, compared as numbers, is.
TEST_F(NotifyTest, ALowerEpisodeIsNotNotifiedAGreaterOneIs) {
  ServiceOnBus onBus;
  ASSERT_TRUE(onBus.Registered());
  NotificationService& service = onBus.service;
  ASSERT_EQ(WatchRun().exitCode, 0);
  ASSERT_EQ(service.received.size(), 2u);

  service.received.clear();
  server_.SetPage(PageWithCard(CardSpans("更新至", "第9集")),
                  "text/html; charset=utf-8");
  Finished run = WatchRun();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("第11集 → 第9集"));
  EXPECT_TRUE(service.received.empty());

  server_.SetPage(PageWithCard(CardSpans("更新至", "第11集")),
                  "text/html; charset=utf-8");
  run = WatchRun();
  EXPECT_THAT(run.out, ::testing::HasSubstr("第9集 → 第11集"));
  EXPECT_TRUE(service.received.empty());

  server_.SetPage(PageWithCard(CardSpans("更新至", "第100集")),
                  "text/html; charset=utf-8");
  run = WatchRun();
  ASSERT_EQ(service.received.size(), 2u) << run.out;
  EXPECT_EQ(service.received[0].body, "更新至：第100集\n第11集 → 第100集");
}

// What the network sends reaches the desktop without its control
// characters.
TEST_F(NotifyTest, ABodyHoldsNoControlCharacters) {
  server_.SetPage(PageWithCard(CardSpans("更新至", "第1集\x1b[31m\x07\t")),
                  "text/html; charset=utf-8");
  ServiceOnBus onBus;
  ASSERT_TRUE(onBus.Registered());
  ASSERT_EQ(WatchRun().exitCode, 0);
  ASSERT_EQ(onBus.service.received.size(), 2u);
  EXPECT_EQ(onBus.service.received[0].body, "更新至：第1集 [31m  \n首次检测");
}

// A notification for a new episode says how many wait for the user.
TEST_F(NotifyTest, ANewEpisodeSaysHowManyWait) {
  ServiceOnBus onBus;
  ASSERT_TRUE(onBus.Registered());
  ASSERT_EQ(WatchRun().exitCode, 0);
  ASSERT_EQ(RunWhileServing({"watch", "seen", "甲", "10"}, env_).exitCode, 0);
  onBus.service.received.clear();
  server_.SetPage(PageWithCard(CardSpans("更新至", "第12集")),
                  "text/html; charset=utf-8");
  ASSERT_EQ(WatchRun().exitCode, 0);
  ASSERT_EQ(onBus.service.received.size(), 2u);
  EXPECT_EQ(onBus.service.received[0].body,
            "更新至：第12集（未看 2 集）\n第11集 → 第12集");
  // Nothing said of a series whose progress was never given.
  EXPECT_EQ(onBus.service.received[1].body, "更新至：第12集\n第11集 → 第12集");
}

// An answer from Bangumi says so in the body, with the subject's name and
// page and the next episode. The body is read as markup by the desktop, so
// &, < and > in it arrive escaped; the summary is plain text and arrives as
// it is.
TEST_F(NotifyTest, BangumiAnswerNamesItsSourceInAnEscapedBody) {
  using namespace std::chrono;
  testing::BangumiStandIn bangumi(
      {testing::StandInSeries(77, "猫和老鼠 <Tom & Jerry>", "Tom and Jerry", 12,
                              12, 2026y / November / 1, weeks(1))});
  server_.SetPage(testing::PageWithoutCard(), "text/html; charset=utf-8");
  env_.insert("TVCHECK_TEST_BANGUMI_BASE",
              QString::fromStdString(bangumi.Base()));
  env_.insert("TVCHECK_TEST_TODAY", "2026-12-13");
  ASSERT_EQ(RunWhileServing({"watch", "add", "猫和老鼠 <Tom & Jerry>"}, env_)
                .exitCode,
            0);

  ServiceOnBus onBus;
  ASSERT_TRUE(onBus.Registered());
  const Finished run = WatchRun();
  EXPECT_EQ(run.exitCode, 1) << run.err;  // 甲 and 乙 are known to nobody
  // A title known to nobody is no news.
  const std::vector<Received>& received = onBus.service.received;
  ASSERT_EQ(received.size(), 1u) << run.out;
  EXPECT_EQ(received[0].summary, "猫和老鼠 <Tom & Jerry>");
  EXPECT_EQ(received[0].body,
            "更新至：第7集\n首次检测\n"
            "来源：Bangumi《猫和老鼠 &lt;Tom &amp; Jerry&gt;》 "
            "https://bgm.tv/subject/77\n"
            "下一集：第8集 2026-12-20");
}

// A sequel found by a run without --notify is told by the first run with
// it, once: summary and body name the entry and the sequel, and the body
// its page.
TEST_F(NotifyTest, ASequelIsToldOnceByTheFirstNotifyingRun) {
  using namespace std::chrono;
  testing::StandInSubject first = testing::StandInSeries(
      8, "第一季", "S1", 12, 12, 2026y / August / 1, weeks(1));
  first.relations = {{7, "前传"}, {9, "续集"}};
  testing::BangumiStandIn bangumi(
      {first,
       {.id = 7, .name = "Prologue", .nameCn = "序章"},
       {.id = 9, .name = "Season <2>", .nameCn = ""}});
  server_.SetPage(testing::PageWithoutCard(), "text/html; charset=utf-8");
  env_.insert("TVCHECK_TEST_BANGUMI_BASE",
              QString::fromStdString(bangumi.Base()));
  env_.insert("TVCHECK_TEST_TODAY", "2026-12-13");
  ASSERT_EQ(RunWhileServing({"watch", "pin", "甲", "8"}, env_).exitCode, 0)
      << "pinned";

  ServiceOnBus onBus;
  ASSERT_TRUE(onBus.Registered());
  const std::vector<Received>& received = onBus.service.received;
  // Found without --notify: nothing told, nothing used up.
  Finished run = RunWhileServing({"watch", "run", "--interval", "0"}, env_);
  EXPECT_EQ(run.exitCode, 1) << run.err;  // 乙 is known to nobody
  EXPECT_TRUE(received.empty());

  run = WatchRun();
  ASSERT_EQ(received.size(), 1u) << run.out;
  EXPECT_EQ(received[0].summary, "《甲》有续集：《Season <2>》");
  EXPECT_EQ(received[0].body,
            "《甲》有续集：《Season &lt;2&gt;》\nhttps://bgm.tv/subject/9");

  run = WatchRun();
  EXPECT_EQ(received.size(), 1u) << run.out;
}

// A drama followed on TMDB, from its first answer to a new episode: the
// notification says how many wait, what changed, and TMDB's series with its
// next episode.
TEST_F(NotifyTest, ANewEpisodeOnTmdbIsNotifiedWithItsSeries) {
  testing::TmdbSeries lychee{
      .id = 219246,
      .name = "长安的荔枝",
      .originalName = "长安的荔枝",
      .firstAirDate = "2026-11-20",
      .numberOfEpisodes = 35,
      .last = testing::TmdbEpisode{1, 24, "2026-12-12"},
      .next = testing::TmdbEpisode{1, 25, "2026-12-14"},
      .seasons = {{.number = 1, .episodeCount = 35, .name = "长安的荔枝"}}};
  testing::TmdbStandIn tmdb({lychee});
  QTemporaryDir config;
  QDir().mkpath(config.path() + "/tvcheck");
  QFile settings(config.path() + "/tvcheck/tvcheck.conf");
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write("[check]\nsources=tmdb\n");
  settings.close();
  env_.insert("XDG_CONFIG_HOME", config.path());
  env_.insert("TVCHECK_TEST_TMDB_BASE", QString::fromStdString(tmdb.Base()));
  env_.insert("TVCHECK_TMDB_TOKEN", QString::fromStdString(tmdb.Keys().token));
  env_.insert("TVCHECK_TEST_TODAY", "2026-12-13");
  ASSERT_EQ(RunWhileServing({"watch", "remove", "甲", "乙"}, env_).exitCode, 0);
  ASSERT_EQ(RunWhileServing({"watch", "add", "长安的荔枝"}, env_).exitCode, 0);

  ServiceOnBus onBus;
  ASSERT_TRUE(onBus.Registered());
  ASSERT_EQ(WatchRun().exitCode, 0);
  ASSERT_EQ(RunWhileServing({"watch", "seen", "长安的荔枝"}, env_).exitCode, 0);
  onBus.service.received.clear();

  lychee.last = testing::TmdbEpisode{1, 25, "2026-12-14"};
  lychee.next = testing::TmdbEpisode{1, 26, "2026-12-15"};
  tmdb.SetSeries({lychee});
  env_.insert("TVCHECK_TEST_TODAY", "2026-12-14");
  const Finished run = WatchRun();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(onBus.service.received.size(), 1u) << run.out;
  EXPECT_EQ(onBus.service.received[0].summary, "长安的荔枝");
  EXPECT_EQ(onBus.service.received[0].body,
            "更新至：第25集（未看 1 集）\n第24集 → 第25集\n"
            "来源：TMDB《长安的荔枝》 https://www.themoviedb.org/tv/219246\n"
            "下一集：第26集 2026-12-15");
}

// Without a notification service, or without a session bus at all, the run
// warns once and still succeeds.
TEST_F(NotifyTest, WithoutAServiceAWarningAndSuccess) {
  ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
      "org.freedesktop.Notifications"));
  Finished run = WatchRun();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(testing::Lines(run.out).size(), 2u);
  EXPECT_THAT(run.err, HasSubstr("警告：无法显示桌面通知"));
  EXPECT_EQ(testing::Lines(run.err).size(), 1u) << run.err;

  server_.SetPage(PageWithCard(CardSpans("更新至", "第12集")),
                  "text/html; charset=utf-8");
  env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  run = WatchRun();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_THAT(run.err, HasSubstr("警告：无法显示桌面通知"));
}

}  // namespace
}  // namespace tvcheck

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include "notify_session.moc"
