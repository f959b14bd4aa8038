// What watch seen leaves waiting for the user's Bangumi collection, on a
// real file: only an entry pinned to a subject, only while logged in, and a
// lowered episode takes back what was waiting, since Bangumi is left alone.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>
#include <string>
#include <variant>

#include "frontend/watch_list_file.h"
#include "frontend/watch_progress.h"

namespace tvcheck {
namespace {

struct SeenCase {
  std::string name;
  bool pinned;
  std::optional<long long> seenBefore;
  std::optional<long long> pendingBefore;
  long long episode;
  bool syncing;
  // What follows: the entry's pending write, and what the outcome says.
  std::optional<long long> pendingAfter;
  bool lowered;
  bool pending;
};

class RecordSeenTest : public ::testing::TestWithParam<SeenCase> {};

TEST_P(RecordSeenTest, LeavesWhatWaitsForBangumi) {
  const SeenCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const WatchListFile file(dir.path() + QStringLiteral("/watchlist.json"));
  ASSERT_FALSE(file.Update([&c](WatchList& list) {
    list.Add("甲");
    WatchEntry& entry = *list.Find("甲");
    if (c.pinned) entry.subjectId = 8;
    entry.seen = c.seenBefore;
    entry.syncPending = c.pendingBefore;
    return true;
  }));
  const SeenOutcome outcome = RecordSeen(file, "甲", c.episode, c.syncing);
  ASSERT_EQ(outcome.kind, SeenOutcome::Kind::kRecorded) << outcome.message;
  EXPECT_EQ(outcome.seen, c.episode);
  EXPECT_EQ(outcome.lowered, c.lowered);
  EXPECT_EQ(outcome.pending, c.pending);
  EXPECT_EQ(outcome.subjectId.has_value(), c.pinned);
  auto read = file.Read();
  ASSERT_TRUE(std::holds_alternative<WatchList>(read));
  const WatchEntry& stored = std::get<WatchList>(read).entries.at(0);
  EXPECT_EQ(stored.seen, c.episode);
  EXPECT_EQ(stored.syncPending, c.pendingAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSeenTest,
    ::testing::Values(
        SeenCase{"Forward", true, 3, std::nullopt, 5, true, 5, false, true},
        SeenCase{"FirstTime", true, std::nullopt, std::nullopt, 2, true, 2,
                 false, true},
        SeenCase{"SameAgain", true, 5, std::nullopt, 5, true, 5, false, true},
        SeenCase{"NewerTakesThePlaceOfWaiting", true, 5, 5, 7, true, 7, false,
                 true},
        SeenCase{"LoweredTakesBackWhatWaited", true, 9, 9, 4, true,
                 std::nullopt, true, false},
        SeenCase{"LoggedOutLeavesNothing", true, 3, std::nullopt, 5, false,
                 std::nullopt, false, false},
        SeenCase{"LoggedOutKeepsWhatWaited", true, 3, 3, 5, false, 3, false,
                 false},
        SeenCase{"NotPinned", false, 3, std::nullopt, 5, true, std::nullopt,
                 false, false}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace tvcheck
