// The episode arithmetic: which main episodes have aired by today, when a
// subject counts as finished, which number is shown and which episode is
// next, whatever order the list comes in.
#include "bangumi/episode_summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tvcheck::bangumi {
namespace {

constexpr char kToday[] = "2024-04-15";

// A main episode numbered n (its sort) airing on date.
Episode Main(double n, std::string date) {
  return {.type = kMainEpisode, .sort = n, .airdate = std::move(date)};
}

// An episode of another type: a special, an opening and so on.
Episode Other(int type, double sort, std::string date) {
  return {.type = type, .sort = sort, .airdate = std::move(date)};
}

struct SummaryCase {
  const char* name;
  int eps;
  std::vector<Episode> episodes;
  AiringState state;
  std::string text;
  std::optional<std::string> nextEpisode;
  std::optional<std::string> nextAirDate;
};

class SummaryTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, Summarizes) {
  const SummaryCase& c = GetParam();
  Subject subject;
  subject.eps = c.eps;
  const EpisodeSummary summary = SummarizeEpisodes(subject, c.episodes, kToday);
  EXPECT_EQ(summary.state, c.state);
  EXPECT_EQ(summary.episodeText, c.text);
  EXPECT_EQ(summary.nextEpisode, c.nextEpisode);
  EXPECT_EQ(summary.nextAirDate, c.nextAirDate);
}

const auto kAiring = AiringState::kAiring;
const auto kFinished = AiringState::kFinished;
const auto kNotStarted = AiringState::kNotStarted;

SummaryCase Case(const char* name, int eps, std::vector<Episode> episodes,
                 AiringState state, std::string text,
                 std::optional<std::string> nextEpisode = std::nullopt,
                 std::optional<std::string> nextAirDate = std::nullopt) {
  return {name,
          eps,
          std::move(episodes),
          state,
          std::move(text),
          std::move(nextEpisode),
          std::move(nextAirDate)};
}

// Three weekly main episodes, all aired long before today.
const std::vector<Episode> kThreeAired = {
    Main(1, "2024-01-01"), Main(2, "2024-01-08"), Main(3, "2024-01-15")};

INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryTest,
    testing::Values(
        Case("Airing", 4,
             {Main(1, "2024-04-01"), Main(2, "2024-04-08"),
              Main(3, "2024-04-22"), Main(4, "2024-04-29")},
             kAiring, "第2集", "第3集", "2024-04-22"),
        Case("AiredToday", 4,
             {Main(1, "2024-04-08"), Main(2, kToday), Main(3, "2024-04-22")},
             kAiring, "第2集", "第3集", "2024-04-22"),
        Case("Finished", 3, kThreeAired, kFinished, "全3集"),
        Case("MoreListedThanPlanned", 2, kThreeAired, kFinished, "全3集"),
        // The wiki announces four: the list is not complete yet.
        Case("AllListedAiredButFewerThanAnnounced", 4, kThreeAired, kAiring,
             "第3集"),
        // Without a planned count the list may be all the wiki knows yet.
        Case("EpsZeroNeverFinished", 0, kThreeAired, kAiring, "第3集"),
        Case("NotStarted", 2, {Main(1, "2024-05-01"), Main(2, "2024-05-08")},
             kNotStarted, "未开播", "第1集", "2024-05-01"),
        Case("NotStartedWithoutDates", 2, {Main(1, ""), Main(2, "")},
             kNotStarted, "未开播"),
        Case("NoEpisodes", 12, {}, kNotStarted, "未开播"),
        // Neither a malformed nor an impossible date has aired, and neither
        // is next.
        Case("MalformedAirdate", 3,
             {Main(1, "2024-01-01"), Main(2, "2024-1-08"),
              Main(3, "2024-02-30")},
             kAiring, "第1集"),
        Case("EmptyAirdateAmongAired", 3,
             {Main(1, "2024-01-01"), Main(2, ""), Main(3, "2024-01-15")},
             kAiring, "第3集"),
        Case("UnorderedList", 5,
             {Main(3, "2024-04-14"), Main(5, "2024-04-28"),
              Main(1, "2024-03-31"), Main(4, "2024-04-21"),
              Main(2, "2024-04-07")},
             kAiring, "第3集", "第4集", "2024-04-21"),
        // A second half goes on counting where the first stopped.
        Case("SecondHalfKeepsCounting", 12,
             {Main(13, "2024-04-01"), Main(14, "2024-04-08"),
              Main(15, "2024-04-22")},
             kAiring, "第14集", "第15集", "2024-04-22"),
        // Gaps in the numbering stay: three episodes numbered 16, 19, 20.
        Case("GapsKept", 3,
             {Main(16, "2024-03-01"), Main(19, "2024-04-01"),
              Main(20, "2024-05-01")},
             kAiring, "第19集", "第20集", "2024-05-01"),
        // The latest is the greatest number, not the latest date.
        Case("GreatestNumberIsLatest", 0,
             {Main(30, "2024-04-01"), Main(26, "2024-04-08")}, kAiring,
             "第30集"),
        Case("WholeNumberWithoutFraction", 0, {Main(12.0, "2024-04-01")},
             kAiring, "第12集"),
        Case("HalfEpisodeKept", 0,
             {Main(12, "2024-04-01"), Main(12.5, "2024-04-08"),
              Main(13, "2024-04-22")},
             kAiring, "第12.5集", "第13集", "2024-04-22"),
        // Specials, openings and the like count for nothing.
        Case("OnlyMainEpisodesCount", 2,
             {Main(1, "2024-01-01"), Other(1, 9, "2024-03-01"),
              Main(2, "2024-01-08"), Other(2, 1, "2024-06-01")},
             kFinished, "全2集"),
        Case("NextByDateThenNumber", 9,
             {Main(1, "2024-04-01"), Main(7, "2024-04-22"),
              Main(6, "2024-04-20"), Main(5, "2024-04-20")},
             kAiring, "第1集", "第5集", "2024-04-20")),
    [](const auto& row) { return std::string(row.param.name); });

