// The watch list file on real files in temporary folders: what it keeps,
// what it refuses to overwrite, its lock against other processes, and how a
// check's result is recorded and described, and a run over chosen titles.
#include "frontend/watch_list.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "frontend/watch_entry_text.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_list_format.h"
#include "frontend/watch_record.h"
#include "frontend/watch_run.h"

namespace tvcheck {
namespace {

using namespace std::chrono_literals;

// Short names for the outcome kinds, so the case tables below fit on one line each.
constexpr CheckOutcomeKind kAiring = CheckOutcomeKind::kAiring;
constexpr CheckOutcomeKind kFinished = CheckOutcomeKind::kFinished;
constexpr CheckOutcomeKind kNoCard = CheckOutcomeKind::kNoCard;
constexpr CheckOutcomeKind kFailed = CheckOutcomeKind::kFailed;

// Parses an ISO 8601 string and returns that instant in UTC, so "2026-12-13T18:00:00+08:00" and
// "2026-12-13T10:00:00Z" give equal values; a string Qt cannot parse gives an invalid QDateTime.
QDateTime Utc(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

// The assertions here only return from this helper when they fail; the calling test goes on, with
// the failure already recorded.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Returns empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// On a read error, records a non-fatal failure carrying the error's message and returns an empty
// list, so the caller's own checks still run and fail visibly.
WatchList ReadOk(const WatchListFile& file) {
  auto read = file.Read();
  if (auto* error = std::get_if<WatchListError>(&read)) {
    ADD_FAILURE() << error->message.toStdString();
    return {};
  }
  return std::get<WatchList>(std::move(read));
}

// Titles in list order, so one comparison checks both which entries exist and their order.
std::vector<std::string> Titles(const WatchList& list) {
  std::vector<std::string> titles;
  for (const WatchEntry& entry : list.entries) titles.push_back(entry.title);
  return titles;
}

// Builds a check result with "更新至：" as the default status and no episode; the last field is always
// left empty here.
TitleResult Result(std::string title, CheckOutcomeKind kind,
                   std::string status = "更新至：", std::string episode = "") {
  return {std::move(title), kind, std::move(status), std::move(episode),
          std::nullopt};
}

// Gives the entry what a check found.
void SetChecked(WatchEntry& entry, std::optional<CheckOutcomeKind> outcome,
                std::string status, std::string episode,
                std::optional<QDateTime> lastChecked = std::nullopt,
                std::optional<QDateTime> lastChanged = std::nullopt) {
  entry.outcome = outcome;
  entry.status = std::move(status);
  entry.episode = std::move(episode);
  // Every field is overwritten, the times included, so leaving out lastChecked or lastChanged
  // clears them instead of keeping older values.
  entry.lastChecked = std::move(lastChecked);
  entry.lastChanged = std::move(lastChanged);
}

// An entry titled "剧", the same title every DescribeChange case checks, with no check times.
WatchEntry Stored(std::optional<CheckOutcomeKind> outcome, std::string status,
                  std::string episode) {
  WatchEntry entry;
  entry.title = "剧";
  SetChecked(entry, outcome, std::move(status), std::move(episode));
  return entry;
}

// Each test gets a fresh temporary folder, and SetUp stops the test at once if it could not be
// made.
class WatchListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString PathIn(const QString& name) const { return dir_.filePath(name); }
  QString ListPath() const { return PathIn("watchlist.json"); }

  QTemporaryDir dir_;
};

// XDG_DATA_HOME is saved and restored before any expectation, so the variable is back as it was
// for later tests whatever the results.
TEST_F(WatchListTest, DefaultPathFollowsXdgDataHome) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dir_.path().toUtf8());
  const QString withVariable = WatchListFile::DefaultPath();
  qunsetenv("XDG_DATA_HOME");
  const QString without = WatchListFile::DefaultPath();
  if (wasSet) qputenv("XDG_DATA_HOME", saved);

  // With the variable set the list sits under it; without it, under ~/.local/share, both in a
  // "tvcheck" folder.
  EXPECT_EQ(withVariable, dir_.path() + "/tvcheck/watchlist.json");
  EXPECT_EQ(without, QDir::homePath() + "/.local/share/tvcheck/watchlist.json");
  // Runs after the variable is restored, so both sides see the same environment.
  EXPECT_EQ(WatchListFile().Path(), WatchListFile::DefaultPath());
}

