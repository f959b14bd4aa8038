// Keys kept in a real Secret Service: gnome-keyring-daemon, started with its
// login keyring unlocked on a session bus of this test's own (run under
// dbus-run-session, see CMakeLists.txt), and the real program logging in,
// using the key, listing and logging out. The key is found in the store,
// and in no file of the program's and nothing it says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cli/tmdb_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramRun;

// The daemon's own folders, and the environment that finds it.
QTemporaryDir* keyringHome = nullptr;

QProcessEnvironment KeyringEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_DATA_HOME", keyringHome->path() + "/data");
  env.insert("XDG_RUNTIME_DIR", keyringHome->path() + "/run");
  env.insert("HOME", keyringHome->path());
  return env;
}

// What secret-tool finds in the store for tvcheck's service; "" for none.
std::string InStore(const std::string& service) {
  QProcess tool;
  tool.setProcessEnvironment(KeyringEnvironment());
  tool.start("secret-tool", {"lookup", "server", "tvcheck", "user",
                             QString::fromStdString(service)});
  tool.waitForFinished(20000);
  return tool.readAllStandardOutput().toStdString();
}

class KeyringTest : public testing::CliWithTmdb {
 protected:
  void SetUp() override {
    CliWithTmdb::SetUp();
    withKey_ = false;
  }
  // The program on this test's bus, logging everything it logs.
  ProgramRun Run(const std::vector<std::string>& args,
                 const std::string& input = {}) {
    std::map<std::string, std::string> env = Env();
    env["DBUS_SESSION_BUS_ADDRESS"] =
        qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString();
    env["QT_LOGGING_RULES"] = "tvcheck.*.debug=true";
    ProgramRun run = testing::RunProgramWith(args, env, input);
    said_ += run.out + run.err;
    return run;
  }
  QString Credentials() const {
    return config_.path() + QStringLiteral("/tvcheck/credentials");
  }
  std::string said_;
};

TEST_F(KeyringTest, TheKeyLivesInTheStoreAlone) {
  const std::string token = tmdb_.Keys().token;
  const ProgramRun login = Run({"login", "tmdb"}, token + "\n");
  ASSERT_EQ(login.exitCode, 0) << login.err;
  EXPECT_EQ(login.out, "已登录 TMDB\n保存在系统密钥库中\n");
  EXPECT_EQ(InStore("tmdb"), token);
  EXPECT_FALSE(QFile::exists(Credentials()));

  EXPECT_EQ(Run({"login"}).out,
            "tmdb\t已登录，保存在系统密钥库\nbangumi\t未登录\n");
  const std::size_t before = tmdb_.Requests().size();
  const ProgramRun check = Run({"check", "--source", "tmdb", "长安的荔枝"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(tmdb_.Requests()[before].Header("Authorization"),
            "Bearer " + token);
  ASSERT_EQ(Run({"watch", "add", "长安的荔枝"}).exitCode, 0);
  ASSERT_EQ(Run({"watch", "run", "--interval", "0"}).exitCode, 0);

  EXPECT_THAT(said_, Not(HasSubstr(token)));
  for (const QString& root : {data_.path(), config_.path()}) {
    QDirIterator files(root, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_THAT(file.readAll().toStdString(), Not(HasSubstr(token)))
          << file.fileName().toStdString();
    }
  }

  const ProgramRun logout = Run({"logout", "tmdb"});
  EXPECT_EQ(logout.out, "已退出 TMDB\n");
  EXPECT_EQ(InStore("tmdb"), "");
  EXPECT_EQ(Run({"login"}).out, "tmdb\t未登录\nbangumi\t未登录\n");
}

// A key left in the file from a time without a store goes once the store
// keeps the new one, so that a later logout leaves nothing behind.
TEST_F(KeyringTest, AKeyLeftInTheFileGoesWhenTheStoreKeepsOne) {
  QDir().mkpath(config_.path() + "/tvcheck");
  QFile file(Credentials());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("tmdb=0123456789abcdef0123456789abcdef\n");
  file.close();
  EXPECT_THAT(Run({"login"}).out, HasSubstr("tmdb\t已登录，保存在文件 "));
  ASSERT_EQ(Run({"login", "tmdb"}, tmdb_.Keys().token + "\n").exitCode, 0);
  EXPECT_FALSE(QFile::exists(Credentials()));
  EXPECT_EQ(InStore("tmdb"), tmdb_.Keys().token);
  EXPECT_EQ(Run({"logout", "tmdb"}).exitCode, 0);
  EXPECT_EQ(InStore("tmdb"), "");
}

// The daemon, started unlocked: its login keyring is made with a password
// given on its standard input.
class KeyringDaemon {
 public:
  bool Start() {
    keyringHome = &home_;
    QDir().mkpath(home_.path() + "/data");
    QDir().mkpath(home_.path() + "/run");
    QFile::setPermissions(home_.path() + "/run", QFileDevice::ReadOwner |
                                                     QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
    daemon_.setProcessEnvironment(KeyringEnvironment());
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start("gnome-keyring-daemon",
                  {"--unlock", "--components=secrets", "--foreground"});
    if (!daemon_.waitForStarted(10000)) return false;
    daemon_.write("tvcheck-test-password");
    // The password reaches the daemon only once written out, and it reads
    // until the end of its input.
    daemon_.waitForBytesWritten(10000);
    daemon_.closeWriteChannel();
    for (int i = 0; i < 200; ++i) {
      if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
              "org.freedesktop.secrets")) {
        return true;
      }
      QCoreApplication::processEvents();
      QThread::msleep(50);
    }
    std::fprintf(stderr, "gnome-keyring-daemon: state %d, exit %d: %s\n",
                 static_cast<int>(daemon_.state()), daemon_.exitCode(),
                 daemon_.readAllStandardOutput().constData());
    return false;
  }
  ~KeyringDaemon() {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished();
    keyringHome = nullptr;
  }

 private:
  QTemporaryDir home_;
  QProcess daemon_;
};

}  // namespace
}  // namespace tvcheck

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (!QDBusConnection::sessionBus().isConnected()) {
    std::fprintf(stderr, "run under dbus-run-session\n");
    return 1;
  }
  tvcheck::KeyringDaemon daemon;
  if (!daemon.Start()) {
    std::fprintf(stderr, "gnome-keyring-daemon did not come up\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
