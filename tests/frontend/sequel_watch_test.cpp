// When a run asks for a finished series' relations, what it remembers, what
// a run reports of a sequel not told yet, and following a sequel: decided on
// entries, run over real files, asked of the loopback stand-in.
#include "frontend/sequel_watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <variant>
#include <vector>

#include "frontend/sequel_news.h"
#include "frontend/watch_list_file.h"
#include "frontend/watch_run.h"
#include "tests/support/bangumi_stand_in.h"

namespace tvcheck {
namespace {

using ::testing::ElementsAre;

// Fixed day from which the weekly cases count their offsets.
const QDate kToday(2026, 12, 13);

// Builds the subject URL from the id, the same form the file reader rebuilds.
SubjectInfo Info(long long id, std::string name, std::string nameCn) {
  return {id, std::move(name), std::move(nameCn),
          "https://bgm.tv/subject/" + std::to_string(id)};
}

// What a check found: the kind, from Bangumi's subject when subject is set.
TitleResult Answer(CheckOutcomeKind kind, std::optional<long long> subject,
                   Source source = Source::kBangumi) {
  // The title always matches Entry's. A subject, named S1, is attached only when an id is given.
  TitleResult result;
  result.title = "甲";
  result.kind = kind;
  result.details.source = source;
  if (subject) result.details.subject = Info(*subject, "S1", "第一季");
  return result;
}

// Pinned to 8 by default, the same subject as Answer's usual id.
WatchEntry Entry(std::optional<SequelRecord> relations,
                 std::optional<long long> pin = 8) {
  WatchEntry entry;
  entry.title = "甲";
  entry.subjectId = pin;
  entry.relations = std::move(relations);
  return entry;
}

// RelationsDue returns the subject to ask about, or nothing. Only a finished answer from Bangumi
// with a subject qualifies. A known sequel of the same subject stops asking. An empty lookup waits
// seven days, but an unknown or future date asks again at once. A changed subject is asked about
// under the new id.
TEST(RelationsDueTest, OnlyForAFinishedBangumiAnswerAndAtMostWeekly) {
  using K = CheckOutcomeKind;
  const SubjectInfo sequel = Info(9, "S2", "第二季");
  // A record for subject 8 that found no sequel on the given day.
  const auto asked = [](QDate day) {
    return SequelRecord{.subjectId = 8, .asked = day};
  };
  const struct {
    const char* what;
    WatchEntry before;
    TitleResult result;
    std::optional<long long> due;
  } kCases[] = {
      {"never asked", Entry(std::nullopt), Answer(K::kFinished, 8), 8},
      {"first answer, not pinned yet", Entry(std::nullopt, std::nullopt),
       Answer(K::kFinished, 8), 8},
      {"airing", Entry(std::nullopt), Answer(K::kAiring, 8), std::nullopt},
      {"unknown", Entry(std::nullopt), Answer(K::kNoCard, std::nullopt),
       std::nullopt},
      {"failed", Entry(std::nullopt), Answer(K::kFailed, 8), std::nullopt},
      {"finished by the search", Entry(std::nullopt),
       Answer(K::kFinished, std::nullopt, Source::kSearch), std::nullopt},
      {"sequel known", Entry(SequelRecord{.subjectId = 8, .sequel = sequel}),
       Answer(K::kFinished, 8), std::nullopt},
      {"none found today", Entry(asked(kToday)), Answer(K::kFinished, 8),
       std::nullopt},
      {"none found six days ago", Entry(asked(kToday.addDays(-6))),
       Answer(K::kFinished, 8), std::nullopt},
      {"none found a week ago", Entry(asked(kToday.addDays(-7))),
       Answer(K::kFinished, 8), 8},
      {"none found a year ago", Entry(asked(kToday.addYears(-1))),
       Answer(K::kFinished, 8), 8},
      {"asked on a day still to come", Entry(asked(kToday.addDays(1))),
       Answer(K::kFinished, 8), 8},
      {"asked, date unknown", Entry(SequelRecord{.subjectId = 8}),
       Answer(K::kFinished, 8), 8},
      // The answer moved the pin (a merged subject): the relations of the
      // subject let go say nothing of the new one.
      {"another subject's sequel",
       Entry(SequelRecord{.subjectId = 8, .sequel = sequel}),
       Answer(K::kFinished, 12), 12},
  };
  // Each case is independent, decided only by entry, answer and day.
  for (const auto& [what, before, result, due] : kCases) {
    EXPECT_EQ(RelationsDue(before, result, kToday), due) << what;
  }
}

// RememberRelations always stores the asked date. It takes a sequel only when none is known yet.
// It ignores an answer for a subject the entry is no longer pinned to, and it replaces outright a
// record kept for an earlier pin.
TEST(RememberRelationsTest, TheDateAlwaysTheSequelOnce) {
  const SubjectInfo s2 = Info(9, "S2", "第二季");
  const SubjectInfo other = Info(10, "S2'", "");

  WatchEntry entry = Entry(std::nullopt);
  RememberRelations(entry, {8, kToday, std::nullopt});
  EXPECT_EQ(entry.relations, (SequelRecord{.subjectId = 8, .asked = kToday}));
  // Without a sequel in the record, SequelOf gives a null pointer.
  EXPECT_EQ(SequelOf(entry), nullptr);

  RememberRelations(entry, {8, kToday.addDays(7), s2});
  EXPECT_EQ(
      entry.relations,
      (SequelRecord{.subjectId = 8, .asked = kToday.addDays(7), .sequel = s2}));
  ASSERT_NE(SequelOf(entry), nullptr);
  EXPECT_EQ(*SequelOf(entry), s2);

  // One known already, and told, stays so.
  entry.relations->notified = true;
  // A told sequel keeps its place and its notified flag when a later answer names another.
  RememberRelations(entry, {8, kToday.addDays(14), other});
  EXPECT_EQ(entry.relations->sequel, s2);
  EXPECT_TRUE(entry.relations->notified);

  // The pin changed meanwhile: the answer is not this entry's.
  WatchEntry moved = Entry(std::nullopt, 12);
  // The answer is for 8 but the entry is pinned to 12, so nothing is stored.
  RememberRelations(moved, {8, kToday, s2});
  EXPECT_FALSE(moved.relations.has_value());

  // A record of the subject pinned before gives way.
  WatchEntry repinned =
      Entry(SequelRecord{.subjectId = 3, .sequel = other, .notified = true}, 8);
  // The record is of subject 3 while the pin is 8, so it counts as no sequel.
  EXPECT_EQ(SequelOf(repinned), nullptr);
  RememberRelations(repinned, {8, kToday, s2});
  // The new record starts afresh: notified is not carried over from the old one.
  EXPECT_EQ(repinned.relations,
            (SequelRecord{.subjectId = 8, .asked = kToday, .sequel = s2}));
}

// The sequel is named by name_cn when it is set, otherwise by name. A tab or newline becomes a
// space and the escape character is dropped, so "Season\t2\x1b[31m" shows as "Season 2 [31m".
TEST(SequelTextTest, NamedByItsChineseNameElseItsName) {
  WatchEntry entry =
      Entry(SequelRecord{.subjectId = 8, .sequel = Info(9, "S2", "第二季")});
  EXPECT_EQ(SequelText(entry), "续集：《第二季》 https://bgm.tv/subject/9");
  EXPECT_EQ(SequelNews("甲", *SequelOf(entry)), "《甲》有续集：《第二季》");
  entry.relations->sequel = Info(9, "Season\t2\x1b[31m", "");
  EXPECT_EQ(SequelText(entry),
            "续集：《Season 2 [31m》 https://bgm.tv/subject/9");
  EXPECT_EQ(SequelNews("甲\n乙", *SequelOf(entry)),
            "《甲 乙》有续集：《Season 2 [31m》");
  // Once the pin differs from the record's subject, the sequel text is empty.
  entry.subjectId = 12;
  EXPECT_EQ(SequelText(entry), "");
  EXPECT_EQ(SequelText(Entry(SequelRecord{.subjectId = 8})), "");
}

// Each test gets a real watch list file in a fresh temporary folder, holding one entry pinned to
// subject 8. An empty result from Update or RunWatchList means success.
class SequelFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_FALSE(file_.Update([](WatchList& list) {
      list.Add("甲");
      list.Find("甲")->subjectId = 8;
      return true;
    }));
  }