TEST_F(WatchListTest, EntriesRoundTripThroughTheFile) {
  const WatchListFile file(ListPath());
  // Update returns an error only on failure, so ASSERT_FALSE means the change was written.
  ASSERT_FALSE(file.Update([](WatchList& list) {
    EXPECT_TRUE(list.Add("葬送的芙莉莲"));
    EXPECT_TRUE(list.Add("进击的巨人"));
    EXPECT_TRUE(list.Add("never checked"));
    // Adding a title already listed returns false and adds nothing, so the list keeps three
    // entries.
    EXPECT_FALSE(list.Add("进击的巨人"));
    SetChecked(list.entries[0], kAiring, "更新至：", "第12集",
               Utc("2026-12-13T10:00:00Z"), Utc("2026-12-06T09:30:00Z"));
    // Milliseconds in a check time survive the round trip, and an entry given no lastChanged reads
    // back with none.
    SetChecked(list.entries[1], kFinished, "已完结：", "第87集",
               Utc("2026-12-13T10:00:01.250Z"));
    // Zero is kept apart from no value: the first entry's seen is never set and reads back as
    // null, while 0 and 7 come back as written.
    list.entries[1].seen = 0;
    list.entries[2].seen = 7;
    // Returning true asks Update to write the changed list.
    return true;
  }));

  const WatchList list = ReadOk(file);
  ASSERT_EQ(Titles(list), (std::vector<std::string>{
                              "葬送的芙莉莲", "进击的巨人", "never checked"}));
  EXPECT_EQ(list.entries[0].outcome, kAiring);
  EXPECT_EQ(list.entries[0].status, "更新至：");
  EXPECT_EQ(list.entries[0].episode, "第12集");
  EXPECT_EQ(list.entries[0].lastChecked, Utc("2026-12-13T10:00:00Z"));
  EXPECT_EQ(list.entries[0].lastChanged, Utc("2026-12-06T09:30:00Z"));
  EXPECT_EQ(list.entries[1].outcome, kFinished);
  EXPECT_EQ(list.entries[1].lastChecked, Utc("2026-12-13T10:00:01.250Z"));
  EXPECT_EQ(list.entries[1].lastChanged, std::nullopt);
  EXPECT_EQ(list.entries[2].outcome, std::nullopt);
  EXPECT_EQ(list.entries[2].lastChecked, std::nullopt);
  EXPECT_EQ(list.entries[0].seen, std::nullopt);
  EXPECT_EQ(list.entries[1].seen, 0);
  EXPECT_EQ(list.entries[2].seen, 7);

  // Readable by people: indented, UTF-8 as is, times in UTC.
  const QString text = QString::fromUtf8(ReadBytes(ListPath()));
  // Expects "entries" indented four spaces, with its array opening at the end of that line.
  EXPECT_TRUE(text.contains("\n    \"entries\": [\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\"version\": 1")) << text.toStdString();
  EXPECT_TRUE(text.contains("\"title\": \"葬送的芙莉莲\""))
      << text.toStdString();
  // A time with no fractional part is written without milliseconds and with a Z suffix.
  EXPECT_TRUE(text.contains("\"lastChecked\": \"2026-12-13T10:00:00Z\""))
      << text.toStdString();
  EXPECT_TRUE(text.contains("\"outcome\": \"finished\"")) << text.toStdString();
  // An entry never checked writes its outcome and seen as explicit nulls instead of leaving the
  // keys out.
  EXPECT_TRUE(text.contains("\"outcome\": null")) << text.toStdString();
  EXPECT_TRUE(text.contains("\"seen\": null")) << text.toStdString();
  EXPECT_TRUE(text.contains("\"seen\": 7")) << text.toStdString();
}

// One time carries a +08:00 offset and one carries none; 18:00 at +08:00 is 10:00 UTC, and the
// time without an offset must be taken as UTC, not local time.
TEST_F(WatchListTest, HandWrittenTimesAreReadAsUtc) {
  WriteBytes(ListPath(), R"({"version": 1, "entries": [
      {"title": "a", "lastChecked": "2026-12-13T18:00:00+08:00",
       "lastChanged": "2026-12-13T10:00:00"}]})");
  const WatchList list = ReadOk(WatchListFile(ListPath()));
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].lastChecked, Utc("2026-12-13T10:00:00Z"));
  EXPECT_EQ(list.entries[0].lastChanged, Utc("2026-12-13T10:00:00Z"));
  // What is read is kept with a UTC time spec, not just as the same instant.
  EXPECT_EQ(list.entries[0].lastChecked->timeSpec(), Qt::UTC);
}

