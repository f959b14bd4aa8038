#include "frontend/watch_progress.h"

#include <cmath>
#include <limits>

#include "frontend/episode_value.h"

namespace tvcheck {

std::optional<long long> LatestEpisode(CheckOutcomeKind kind,
                                       std::string_view episode) {
  if (kind != CheckOutcomeKind::kAiring && kind != CheckOutcomeKind::kFinished)
    return std::nullopt;
  const std::optional<double> value = EpisodeValue(episode);
  if (!value || *value < 0 ||
      *value >= static_cast<double>(std::numeric_limits<long long>::max())) {
    return std::nullopt;
  }
  return static_cast<long long>(std::floor(*value));
}

std::optional<long long> LatestEpisode(const WatchEntry& entry) {
  if (!entry.outcome) return std::nullopt;
  return LatestEpisode(*entry.outcome, entry.episode);
}

std::optional<long long> Unseen(std::optional<long long> latest,
                                std::optional<long long> seen) {
  if (!latest || !seen) return std::nullopt;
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
  if (text.empty() || text.size() > 15 ||
      text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoll(std::string(text));
}

SeenOutcome RecordSeen(const WatchListFile& file, const std::string& title,
                       std::optional<long long> episode) {
  SeenOutcome outcome;
  const auto error = file.Update([&](WatchList& list) {
    WatchEntry* entry = list.Find(title);
    if (entry == nullptr) {
      outcome = {SeenOutcome::Kind::kUsage, "不在追剧列表中：" + title};
      return false;
    }
    const std::optional<long long> seen =
        episode ? episode : LatestEpisode(*entry);
    if (!seen) {
      outcome = {SeenOutcome::Kind::kUsage,
                 "“" + title +
                     "”还没有检测到集数（尚未检测或未开播），请给出看到第几集"};
      return false;
    }
    entry->seen = *seen;
    outcome = {SeenOutcome::Kind::kRecorded,
               "已记录：" + title +
                   (*seen == 0 ? " 还没开始看"
                               : " 看到第" + std::to_string(*seen) + "集")};
    const std::string unseen = UnseenText(Unseen(*entry));
    if (!unseen.empty()) outcome.message += "，" + unseen;
    return true;
  });
  if (error) {
    return {SeenOutcome::Kind::kWatchList, error->message.toStdString()};
  }
  return outcome;
}

}  // namespace tvcheck
