// Logging in to TMDB and Bangumi through the real program with no secret
// store to be had (a session bus that does not exist): the key is checked
// with the service before it is kept, kept in a file only the user may
// read, listed, used, forgotten; the environment's key comes first; and the
// key is never written anywhere else, said or logged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>
#include <string>
#include <vector>

#include "tests/cli/tmdb_cli_fixture.h"

namespace tvcheck {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramRun;

constexpr char kV3Key[] = "0123456789abcdef0123456789abcdef";
constexpr char kBangumiToken[] = "bgm-personal-token-4f2a";

class LoginTest : public testing::CliWithTmdb {
 protected:
  void SetUp() override {
    CliWithTmdb::SetUp();
    withKey_ = false;
    bangumi_.SetUsers(
        {{.username = "sai", .nickname = "Sai <b>", .token = kBangumiToken}});
  }
  QString Credentials() const {
    return config_.path() + QStringLiteral("/tvcheck/credentials");
  }
  std::string Token() const { return tmdb_.Keys().token; }
  // Every run logs all it logs, and what it said is kept, to be searched
  // for keys at the end; its standard error is given without the log.
  ProgramRun Run(const std::vector<std::string>& args,
                 const std::string& input = {}) {
    std::map<std::string, std::string> env = Env();
    env["QT_LOGGING_RULES"] = "tvcheck.*.debug=true";
    ProgramRun run = testing::RunProgramWith(args, env, input);
    said_ += run.out + run.err;
    std::string err;
    for (const std::string& line : testing::Lines(run.err)) {
      if (!line.starts_with("tvcheck.")) err += line + "\n";
    }
    run.err = err;
    return run;
  }
  // Every file under the data and settings folders but the credentials
  // file, and everything the runs said.
  void ExpectNowhereButTheFile(const std::string& secret) const {
    EXPECT_THAT(said_, Not(HasSubstr(secret)));
    for (const QString& root : {data_.path(), config_.path()}) {
      QDirIterator files(root, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
      while (files.hasNext()) {
        const QString path = files.next();
        if (path == Credentials()) continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_THAT(file.readAll().toStdString(), Not(HasSubstr(secret)))
            << path.toStdString();
      }
    }
  }
  std::string said_;
};

// The login table: either kind of key, a refused one, TMDB down, nothing.
TEST_F(LoginTest, TmdbKeysAreCheckedBeforeTheyAreKept) {
  const struct {
    const char* name;
    std::string input;
    int exitCode;
    std::string err;
  } rows[] = {
      {"token", Token() + "\n", 0, ""},
      {"v3 key", std::string(kV3Key) + "\n", 0, ""},
      {"refused", "ffffffffffffffffffffffffffffffff\n", 1,
       "tvcheck: TMDB 拒绝了这个密钥\n"},
      {"nothing", "", 64, "tvcheck: 没有给出密钥：请从标准输入给出一行\n"},
      {"blank line", "  \n", 64,
       "tvcheck: 没有给出密钥：请从标准输入给出一行\n"},
  };
  for (const auto& row : rows) {
    QFile::remove(Credentials());
    const std::size_t before = tmdb_.Requests().size();
    const ProgramRun run = Run({"login", "tmdb"}, row.input);
    EXPECT_EQ(run.exitCode, row.exitCode) << row.name << run.err;
    EXPECT_EQ(run.err, row.err) << row.name;
    EXPECT_EQ(QFile::exists(Credentials()), row.exitCode == 0) << row.name;
    if (row.exitCode == 0) {
      EXPECT_EQ(run.out, "已登录 TMDB\n没有可用的系统密钥库，保存在文件 " +
                             Credentials().toStdString() +
                             " 中（只有你能读写）\n")
          << row.name;
    }
    if (row.exitCode != 64) {
      ASSERT_EQ(tmdb_.Requests().size(), before + 1) << row.name;
      EXPECT_EQ(tmdb_.Requests().back().path, "/3/authentication");
    }
  }
  // The v3 key travelled as a parameter, the token as a header.
  EXPECT_EQ(tmdb_.Requests()[0].Header("Authorization"), "Bearer " + Token());
  EXPECT_EQ(tmdb_.Requests()[1].Query("api_key"), kV3Key);

  tmdb_.SetQuirks({.everyStatus = 503});
  const ProgramRun down = Run({"login", "tmdb"}, Token() + "\n");
  EXPECT_EQ(down.exitCode, 2);
  EXPECT_THAT(down.err, HasSubstr("HTTP 503"));
  ExpectNowhereButTheFile(Token());
  ExpectNowhereButTheFile(kV3Key);
}

// The file is the user's alone, in a folder that is too; the key in it is
// the one a check then sends.
TEST_F(LoginTest, TheFileIsPrivateAndItsKeyIsUsed) {
  ASSERT_EQ(Run({"login", "tmdb"}, Token() + "\n").exitCode, 0);
  struct stat file;
  struct stat folder;
  ASSERT_EQ(::stat(QFile::encodeName(Credentials()).constData(), &file), 0);
  ASSERT_EQ(::stat(QFile::encodeName(config_.path() + "/tvcheck").constData(),
                   &folder),
            0);
  EXPECT_EQ(file.st_mode & 07777, 0600u);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);