// Fields this program does not know, at the top level and inside entries, must still be in the
// file after an update changes other fields.
TEST_F(WatchListTest, UnknownFieldsSurviveAnUpdate) {
  WriteBytes(ListPath(), R"({
    "version": 1,
    "theme": {"dark": true},
    "entries": [
      {"title": "a", "priority": 3, "tags": ["x", "y"], "outcome": null},
      {"title": "b", "note": "看到第5集"}
    ]
  })");
  const WatchListFile file(ListPath());
  ASSERT_FALSE(file.Update([](WatchList& list) {
    // Entry "a" has never been checked, so recording its first result reports "首次检测".
    EXPECT_EQ(RecordResult(list, Result("a", kAiring, "更新至：", "第3集"),
                           Utc("2026-12-13T10:00:00Z")),
              "首次检测");
    // Add returns true for a new title, which also tells Update to write.
    return list.Add("c");
  }));

  const QJsonObject top =
      QJsonDocument::fromJson(ReadBytes(ListPath())).object();
  EXPECT_EQ(top.value("theme").toObject().value("dark"), QJsonValue(true));
  const QJsonArray entries = top.value("entries").toArray();
  ASSERT_EQ(entries.size(), 3);
  const QJsonObject a = entries[0].toObject();
  // The unknown fields of "a" stay beside the fields the recorded result just filled in.
  EXPECT_EQ(a.value("priority"), QJsonValue(3));
  EXPECT_EQ(a.value("tags"), QJsonValue(QJsonArray{"x", "y"}));
  EXPECT_EQ(a.value("outcome"), QJsonValue("airing"));
  EXPECT_EQ(a.value("episode"), QJsonValue("第3集"));
  EXPECT_EQ(a.value("lastChecked"), QJsonValue("2026-12-13T10:00:00Z"));
  // An entry the update never touched keeps its unknown "note" too.
  EXPECT_EQ(entries[1].toObject().value("note"), QJsonValue("看到第5集"));
  EXPECT_EQ(entries[2].toObject().value("title"), QJsonValue("c"));
}

// A file this program cannot read is left as it is, and the error says where
// the trouble is.
TEST_F(WatchListTest, UnreadableFileIsNeverOverwritten) {
  // bytes are written to the file as they stand; place is a fragment the error message must
  // contain.
  struct Case {
    const char* bytes;
    const char* place;
  };
  const Case cases[] = {
      // After the stray comma the parser gives up on the "}" at column 19
      // of line 4, and reports where it stopped: just behind it.
      {"{\n  \"version\": 1,\n  \"entries\": [\n    {\"title\": \"剧\",}\n  "
       "]\n}\n",
       "第 4 行第 20 列"},
      {"{\"version\": 2, \"entries\": []}", "\"version\" 为 2"},
      {"{\"version\": 0, \"entries\": []}", "\"version\" 为 0"},
      {"{\"entries\": []}", "缺少 \"version\""},
      {"{\"version\": 1.5}", "\"version\" 应为整数"},
      {"{\"version\": \"1\"}", "\"version\" 应为整数"},
      {"[]", "最外层应为 JSON 对象"},
      {"{\"version\": 1, \"entries\": {}}", "\"entries\" 应为数组"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\"}, 7]}",
       "第 2 项（entries[1]）应为 JSON 对象"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\"}, {\"name\": \"b\"}]}",
       "第 2 项（entries[1]）的 \"title\" 应为字符串"},
      {"{\"version\": 1, \"entries\": [{\"title\": null}]}",
       "第 1 项（entries[0]）的 \"title\" 应为字符串"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"outcome\": "
       "\"failed\"}]}",
       "第 1 项（entries[0]）的 \"outcome\""},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"episode\": 12}]}",
       "第 1 项（entries[0]）的 \"episode\" 应为字符串或 null"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"lastChanged\": "
       "\"yesterday\"}]}",
       "第 1 项（entries[0]）的 \"lastChanged\" 应为 null 或 ISO 8601 时间"},
      // In UTC this is in the year 10000, which ISO 8601 cannot write.
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"lastChecked\": "
       "\"9999-12-31T23:59:59-14:00\"}]}",
       "第 1 项（entries[0]）的 \"lastChecked\" 应为 null 或 ISO 8601 时间"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"seen\": -1}]}",
       "第 1 项（entries[0]）的 \"seen\" 应为 null 或不小于 0 的整数"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"seen\": 2.5}]}",
       "第 1 项（entries[0]）的 \"seen\" 应为 null 或不小于 0 的整数"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"seen\": \"3\"}]}",
       "第 1 项（entries[0]）的 \"seen\" 应为 null 或不小于 0 的整数"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"syncPending\": "
       "\"x\"}]}",
       "第 1 项（entries[0]）的 \"syncPending\" 应为 null 或不小于 0 的整数"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"tmdbId\": 0}]}",
       "第 1 项（entries[0]）的 \"tmdbId\" 应为 null 或正整数（TMDB 剧集编号"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"tmdbId\": "
       "\"1399\"}]}",
       "第 1 项（entries[0]）的 \"tmdbId\" 应为 null 或正整数（TMDB 剧集编号"},
      {"{\"version\": 1, \"entries\": [{\"title\": \"a\", \"source\": "
       "\"douban\"}]}",
       "第 1 项（entries[0]）的 \"source\" 应为 null 或 "
       "\"search\"、\"bangumi\"、"
       "\"tmdb\" 之一"},
  };
  // Every case overwrites the same file, so each starts with only its own bytes on disk.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteBytes(ListPath(), c.bytes);
    const WatchListFile file(ListPath());
    bool called = false;
    // The callback would add an entry and ask for a write, so any write at all would change the
    // bytes checked below.
    const auto error = file.Update([&](WatchList& list) {
      called = true;
      list.Add("x");
      return true;
    });
    ASSERT_TRUE(error.has_value());
    const std::string message = error->message.toStdString();
    // Every message names the file's path, so the user knows which file to fix.
    EXPECT_NE(message.find(ListPath().toStdString()), std::string::npos)
        << message;
    EXPECT_NE(message.find(c.place), std::string::npos) << message;
    // The callback must not run at all when the file cannot be parsed.
    EXPECT_FALSE(called);
    EXPECT_EQ(ReadBytes(ListPath()), QByteArray(c.bytes));

    // Read reports the same message as Update, so both go through the same parse.
    const auto read = file.Read();
    ASSERT_TRUE(std::holds_alternative<WatchListError>(read));
    EXPECT_EQ(std::get<WatchListError>(read).message, error->message);
  }
}