TEST(IsDateTest, AcceptsOnlyRealDatesInTheirFormat) {
  for (const char* date :
       {"2024-04-15", "2024-02-29", "2000-02-29", "0001-01-01", "9999-12-31"}) {
    EXPECT_TRUE(IsDate(date)) << date;
  }
  for (const char* text :
       {"", "2024-4-15", "2024-04-1", "2023-02-29", "1900-02-29", "2024-13-01",
        "2024-00-10", "2024-04-31", "2024-04-00", "2024/04/15", "2024-04-15 ",
        "2024-04-15T00", "２０２４-04-15", "abcd-ef-gh", "+024-04-15"}) {
    EXPECT_FALSE(IsDate(text)) << text;
  }
}

TEST(EpisodeNumberTest, WritesTheShortestForm) {
  EXPECT_EQ(EpisodeNumber(12), "12");
  EXPECT_EQ(EpisodeNumber(12.0), "12");
  EXPECT_EQ(EpisodeNumber(12.5), "12.5");
  EXPECT_EQ(EpisodeNumber(0.1), "0.1");
  EXPECT_EQ(EpisodeNumber(1089), "1089");
  EXPECT_EQ(EpisodeNumber(0), "0");
}

TEST(ChinaDateTest, DayChangesAtSixteenHundredUtc) {
  using namespace std::chrono;
  const auto at = [](year_month_day day, hours h, minutes m = minutes(0)) {
    return system_clock::time_point(sys_days(day) + h + m);
  };
  EXPECT_EQ(ChinaDate(at(2024y / April / 14, 15h, 59min)), "2024-04-14");
  EXPECT_EQ(ChinaDate(at(2024y / April / 14, 16h)), "2024-04-15");
  EXPECT_EQ(ChinaDate(at(2024y / April / 15, 0h)), "2024-04-15");
  EXPECT_EQ(ChinaDate(at(2023y / December / 31, 16h)), "2024-01-01");
  EXPECT_EQ(ChinaDate(at(2024y / February / 28, 20h)), "2024-02-29");
  EXPECT_EQ(ChinaDate(at(1970y / January / 1, 0h)), "1970-01-01");
}

}  // namespace
}  // namespace tvcheck::bangumi