  WatchList Read() const {
    auto read = file_.Read();
    EXPECT_TRUE(std::holds_alternative<WatchList>(read));
    return std::get<WatchList>(std::move(read));
  }

  QTemporaryDir dir_;
  // Declared after dir_, so dir_ is already built when its path is used here.
  WatchListFile file_{dir_.filePath("watchlist.json")};
};

// The follow-up is recorded with the result, under the lock; a pin changed
// while the check ran leaves the entry as it is; a sequel not told yet is
// reported by every run until it is marked told.
TEST_F(SequelFileTest, ARunRecordsTheFollowUpAndReportsTheUntoldSequel) {
  const SubjectInfo s2 = Info(9, "S2", "第二季");
  std::vector<std::string> followed;
  std::vector<std::optional<SubjectInfo>> untold;
  bool repin = false;
  WatchRunHooks hooks;
  // With repin set, the file's pin is moved to 500 during the check, while the answer is still for
  // the pin the check was given.
  hooks.check = [&](const std::string&, std::optional<long long> pin) {
    if (repin) {
      EXPECT_FALSE(file_.Update([](WatchList& list) {
        list.Find("甲")->subjectId = 500;
        return true;
      }));
    }
    return Answer(CheckOutcomeKind::kFinished, pin);
  };
  // The returned closure records subject 8's sequel on the entry. A pin changed meanwhile makes it
  // store nothing.
  hooks.followUp = [&](const WatchEntry& before,
                       const TitleResult&) -> EntryFollowUp {
    followed.push_back(before.title);
    return [&s2](WatchEntry& entry) {
      RememberRelations(entry, {8, kToday, s2});
    };
  };
  // untoldSequel is the sequel a run reports as known but not yet marked told.
  hooks.done = [&untold](const WatchRunItem& item) {
    untold.push_back(item.untoldSequel);
  };
  EXPECT_FALSE(RunWatchList(file_, hooks));
  EXPECT_THAT(followed, ElementsAre("甲"));
  EXPECT_THAT(untold, ElementsAre(s2));
  ASSERT_NE(SequelOf(Read().entries[0]), nullptr);

  // Still untold: a run without notifications uses nothing up.
  EXPECT_FALSE(RunWatchList(file_, hooks));
  EXPECT_THAT(untold, ElementsAre(s2, s2));
  // Id 10 is not the known sequel 9, so notified stays false.
  EXPECT_FALSE(MarkSequelTold(file_, "甲", 10));  // not that sequel
  EXPECT_FALSE(Read().entries[0].relations->notified);
  EXPECT_FALSE(MarkSequelTold(file_, "甲", 9));
  EXPECT_TRUE(Read().entries[0].relations->notified);
  EXPECT_FALSE(RunWatchList(file_, hooks));
  // Once it is marked told, a run no longer reports it.
  EXPECT_EQ(untold.back(), std::nullopt);

  // Clearing relations makes the next run due to ask again, this time with the pin moved during
  // the check.
  ASSERT_FALSE(file_.Update([](WatchList& list) {
    list.Find("甲")->relations.reset();
    return true;
  }));
  repin = true;
  EXPECT_FALSE(RunWatchList(file_, hooks));
  const WatchEntry after = Read().entries[0];
  EXPECT_EQ(after.subjectId, 500);
  EXPECT_FALSE(after.relations.has_value());
}