// A TMDB pin and TMDB's candidates come back as they were written; an entry
// written by hand with both pins asks TMDB's, the one pin it keeps.
TEST_F(WatchListTest, TmdbPinsAndCandidatesRoundTrip) {
  const WatchListFile file(ListPath());
  ASSERT_FALSE(file.Update([](WatchList& list) {
    list.Add("繁花");
    WatchEntry& entry = *list.Find("繁花");
    entry.tmdbId = 96570;
    entry.source = Source::kTmdb;
    // The second candidate is given no source; it must come back as Source::kBangumi.
    entry.candidates = {{.id = 96570,
                         .name = "Blossoms Shanghai",
                         .nameCn = "繁花",
                         .url = "https://www.themoviedb.org/tv/96570",
                         .year = "2023",
                         .source = Source::kTmdb},
                        {.id = 8,
                         .name = "B",
                         .nameCn = "",
                         .url = "https://bgm.tv/subject/8"}};
    return true;
  }));
  const WatchList list = ReadOk(file);
  const WatchEntry& entry = list.entries.at(0);
  EXPECT_EQ(entry.tmdbId, 96570);
  // Setting tmdbId leaves subjectId unset; only one pin is kept.
  EXPECT_EQ(entry.subjectId, std::nullopt);
  EXPECT_EQ(entry.source, Source::kTmdb);
  ASSERT_EQ(entry.candidates.size(), 2u);
  EXPECT_EQ(entry.candidates[0].url, "https://www.themoviedb.org/tv/96570");
  EXPECT_EQ(entry.candidates[0].year, "2023");
  EXPECT_EQ(entry.candidates[0].source, Source::kTmdb);
  EXPECT_EQ(entry.candidates[1].url, "https://bgm.tv/subject/8");
  EXPECT_EQ(entry.candidates[1].source, Source::kBangumi);

  // Parses bytes directly; "f.json" is the name used in any error message.
  const auto both = ParseWatchList(
      "{\"version\": 1, \"entries\": [{\"title\": \"a\", \"subjectId\": 5, "
      "\"tmdbId\": 6}]}",
      "f.json");
  ASSERT_TRUE(std::holds_alternative<WatchList>(both));
  EXPECT_EQ(std::get<WatchList>(both).entries.at(0).tmdbId, 6);
  // With both pins in the file, tmdbId is kept and subjectId dropped.
  EXPECT_EQ(std::get<WatchList>(both).entries.at(0).subjectId, std::nullopt);
}