  const std::size_t before = tmdb_.Requests().size();
  const ProgramRun check = Run({"check", "--source", "tmdb", "长安的荔枝"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(tmdb_.Requests()[before].Header("Authorization"),
            "Bearer " + Token());

  EXPECT_EQ(Run({"login"}).out, "tmdb\t已登录，保存在文件 " +
                                    Credentials().toStdString() +
                                    "\nbangumi\t未登录\n");
  ExpectNowhereButTheFile(Token());
}

// A failed login leaves the key kept before as it was; logout forgets it,
// also when there is none.
TEST_F(LoginTest, FailedLoginKeepsTheOldKeyAndLogoutForgets) {
  ASSERT_EQ(Run({"login", "tmdb"}, std::string(kV3Key) + "\n").exitCode, 0);
  QFile file(Credentials());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray kept = file.readAll();
  file.close();
  EXPECT_EQ(
      Run({"login", "tmdb"}, "ffffffffffffffffffffffffffffffff\n").exitCode, 1);
  tmdb_.SetQuirks({.everyStatus = 500});
  EXPECT_EQ(Run({"login", "tmdb"}, Token() + "\n").exitCode, 2);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), kept);
  file.close();

  const ProgramRun out = Run({"logout", "tmdb"});
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out, "已退出 TMDB\n");
  EXPECT_FALSE(QFile::exists(Credentials()));
  const ProgramRun again = Run({"logout", "tmdb"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out, "TMDB 没有保存的密钥\n");
  EXPECT_EQ(Run({"login"}).out, "tmdb\t未登录\nbangumi\t未登录\n");
}

// TVCHECK_TMDB_TOKEN, when set and not empty, wins over the kept key.
TEST_F(LoginTest, TheEnvironmentsKeyWins) {
  ASSERT_EQ(Run({"login", "tmdb"}, std::string(kV3Key) + "\n").exitCode, 0);
  withKey_ = true;  // the token, through the environment
  const std::size_t before = tmdb_.Requests().size();
  EXPECT_EQ(Run({"check", "--source", "tmdb", "长安的荔枝"}).exitCode, 0);
  EXPECT_EQ(tmdb_.Requests()[before].Header("Authorization"),
            "Bearer " + Token());
  EXPECT_EQ(tmdb_.Requests()[before].Query("api_key"), std::nullopt);
  EXPECT_EQ(Run({"login"}).out,
            "tmdb\t已登录，使用环境变量 TVCHECK_TMDB_TOKEN\nbangumi\t未登录\n");

  std::map<std::string, std::string> env = Env();
  env["TVCHECK_TMDB_TOKEN"] = "";  // empty: the kept key
  const ProgramRun run =
      testing::RunProgramWith({"check", "--source", "tmdb", "长安的荔枝"}, env);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(tmdb_.Requests().back().Query("api_key"), kV3Key);
}

// Bangumi's token: checked with GET /v0/me, the user named.
TEST_F(LoginTest, BangumiTokensNameTheirUser) {
  const ProgramRun refused = Run({"login", "bangumi"}, "wrong-token\n");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "tvcheck: Bangumi 拒绝了这个令牌\n");
  EXPECT_EQ(Run({"login", "bangumi"}, "").exitCode, 64);

  const ProgramRun good =
      Run({"login", "bangumi"}, "  " + std::string(kBangumiToken) + "\r\n");
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_THAT(good.out, ::testing::StartsWith(
                            "已登录 Bangumi：sai（Sai <b>）\n没有可用的"));
  const auto requests = bangumi_.Requests();
  EXPECT_EQ(requests.back().target, "/v0/me");
  EXPECT_EQ(requests.back().Header("Authorization"),
            "Bearer " + std::string(kBangumiToken));
  EXPECT_EQ(Run({"login"}).out, "tmdb\t未登录\nbangumi\t已登录，保存在文件 " +
                                    Credentials().toStdString() + "\n");

  bangumi_.SetQuirks({.everyStatus = 503});
  const ProgramRun down = Run({"login", "bangumi"}, "other-token\n");
  EXPECT_EQ(down.exitCode, 2);
  EXPECT_THAT(down.err, HasSubstr("HTTP 503"));
  // The token kept before is the one still kept.
  QFile file(Credentials());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_THAT(file.readAll().toStdString(), HasSubstr(kBangumiToken));
  EXPECT_EQ(Run({"logout", "bangumi"}).out, "已退出 Bangumi\n");
  ExpectNowhereButTheFile(kBangumiToken);
}

}  // namespace
}  // namespace tvcheck