// today is passed as text. A value that is no date keeps the follow-up from asking at all.
bangumi::Settings For(const testing::BangumiStandIn& standIn,
                      std::string today = "2026-12-13") {
  return {.base = standIn.Base(),
          .userAgent = "tvcheck/test",
          .today = std::move(today)};
}

SourcePlan PlanFor(const testing::BangumiStandIn& standIn) {
  SourcePlan plan;
  plan.bangumi = For(standIn);
  return plan;
}

// Subject 8 lists 7 as its 前传 and 9 as its 续集, and the follow-up takes 9. Subject 20 shares a
// Chinese name with subject 8 and is used only for the title clash below.
std::vector<testing::StandInSubject> Seasons() {
  return {{.id = 8,
           .name = "S1",
           .nameCn = "第一季",
           .relations = {{7, "前传"}, {9, "续集"}}},
          {.id = 7, .name = "S0", .nameCn = "序章"},
          {.id = 9, .type = 6, .name = "S2", .nameCn = ""},
          {.id = 20, .type = 1, .name = "Book", .nameCn = "第一季"}};
}

TEST(SequelFollowUpTest, AsksOnlyWhenDueAndRemembersWhatItFound) {
  testing::BangumiStandIn standIn(Seasons());
  const auto followUp = SequelFollowUp(For(standIn));
  EXPECT_EQ(followUp(Entry(std::nullopt), Answer(CheckOutcomeKind::kAiring, 8)),
            nullptr);
  EXPECT_EQ(standIn.RequestCount(), 0);

  const EntryFollowUp found =
      followUp(Entry(std::nullopt), Answer(CheckOutcomeKind::kFinished, 8));
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(standIn.Requests().size(), 1u);
  EXPECT_EQ(standIn.Requests()[0].target, "/v0/subjects/8/subjects");
  WatchEntry entry = Entry(std::nullopt);
  found(entry);
  EXPECT_EQ(entry.relations,
            (SequelRecord{
                .subjectId = 8, .asked = kToday, .sequel = Info(9, "S2", "")}));

  // A failure remembers nothing; a day that is no date asks nothing.
  standIn.SetQuirks({.relationsStatus = 500});
  EXPECT_EQ(
      followUp(Entry(std::nullopt), Answer(CheckOutcomeKind::kFinished, 8)),
      nullptr);
  EXPECT_EQ(standIn.RequestCount(), 2);
  EXPECT_EQ(SequelFollowUp(For(standIn, "someday"))(
                Entry(std::nullopt), Answer(CheckOutcomeKind::kFinished, 8)),
            nullptr);
  EXPECT_EQ(standIn.RequestCount(), 2);
}

