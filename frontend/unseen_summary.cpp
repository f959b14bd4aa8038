// What waits for the user across the whole watch list.
#include "frontend/unseen_summary.h"

#include <optional>

#include "frontend/watch_progress.h"

namespace tvcheck {
namespace {

// kSeriesNamed caps how many series the tooltip names, and kBadgeMost caps the number the badge
// shows.
constexpr std::size_t kSeriesNamed = 5;
constexpr long long kBadgeMost = 99;

}  // namespace

UnseenSummary SummarizeUnseen(const WatchList& list) {
  UnseenSummary summary;
  for (const WatchEntry& entry : list.entries) {
    const std::optional<long long> unseen = Unseen(entry);
    // value_or(0) skips entries with no count as well as those at zero or below.
    if (unseen.value_or(0) <= 0) continue;
    summary.total += *unseen;
    summary.series.emplace_back(entry.title, *unseen);
  }
  return summary;
}

std::string UnseenTooltip(const UnseenSummary& summary) {
  if (summary.total <= 0) return "没有未看的集";
  std::string text = "未看 " + std::to_string(summary.total) + " 集";
  std::size_t named = 0;
  for (const auto& [title, unseen] : summary.series) {
    if (named == kSeriesNamed) break;
    text += "\n" + title + "：" + std::to_string(unseen) + " 集";
    ++named;
  }
  // With seven series, five are named and the rest show as "还有 2 部".
  if (summary.series.size() > named) {
    text += "\n还有 " + std::to_string(summary.series.size() - named) + " 部";
  }
  return text;
}

// 100 gives "99+"; 99 gives "99".
std::string BadgeText(long long total) {
  return total > kBadgeMost ? std::to_string(kBadgeMost) + "+"
                            : std::to_string(total);
}

}  // namespace tvcheck
