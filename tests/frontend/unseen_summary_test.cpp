// What the tray says of the list at a glance: the total that waits, the
// first five series by the list's order, and the badge's text.
#include "frontend/unseen_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tvcheck {
namespace {

// An entry whose last answer said 更新至：第N集.
WatchEntry Entry(std::string title, int latest, std::optional<long long> seen) {
  // An airing entry whose latest known episode is latest, with seen as given.
  WatchEntry entry;
  entry.title = std::move(title);
  entry.outcome = CheckOutcomeKind::kAiring;
  entry.status = "更新至：";
  entry.episode = "第" + std::to_string(latest) + "集";
  entry.latestEpisode = latest;
  entry.seen = seen;
  return entry;
}

// Waiting counts latest minus seen, only when both are known and latest is higher: 12−10=2 and
// 7−0=7, so the total is 9. Entries that are ahead, up to date, unknown or never checked add
// nothing. The series list keeps only entries with episodes waiting, in list order.
TEST(UnseenSummaryTest, CountsOnlyWhatIsKnownToWait) {
  WatchList list;
  list.entries.push_back(Entry("甲", 12, 10));            // 2
  list.entries.push_back(Entry("乙", 12, 12));            // up to date
  list.entries.push_back(Entry("丙", 12, std::nullopt));  // unknown
  list.entries.push_back(Entry("丁", 3, 5));              // ahead: none
  list.entries.push_back(Entry("戊", 7, 0));              // 7
  WatchEntry never;
  never.title = "己";
  never.seen = 1;
  list.entries.push_back(never);  // never checked
  const UnseenSummary summary = SummarizeUnseen(list);
  EXPECT_EQ(summary.total, 9);
  ASSERT_EQ(summary.series.size(), 2u);
  EXPECT_EQ(summary.series[0], (std::pair<std::string, long long>("甲", 2)));
  EXPECT_EQ(summary.series[1], (std::pair<std::string, long long>("戊", 7)));
  EXPECT_EQ(UnseenTooltip(summary), "未看 9 集\n甲：2 集\n戊：7 集");
}

// Seven series wait one episode each. The first five are named and a last line counts the other 2.
// With exactly five there is no such line.
TEST(UnseenSummaryTest, TheTooltipNamesTheFirstFiveInTheListsOrder) {
  WatchList list;
  for (const char* title : {"一", "二", "三", "四", "五", "六", "七"}) {
    list.entries.push_back(Entry(title, 2, 1));
  }
  EXPECT_EQ(UnseenTooltip(SummarizeUnseen(list)),
            "未看 7 集\n一：1 集\n二：1 集\n三：1 集\n四：1 集\n五：1 集\n"
            "还有 2 部");
  list.entries.resize(5);
  EXPECT_EQ(UnseenTooltip(SummarizeUnseen(list)),
            "未看 5 集\n一：1 集\n二：1 集\n三：1 集\n四：1 集\n五：1 集");
}

// An empty list and a list where nothing waits give the same text.
TEST(UnseenSummaryTest, NothingWaits) {
  EXPECT_EQ(UnseenTooltip(SummarizeUnseen(WatchList{})), "没有未看的集");
  WatchList upToDate;
  upToDate.entries.push_back(Entry("甲", 12, 12));
  EXPECT_EQ(UnseenTooltip(SummarizeUnseen(upToDate)), "没有未看的集");
}

// The total is shown as decimal up to 99. Anything above is capped at "99+".
TEST(UnseenSummaryTest, TheBadgeStopsAtNinetyNine) {
  const std::pair<long long, const char*> cases[] = {
      {1, "1"}, {9, "9"}, {10, "10"}, {99, "99"}, {100, "99+"}, {12345, "99+"}};
  for (const auto& [total, text] : cases) {
    EXPECT_EQ(BadgeText(total), text) << total;
  }
}

}  // namespace
}  // namespace tvcheck
