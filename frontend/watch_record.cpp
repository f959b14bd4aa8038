// What a check's result does to the watch list.
#include "frontend/watch_record.h"

#include <algorithm>

#include "check/check_command.h"
#include "check/episode_number.h"
#include "frontend/episode_value.h"
#include "frontend/watch_entry_text.h"

namespace tvcheck {

std::string DescribeChange(const WatchEntry& stored,
                           const TitleResult& result) {
  if (!GotAnswer(result.kind)) return "";
  if (!stored.outcome) return "首次检测";
  const CheckOutcomeKind old = *stored.outcome;
  if (result.kind == CheckOutcomeKind::kFinished &&
      old != CheckOutcomeKind::kFinished) {
    return "已完结";
  }
  const bool bothCards = old != CheckOutcomeKind::kNoCard &&
                         result.kind != CheckOutcomeKind::kNoCard;
  if (bothCards && stored.episode != result.episode) {
    std::string change = stored.episode + std::string(" → ") + result.episode;
    const std::optional<Source> source = result.details.source;
    if (stored.source && source && *stored.source != *source) {
      change += *source == Source::kBangumi ? "（来源：Bangumi）"
                : *source == Source::kTmdb  ? "（来源：TMDB）"
                                            : "（来源：网页搜索）";
    }
    return change;
  }
  const std::string before = ShownText(stored);
  const std::string after = ShownText(
      TitleResult{.title = result.title,
                  .kind = result.kind,
                  .status = result.status,
                  .episode = result.episode,
                  .message = result.kind == CheckOutcomeKind::kNoCard
                                 ? std::optional<std::string>(kNotFoundMessage)
                                 : std::nullopt});
  if (old == result.kind && before == after) return "";
  return before + std::string(" → ") + after;
}

std::optional<double> LatestEpisodeOf(const TitleResult& result) {
  if (result.kind != CheckOutcomeKind::kAiring &&
      result.kind != CheckOutcomeKind::kFinished) {
    return std::nullopt;
  }
  // A result made without a source's details has only its label to go by.
  if (!result.details.source) return FirstEpisodeNumber(result.episode);
  return result.details.latestEpisode;
}

namespace {

bool Answered(CheckOutcomeKind kind) {
  return kind == CheckOutcomeKind::kAiring ||
         kind == CheckOutcomeKind::kFinished;
}

// Bangumi's answers stored before its own numbers were used cannot be
// compared with the numbers it gives now.
bool NumberingChanged(const WatchEntry& stored, const TitleResult& result) {
  return stored.source == Source::kBangumi && !stored.sortNumbering &&
         result.details.source == Source::kBangumi;
}

}  // namespace

bool IsNews(const WatchEntry& stored, const TitleResult& result) {
  if (!Answered(result.kind)) return false;
  if (!stored.outcome || !Answered(*stored.outcome)) {
    // The first answer, unless the title was already known without one.
    return !stored.outcome || *stored.outcome != CheckOutcomeKind::kNoCard ||
           EpisodeValue(result.episode).has_value();
  }
  if (NumberingChanged(stored, result)) return false;
  if (result.kind == CheckOutcomeKind::kFinished && !stored.finishedNews) {
    return true;
  }
  const std::optional<double> latest = LatestEpisodeOf(result);
  if (!latest) return result.episode != stored.episode;
  if (stored.newsEpisode) return *latest > *stored.newsEpisode;
  // No number was news yet: a first one is, unless the entry has finished
  // and only counted its episodes until now.
  return !stored.finishedNews;
}

bool PinUnchanged(const WatchEntry& entry, std::optional<long long> asked,
                  std::optional<long long> askedSeries) {
  return entry.subjectId == asked && entry.tmdbId == askedSeries;
}

std::string RecordResult(WatchList& list, const TitleResult& result,
                         const QDateTime& now,
                         std::optional<long long> askedPin) {
  if (!GotAnswer(result.kind)) return "";
  WatchEntry* entry = list.Find(result.title);
  if (entry == nullptr) return "";
  QDateTime when = now.toUTC();
  when = when.addMSecs(-when.time().msec());  // the file keeps seconds
  std::string change = DescribeChange(*entry, result);
  entry->lastChecked = when;
  // The source and the next episode may move on while the labels stay.
  const AnswerDetails& details = result.details;
  const bool renumbered = NumberingChanged(*entry, result);
  entry->source = details.source;
  entry->nextEpisode = details.nextEpisode;
  entry->nextAirDate = details.nextAirDate;
  entry->sortNumbering = details.source == Source::kBangumi;
  entry->latestEpisode = LatestEpisodeOf(result);
  if (entry->latestEpisode) {
    entry->newsEpisode =
        renumbered || !entry->newsEpisode
            ? *entry->latestEpisode
            : std::max(*entry->newsEpisode, *entry->latestEpisode);
  }
  if (result.kind == CheckOutcomeKind::kFinished) entry->finishedNews = true;
  entry->candidates.clear();
  for (const SourceRecord& record : result.sources) {
    entry->candidates.insert(entry->candidates.end(), record.candidates.begin(),
                             record.candidates.end());
  }
  if (details.subject && details.source == Source::kTmdb) {
    // Pinned by the first answer TMDB gave, unless pinned elsewhere.
    if (!entry->subjectId && !entry->tmdbId) {
      entry->tmdbId = details.subject->id;
    }
  } else if (details.subject && !entry->tmdbId) {
    // Pinned by the first answer Bangumi gave, and moved only when the
    // pinned subject itself answered as another (merged into it).
    if (!entry->subjectId) {
      entry->subjectId = details.subject->id;
    } else if (askedPin && entry->subjectId == askedPin &&
               details.subject->id != *askedPin) {
      entry->subjectId = details.subject->id;
    }
  }
  if (!change.empty()) {
    entry->lastChanged = when;
    entry->outcome = result.kind;
    entry->status = result.status;
    entry->episode = result.episode;
  }
  return change;
}

}  // namespace tvcheck
