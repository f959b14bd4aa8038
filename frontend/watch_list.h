// The watch list as data: the series a user follows and what their last
// check found, entry by entry. The file it lives in is watch_list_file.h,
// its JSON watch_list_format.h.
#ifndef TVCHECK_FRONTEND_WATCH_LIST_H_
#define TVCHECK_FRONTEND_WATCH_LIST_H_

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_outcome.h"

namespace tvcheck {

// What Bangumi's relations of a subject said: asked for subjectId on the
// China date asked, the sequel they named (the first anime or live action
// related as 续集), and whether a notification has told of it. It belongs
// to that subject: an entry pinned to another has none (SequelRecordOf).
// Every member has an initializer, so that designated initializers may
// leave any out.
struct SequelRecord {
  long long subjectId = 0;
  std::optional<QDate> asked{};
  std::optional<SubjectInfo> sequel{};
  bool notified = false;

  bool operator==(const SequelRecord&) const = default;
};

struct WatchEntry {
  std::string title;  // UTF-8
  // What the last check that got an answer found; nothing: never checked.
  // Never kFailed or kBlocked.
  std::optional<CheckOutcomeKind> outcome;
  std::string status;  // the label texts then, UTF-8
  std::string episode;
  std::optional<QDateTime> lastChecked;  // UTC
  std::optional<QDateTime> lastChanged;  // UTC
  // Which source gave the last answer, and what it knew of the next episode.
  std::optional<Source> source;
  std::optional<std::string> nextEpisode;  // "第13集"
  std::optional<std::string> nextAirDate;  // "YYYY-MM-DD"
  // The Bangumi subject the title was pinned to the first time Bangumi
  // answered for it; later checks ask that subject alone.
  std::optional<long long> subjectId;
  // The TMDB series it was pinned to instead: later checks ask TMDB alone,
  // for that series. An entry holds one source's pin at a time.
  std::optional<long long> tmdbId;
  // The number of the episode the user has watched up to, as they said (0:
  // none yet); nothing when they never said. An episode number, not a
  // count: a second half numbered 13-24 is watched through at 24.
  std::optional<long long> seen;
  // The number of the latest episode out, as the last answer gave it (24
  // for a finished second half whose label says 全12集); nothing when it is
  // not known. What waits is counted from it.
  std::optional<double> latestEpisode;
  // The greatest episode number that was news for this entry, and whether
  // 已完结 was: a result is news only when it goes beyond them, so that
  // sources taking turns never tell the same episode twice.
  std::optional<double> newsEpisode;
  bool finishedNews = false;
  // The episode watched up to that waits to be written to the user's
  // Bangumi collection: recorded here while logged in, not yet told there.
  std::optional<long long> syncPending;
  // Whether a Bangumi answer's episode numbers are Bangumi's own (sort);
  // an older answer numbered them otherwise.
  bool sortNumbering = false;
  // The subjects Bangumi and TMDB offered when the last check found no
  // series.
  std::vector<SubjectInfo> candidates;
  // The next season, once the pinned subject has finished (sequel_watch.h).
  std::optional<SequelRecord> relations;
  QJsonObject fields;  // the entry as read, unknown keys included
};

struct WatchList {
  std::vector<WatchEntry> entries;
  QJsonObject fields;  // the top level as read, unknown keys included

  // The first entry with exactly that title, or null.
  WatchEntry* Find(std::string_view title);
  // Appends a never checked entry; false, and nothing added, when the title
  // is there already.
  bool Add(std::string title);
  // Removes every entry with that title; false when there was none.
  bool Remove(std::string_view title);
};

struct WatchListError {
  QString message;  // in Chinese; names the file and the place in it
};

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WATCH_LIST_H_