TEST_F(WatchListTest, EmptyFileIsAnEmptyList) {
  // Both empty bytes and whitespace-only bytes must give an empty list, not a JSON error.
  for (const char* bytes : {"", " \n\t\n"}) {
    SCOPED_TRACE(bytes);
    const auto parsed = ParseWatchList(bytes, "f.json");
    ASSERT_TRUE(std::holds_alternative<WatchList>(parsed));
    EXPECT_TRUE(std::get<WatchList>(parsed).entries.empty());
  }
}

TEST_F(WatchListTest, MissingFileIsEmptyAndUpdateCreatesIt) {
  // Neither this folder nor its parent exists yet.
  const QString folder = PathIn("data/tvcheck");
  const WatchListFile file(folder + "/watchlist.json");
  EXPECT_TRUE(ReadOk(file).entries.empty());
  // Reading a missing file gives an empty list and creates nothing on disk.
  EXPECT_FALSE(QDir(PathIn("data")).exists()) << "reading created a folder";

  // A change that changes nothing writes nothing.
  EXPECT_FALSE(file.Update([](WatchList&) { return false; }));
  EXPECT_FALSE(QFile::exists(file.Path()));

  // The first real change creates the missing folders as well as the file.
  EXPECT_FALSE(file.Update([](WatchList& list) { return list.Add("a"); }));
  EXPECT_EQ(Titles(ReadOk(file)), std::vector<std::string>{"a"});
  // Only the list is left behind: no lock, no temporary.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
            QStringList{"watchlist.json"});
}

// The list is replaced, not written in place; the new file still has the
// permissions the user gave the old one, and a link to the list (kept with
// other settings elsewhere, say) stays a link to the updated list.
TEST_F(WatchListTest, AReplacedListKeepsItsPermissionsAndItsLink) {
  // The real list lives in another folder, readable and writable only by its owner (0600).
  QDir().mkpath(PathIn("elsewhere"));
  const QString target = PathIn("elsewhere/list.json");
  WriteBytes(target, "{\"version\": 1, \"entries\": [{\"title\": \"a\"}]}");
  ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0600), 0);
  // The path the program uses is a symbolic link to that list.
  ASSERT_TRUE(QFile::link(target, ListPath()));

  const WatchListFile file(ListPath());
  EXPECT_FALSE(file.Update([](WatchList& list) { return list.Add("b"); }));

  // After the update the path is still a link, not a regular file put in its place.
  EXPECT_TRUE(QFileInfo(ListPath()).isSymLink());
  EXPECT_EQ(Titles(ReadOk(WatchListFile(target))),
            (std::vector<std::string>{"a", "b"}));
  struct stat status;
  ASSERT_EQ(stat(QFile::encodeName(target).constData(), &status), 0);
  // Only the permission bits are compared; they must still be 0600 after the list is replaced.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  // Nothing left beside either: no lock, no temporary.
  EXPECT_EQ(QDir(PathIn("elsewhere")).entryList(QDir::Files | QDir::Hidden),
            QStringList{"list.json"});
  // The "elsewhere" folder is not a file and is not listed, so only the link may appear here.
  EXPECT_EQ(
      QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
      QStringList{"watchlist.json"});
}

// Runs a child process that takes the list's lock and holds it until killed.
class LockHolder {
 public:
  // A pipe carries one byte from the child, 'y' or 'n', saying whether it took the lock.
  explicit LockHolder(const QString& lockPath) {
    int ready[2];
    // If no pipe can be made, no child is started and Locked() stays false, so the tests using
    // this stop at their assertion.
    if (pipe(ready) != 0) return;
    pid_ = fork();
    // In the child: it takes the lock, waiting up to five seconds, reports the result, then sleeps
    // until it is killed, never returning into the test code.
    if (pid_ == 0) {
      close(ready[0]);
      QLockFile lock(lockPath);
      const char taken = lock.tryLock(5000) ? 'y' : 'n';
      if (write(ready[1], &taken, 1) != 1) _exit(1);
      for (;;) pause();
    }
    // The parent closes its write end, so if the child dies before writing, the read sees end of
    // file and Locked() stays false.
    close(ready[1]);
    char taken = 'n';
    locked_ = pid_ > 0 && read(ready[0], &taken, 1) == 1 && taken == 'y';
    close(ready[0]);
  }
  // Killing in the destructor means no child outlives the test, even when an assertion ends the
  // test early.
  ~LockHolder() { Kill(); }