// FollowSequel needs a known sequel and makes no request without one. If the sequel's name_cn is
// already another entry's title, that entry is left alone. Otherwise it fetches the sequel's
// subject and adds a new entry at the end, named by name_cn or else name and pinned to the
// sequel's id.
TEST_F(SequelFileTest, FollowingASequelPinsItsOwnEntry) {
  testing::BangumiStandIn standIn(Seasons());
  // No sequel known yet.
  PinOutcome outcome = FollowSequel(file_, "甲", PlanFor(standIn));
  EXPECT_EQ(outcome.kind, PinOutcome::Kind::kNotListed);
  EXPECT_EQ(outcome.message, "没有已知的续集：甲");
  EXPECT_EQ(standIn.RequestCount(), 0);

  ASSERT_FALSE(file_.Update([](WatchList& list) {
    list.Find("甲")->relations =
        SequelRecord{.subjectId = 8, .sequel = Info(20, "Book", "第一季续")};
    list.Add("第一季续");
    list.Find("第一季续")->subjectId = 7;
    return true;
  }));
  // Its title is another subject's entry, which stays as it is.
  outcome = FollowSequel(file_, "甲", PlanFor(standIn));
  EXPECT_EQ(outcome.kind, PinOutcome::Kind::kTitleTaken);
  EXPECT_EQ(Read().entries[1].subjectId, 7);

  ASSERT_FALSE(file_.Update([](WatchList& list) {
    list.Find("甲")->relations->sequel = Info(9, "S2", "");
    return true;
  }));
  outcome = FollowSequel(file_, "甲", PlanFor(standIn));
  EXPECT_EQ(outcome.kind, PinOutcome::Kind::kPinned) << outcome.message;
  EXPECT_EQ(outcome.message,
            "已加入追剧列表：S2\n已关联 Bangumi 条目：S2 → 《S2》 "
            "https://bgm.tv/subject/9");
  const WatchList list = Read();
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[2].title, "S2");
  EXPECT_EQ(list.entries[2].subjectId, 9);
  EXPECT_EQ(standIn.Requests().back().target, "/v0/subjects/9");
}

}  // namespace
}  // namespace tvcheck
