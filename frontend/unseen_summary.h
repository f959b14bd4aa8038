// What waits for the user across the whole watch list, said at a glance: the
// total of episodes out and not watched, and the series they belong to.
#ifndef TVCHECK_FRONTEND_UNSEEN_SUMMARY_H_
#define TVCHECK_FRONTEND_UNSEEN_SUMMARY_H_

#include <string>
#include <utility>
#include <vector>

#include "frontend/watch_list.h"

namespace tvcheck {

struct UnseenSummary {
  long long total = 0;
  // Each series with episodes waiting, in the list's order, with how many.
  std::vector<std::pair<std::string, long long>> series;
};

// Counts what Unseen (watch_progress.h) says of each entry.
UnseenSummary SummarizeUnseen(const WatchList& list);

// "未看 N 集", then the first five series with theirs, one a line
// ("海贼王：2 集"), and "还有 N 部" for the others; "没有未看的集" when
// nothing waits.
std::string UnseenTooltip(const UnseenSummary& summary);

// The total as a badge shows it: "7", and "99+" above 99.
std::string BadgeText(long long total);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_UNSEEN_SUMMARY_H_