  bool Locked() const { return locked_; }
  // As a crash would: the lock file stays behind.
  void Kill() {
    // Nothing to do when fork failed or the child was already killed.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waiting for the child makes sure it is gone, and reaped, before the test goes on.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST_F(WatchListTest, LockHeldByAnotherProcessWritesNothing) {
  const QByteArray before =
      "{\"version\": 1, \"entries\": [{\"title\": \"a\"}]}";
  WriteBytes(ListPath(), before);
  // The test expects the list's lock file to be the list path with ".lock" added.
  LockHolder holder(ListPath() + ".lock");
  ASSERT_TRUE(holder.Locked());

  WatchListFile file(ListPath());
  // A short wait, so Update gives up after 300 ms instead of blocking.
  file.SetLockWait(300ms);
  bool called = false;
  const auto error = file.Update([&](WatchList& list) {
    called = true;
    return list.Add("b");
  });
  ASSERT_TRUE(error.has_value());
  // The message must be exactly this text followed by the list's path.
  EXPECT_EQ(error->message, "另一个进程正在使用追剧列表：" + ListPath());
  EXPECT_FALSE(called);
  EXPECT_EQ(ReadBytes(ListPath()), before);
  // Reading takes no lock: the list as the file holds it.
  const auto read = file.Read();
  ASSERT_TRUE(std::holds_alternative<WatchList>(read));
  ASSERT_EQ(std::get<WatchList>(read).entries.size(), 1u);
  EXPECT_EQ(std::get<WatchList>(read).entries[0].title, "a");
}

TEST_F(WatchListTest, LockOfADeadProcessIsTakenOver) {
  const QString lockPath = ListPath() + ".lock";
  WatchListFile file(ListPath());
  // Two seconds is enough to take over a dead holder's lock, and a test that hangs on it still
  // ends soon.
  file.SetLockWait(2s);

  LockHolder holder(lockPath);
  ASSERT_TRUE(holder.Locked());
  // SIGKILL gives the child no chance to unlock, so the lock file stays on disk.
  holder.Kill();
  ASSERT_TRUE(QFile::exists(lockPath));
  // Update must take over the dead process's lock and write.
  EXPECT_FALSE(file.Update([](WatchList& list) { return list.Add("a"); }));

  // A lock file naming a process that has exited, as one left on disk.
  const pid_t gone = fork();
  // The child exits at once and is reaped, so its pid no longer names a running process.
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  // The lock file is written by hand with that pid and this machine's host name, so it reads as
  // held by a local process that no longer runs.
  WriteBytes(lockPath, QByteArray::number(gone) + "\ntvcheck\n" +
                           QSysInfo::machineHostName().toUtf8() + "\n");
  EXPECT_FALSE(file.Update([](WatchList& list) { return list.Add("b"); }));

  EXPECT_EQ(Titles(ReadOk(file)), (std::vector<std::string>{"a", "b"}));
  // After both takeovers, Update also removes the lock file when it is done.
  EXPECT_FALSE(QFile::exists(lockPath));
}

// A watch run reads the list, checks without the lock, then records each
// result into the file as it is by then.
TEST_F(WatchListTest, RecordingMergesWithAnotherWritersChanges) {
  // Two file objects on one path: one plays the watch run, the other a second writer such as
  // another process.
  const WatchListFile run(ListPath());
  const WatchListFile other(ListPath());
  ASSERT_FALSE(run.Update(
      [](WatchList& list) { return list.Add("a") && list.Add("b"); }));
  // The run's snapshot of the list, taken before the other writer changes it.
  const WatchList checked = ReadOk(run);

  // Between the run's read and its recording, "c" is added and "b" removed.
  ASSERT_FALSE(other.Update(
      [](WatchList& list) { return list.Add("c") && list.Remove("b"); }));
  std::vector<std::string> changes;
  for (const WatchEntry& entry : checked.entries) {
    // Each result is recorded in its own Update, which reads the file afresh, so the other
    // writer's changes are kept.
    ASSERT_FALSE(run.Update([&](WatchList& list) {
      changes.push_back(
          RecordResult(list, Result(entry.title, kAiring, "更新至：", "第1集"),
                       Utc("2026-12-13T10:00:00Z")));
      return true;
    }));
  }

  // "a" is checked for the first time; "b" is no longer listed, so recording it reports nothing
  // and does not put it back.
  EXPECT_EQ(changes, (std::vector<std::string>{"首次检测", ""}));
  const WatchList list = ReadOk(run);
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(list.entries[0].episode, "第1集");
  EXPECT_EQ(list.entries[0].lastChecked, Utc("2026-12-13T10:00:00Z"));
  // "c" was added after the snapshot and never checked.
  EXPECT_EQ(list.entries[1].lastChecked, std::nullopt);
}

TEST(DescribeChangeTest, SaysWhatChanged) {
  struct Case {
    WatchEntry stored;
    TitleResult result;
    std::string change;
  };
  // The text shown for the no-card side when a change moves to or from kNoCard.
  const std::string notFound = "请输入正确的电视剧/动漫名";
  // An entry never checked reports "首次检测" even when nothing is found; a failed check reports
  // nothing; the same kind with a new episode shows the episode change; a move to finished shows
  // "已完结"; any other change of kind shows status and episode on both sides.
  const Case cases[] = {
      {Stored(std::nullopt, "", ""), Result("剧", kAiring, "更新至：", "第1集"),
       "首次检测"},
      {Stored(std::nullopt, "", ""), Result("剧", kNoCard), "首次检测"},
      {Stored(kAiring, "更新至：", "第11集"),
       Result("剧", kAiring, "更新至：", "第12集"), "第11集 → 第12集"},
      {Stored(kAiring, "更新至：", "第11集"),
       Result("剧", kFinished, "已完结：", "第12集"), "已完结"},
      {Stored(kNoCard, "更新至：", ""),
       Result("剧", kFinished, "已完结：", "第12集"), "已完结"},
      {Stored(kAiring, "更新至：", "第12集"),
       Result("剧", kAiring, "更新至：", "第12集"), ""},
      {Stored(kFinished, "已完结：", "第24集"),
       Result("剧", kFinished, "已完结：", "第24集"), ""},
      {Stored(kNoCard, "更新至：", ""), Result("剧", kNoCard), ""},
      {Stored(kAiring, "更新至：", "第11集"), Result("剧", kFailed), ""},
      {Stored(std::nullopt, "", ""), Result("剧", kFailed), ""},
      {Stored(kAiring, "更新至：", "第11集"), Result("剧", kNoCard),
       "更新至：第11集 → " + notFound},
      {Stored(kNoCard, "更新至：", ""),
       Result("剧", kAiring, "更新至：", "第1集"),
       notFound + " → 更新至：第1集"},
      {Stored(kFinished, "已完结：", "第12集"),
       Result("剧", kAiring, "更新至：", "第12集"),
       "已完结：第12集 → 更新至：第12集"},
  };
  for (const Case& c : cases) {
    // The trace shows the stored and found status and episode, so a failing case can be told
    // apart.
    SCOPED_TRACE(c.stored.status + c.stored.episode + " / " + c.result.status +
                 c.result.episode);
    EXPECT_EQ(DescribeChange(c.stored, c.result), c.change);
  }
}

TEST(RecordResultTest, ChangeUpdatesEntryAndNoChangeOnlyTheCheckTime) {
  WatchList list;
  list.Add("剧");
  WatchEntry& entry = list.entries[0];
  SetChecked(entry, kAiring, "更新至：", "第11集", Utc("2026-12-01T00:00:00Z"),
             Utc("2026-11-01T00:00:00Z"));

  // The check time is stored to the second with fractions dropped: 00:00:00.900 is kept as
  // 00:00:00, not rounded up. An unchanged result leaves lastChanged as it was.
  EXPECT_EQ(RecordResult(list, Result("剧", kAiring, "更新至：", "第11集"),
                         Utc("2026-12-02T00:00:00.900Z")),
            "");
  EXPECT_EQ(entry.lastChecked, Utc("2026-12-02T00:00:00Z"));
  EXPECT_EQ(entry.lastChanged, Utc("2026-11-01T00:00:00Z"));

  // A change sets outcome, status and episode, and lastChanged becomes the check time itself.
  EXPECT_EQ(RecordResult(list, Result("剧", kFinished, "已完结：", "第12集"),
                         Utc("2026-12-03T00:00:00Z")),
            "已完结");
  EXPECT_EQ(entry.outcome, kFinished);
  EXPECT_EQ(entry.status, "已完结：");
  EXPECT_EQ(entry.episode, "第12集");
  EXPECT_EQ(entry.lastChecked, Utc("2026-12-03T00:00:00Z"));
  EXPECT_EQ(entry.lastChanged, Utc("2026-12-03T00:00:00Z"));
}

TEST(RecordResultTest, FailedCheckOrMissingEntryChangesNothing) {
  WatchList list;
  list.Add("剧");
  SetChecked(list.entries[0], kAiring, "更新至：", "第11集",
             Utc("2026-12-01T00:00:00Z"));
  // The whole list serialized before both calls, to prove neither changes anything at all.
  const QByteArray before = SerializeWatchList(list);

  // A failed check does not even move lastChecked.
  EXPECT_EQ(RecordResult(list, Result("剧", kFailed, "更新至：", ""),
                         Utc("2026-12-02T00:00:00Z")),
            "");
  // Recording a title not in the list neither fails nor adds it.
  EXPECT_EQ(RecordResult(list, Result("removed", kAiring, "更新至：", "第1集"),
                         Utc("2026-12-02T00:00:00Z")),
            "");
  EXPECT_EQ(SerializeWatchList(list), before);
  EXPECT_EQ(list.Find("removed"), nullptr);
}

TEST(WatchListEditTest, FindAddRemove) {
  WatchList list;
  EXPECT_TRUE(list.Add("a"));
  EXPECT_TRUE(list.Add("b"));
  EXPECT_FALSE(list.Add("a"));
  ASSERT_NE(list.Find("b"), nullptr);
  EXPECT_EQ(list.Find("b")->title, "b");
  // Find compares titles exactly, so "B" does not find "b".
  EXPECT_EQ(list.Find("B"), nullptr);
  EXPECT_TRUE(list.Remove("a"));
  // Removing a title that is not listed returns false.
  EXPECT_FALSE(list.Remove("a"));
  EXPECT_EQ(Titles(list), std::vector<std::string>{"b"});
}

// Only an entry with both a next episode and its air date gets "episode date", joined by one
// space; with either one missing the text is empty.
TEST(ListedNextEpisodeTest, OnlyWhenEpisodeAndDateAreKnown) {
  const struct {
    std::optional<std::string> episode;
    std::optional<std::string> date;
    std::string listed;
  } cases[] = {{"第13集", "2026-12-20", "第13集 2026-12-20"},
               {"第13集", std::nullopt, ""},
               {std::nullopt, "2026-12-20", ""},
               {std::nullopt, std::nullopt, ""}};
  for (const auto& c : cases) {
    WatchEntry entry;
    entry.nextEpisode = c.episode;
    entry.nextAirDate = c.date;
    EXPECT_EQ(ListedNextEpisode(entry), c.listed)
        << c.episode.value_or("-") << " " << c.date.value_or("-");
  }
}

// Only the titles chosen are checked, in the list's order, each with its
// pinned subject; one no longer listed is passed over, and the others'
// entries are left as they were.
TEST_F(WatchListTest, ARunOverChosenTitlesChecksOnlyThose) {
  const WatchListFile file(ListPath());
  ASSERT_FALSE(file.Update([](WatchList& list) {
    for (const char* title : {"甲", "乙", "丙", "丁"}) list.Add(title);
    // Only "丙" has a pinned subject, which the check must be given.
    list.Find("丙")->subjectId = 975;
    return true;
  }));
  std::vector<std::pair<std::string, std::optional<long long>>> asked;
  std::vector<std::string> done;
  WatchRunHooks hooks;
  hooks.check = [&asked](const std::string& title,
                         std::optional<long long> subjectId) {
    asked.emplace_back(title, subjectId);
    return Result(title, kAiring, "更新至：", "第2集");
  };
  hooks.done = [&done](const WatchRunItem& item) {
    done.push_back(item.result.title + " " + item.change);
  };
  // The chosen titles come in a different order from the list, and "戊" is not listed at all.
  EXPECT_FALSE(RunWatchTitles(file, {"丙", "甲", "戊"}, hooks));
  using Asked = std::vector<std::pair<std::string, std::optional<long long>>>;
  // Checks follow the list's order, not the order the titles were chosen in; "甲" has no pinned
  // subject, and "丙" gets 975.
  EXPECT_EQ(asked, (Asked{{"甲", std::nullopt}, {"丙", 975}}));
  // The done hook is called once for each title checked, with its change text.
  EXPECT_EQ(done, (std::vector<std::string>{"甲 首次检测", "丙 首次检测"}));
  const WatchList list = ReadOk(file);
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"甲", "乙", "丙", "丁"}));
  // Only the chosen entries gained an outcome and a check time; the others are left as they were.
  for (const WatchEntry& entry : list.entries) {
    const bool chosen = entry.title == "甲" || entry.title == "丙";
    EXPECT_EQ(entry.outcome.has_value(), chosen) << entry.title;
    EXPECT_EQ(entry.lastChecked.has_value(), chosen) << entry.title;
  }
}

}  // namespace
}  // namespace tvcheck
