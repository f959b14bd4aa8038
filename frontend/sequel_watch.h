// The next season of a finished series: when a run asks Bangumi for the
// relations of an entry's subject, and what it remembers of the answer. A
// run asks right after the entry's check, with no lock held, and remembers
// when it saves the result, under the file's lock (watch_run.h).
#ifndef TVCHECK_FRONTEND_SEQUEL_WATCH_H_
#define TVCHECK_FRONTEND_SEQUEL_WATCH_H_

#include <QDate>
#include <functional>
#include <optional>

#include "bangumi/look_up.h"
#include "check/title_result.h"
#include "frontend/watch_list.h"

namespace tvcheck {

// The entry's relations when they are those of the subject it is pinned to
// now; null when it has none, or ones of a subject it was pinned to before.
const SequelRecord* SequelRecordOf(const WatchEntry& entry);
// The sequel those relations named; null when none is known.
const SubjectInfo* SequelOf(const WatchEntry& entry);

// Days after an ask that found no sequel before the relations are asked
// again: a next season is announced seldom, and asking every run of every
// finished series would be most of a run's requests.
inline constexpr int kRelationsAskedEvery = 7;

// The subject whose relations are due after a check of the entry (before
// the result is recorded) gave result, on today (the date in China):
// only a Bangumi answer that the series has finished, for that subject; not
// once a sequel of it is known; and after an ask that found none, only from
// kRelationsAskedEvery days later (a last ask dated after today, which only
// a clock set wrong or a hand can leave, does not hold it back). Nothing
// when none is due.
std::optional<long long> RelationsDue(const WatchEntry& before,
                                      const TitleResult& result,
                                      const QDate& today);

// What an ask of the relations found.
struct RelationsAnswer {
  long long subjectId = 0;
  QDate asked;
  std::optional<SubjectInfo> sequel;
};

// Remembers the answer in the entry, if it is pinned to the subject asked:
// the date asked, and the sequel, unless one was known already (found by
// another process meanwhile; whether it was told is kept).
void RememberRelations(WatchEntry& entry, const RelationsAnswer& answer);

// What to record into an entry beside its result; null for nothing.
using EntryFollowUp = std::function<void(WatchEntry&)>;

// A run's follow-up of each check: when the relations are due, asks
// Bangumi for them (bangumi/sequel.h) under settings, and gives what to
// remember. An ask that fails (Bangumi unreachable, an error status, an
// answer that cannot be read) is logged and remembers nothing, so the next
// run asks again; it never touches the check's result or a run's exit
// status.
std::function<EntryFollowUp(const WatchEntry& before,
                            const TitleResult& result)>
SequelFollowUp(bangumi::Settings settings);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_SEQUEL_WATCH_H_
