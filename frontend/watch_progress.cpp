#include "frontend/watch_progress.h"

#include <cmath>
#include <limits>

#include "text/inert_text.h"

namespace tvcheck {

std::optional<long long> WholeEpisode(std::optional<double> number) {
  // !(x >= 0) also rejects NaN, and the upper bound keeps the cast from overflowing. For example,
  // 12.5 gives 12.
  if (!number || !(*number >= 0) ||
      *number >= static_cast<double>(std::numeric_limits<long long>::max())) {
    return std::nullopt;
  }
  return static_cast<long long>(std::floor(*number));
}

std::optional<long long> LatestEpisode(const WatchEntry& entry) {
  if (entry.outcome != CheckOutcomeKind::kAiring &&
      entry.outcome != CheckOutcomeKind::kFinished) {
    return std::nullopt;
  }
  return WholeEpisode(entry.latestEpisode);
}

std::optional<long long> Unseen(std::optional<long long> latest,
                                std::optional<long long> seen) {
  if (!latest || !seen) return std::nullopt;
  // Watching past the latest gives 0, never a negative: latest 12 and seen 10 give 2, seen 24
  // gives 0.
  return *seen >= *latest ? 0 : *latest - *seen;
}

std::optional<long long> Unseen(const WatchEntry& entry) {
  return Unseen(LatestEpisode(entry), entry.seen);
}

std::string UnseenText(std::optional<long long> unseen) {
  if (!unseen) return "";
  if (*unseen == 0) return "已看完";
  return "未看 " + std::to_string(*unseen) + " 集";
}

std::optional<long long> ParseSeenEpisode(std::string_view text) {
  if (text.starts_with("第") && text.ends_with("集")) {
    text.remove_prefix(std::string_view("第").size());
    text.remove_suffix(std::string_view("集").size());
  }
  // At most 15 digits, so stoll cannot overflow. "第12集" and "12" both give 12, and "第集" leaves
  // empty text and gives nothing.
  if (text.empty() || text.size() > 15 ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoll(std::string(text));
}

SeenOutcome RecordSeen(const WatchListFile& file, const std::string& title,
                       std::optional<long long> episode, bool syncing) {
  SeenOutcome outcome;
  const auto error = file.Update([&](WatchList& list) {
    WatchEntry* entry = list.Find(title);
    if (entry == nullptr) {
      outcome = {SeenOutcome::Kind::kUsage,
                 "不在追剧列表中：" + InertText(title)};
      return false;
    }
    std::optional<long long> seen = episode;
    if (!seen) {
      seen = LatestEpisode(*entry);
      if (!seen) {
        outcome = {
            SeenOutcome::Kind::kUsage,
            "“" + InertText(title) +
                "”还没有检测到集数（尚未检测或未开播），请给出看到第几集"};
        return false;
      }
      // Up to the latest never takes back what the user said they saw.
      if (entry->seen && *entry->seen > *seen) seen = entry->seen;
    }
    // Compared with the value from before this call, so a step back is known before it is stored.
    const bool lowered = entry->seen && *seen < *entry->seen;
    entry->seen = *seen;
    if (syncing && entry->subjectId) {
      // Lowering clears any pending sync instead of queueing the step back. Only an entry pinned
      // to a Bangumi subject is touched.
      entry->syncPending =
          lowered ? std::nullopt : std::optional<long long>(*seen);
    }
    outcome = {SeenOutcome::Kind::kRecorded,
               "已记录：" + InertText(title) +
                   (*seen == 0 ? " 还没开始看"
                               : " 看到第" + std::to_string(*seen) + "集")};
    const std::string unseen = UnseenText(Unseen(*entry));
    if (!unseen.empty()) outcome.message += "，" + unseen;
    outcome.subjectId = entry->subjectId;
    outcome.seen = *seen;
    outcome.lowered = lowered;
    // True only when this call set the pending episode. A nullopt syncPending never equals the
    // episode.
    outcome.pending = entry->syncPending == seen;
    return true;
  });
  if (error) {
    return {SeenOutcome::Kind::kWatchList, error->message.toStdString()};
  }
  return outcome;
}

}  // namespace tvcheck
