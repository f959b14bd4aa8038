// The next season of a finished series: when to ask, and what to remember.
#include "frontend/sequel_watch.h"

#include <QString>
#include <chrono>
#include <string>
#include <utility>

#include "bangumi/episode_summary.h"
#include "bangumi/sequel.h"
#include "frontend/check_log.h"

namespace tvcheck {
namespace {

// settings.today, when set, stands in for the clock; otherwise the date comes from ChinaDate of
// now. Text that is not an ISO date gives an invalid QDate, and the follow-up then asks nothing.
QDate Today(const bangumi::Settings& settings) {
  const std::string today =
      settings.today.empty()
          ? bangumi::ChinaDate(std::chrono::system_clock::now())
          : settings.today;
  return QDate::fromString(QString::fromStdString(today), Qt::ISODate);
}

SubjectInfo Info(const bangumi::Subject& subject) {
  return {subject.id, subject.name, subject.nameCn,
          bangumi::SubjectUrl(subject.id)};
}

}  // namespace

const SequelRecord* SequelRecordOf(const WatchEntry& entry) {
  // Relations kept for a subject the entry was pinned to before are hidden: relations of subject
  // 100 on an entry now pinned to 200 give null.
  if (!entry.relations || entry.subjectId != entry.relations->subjectId) {
    return nullptr;
  }
  return &*entry.relations;
}

const SubjectInfo* SequelOf(const WatchEntry& entry) {
  const SequelRecord* record = SequelRecordOf(entry);
  return record != nullptr && record->sequel ? &*record->sequel : nullptr;
}

std::optional<long long> RelationsDue(const WatchEntry& before,
                                      const TitleResult& result,
                                      const QDate& today) {
  const AnswerDetails& details = result.details;
  if (result.kind != CheckOutcomeKind::kFinished ||
      details.source != Source::kBangumi || !details.subject) {
    return std::nullopt;
  }
  const long long subject = details.subject->id;
  // Relations of another subject do not hold the ask back; they count as never asked.
  if (before.relations && before.relations->subjectId == subject) {
    const SequelRecord& record = *before.relations;
    if (record.sequel) return std::nullopt;
    if (record.asked) {
      // Asked on the 1st and today the 5th gives 4 days, under kRelationsAskedEvery, so nothing is
      // due; on the 8th it is 7 and the subject is due. A negative count falls through and asks.
      const qint64 days = record.asked->daysTo(today);
      if (days >= 0 && days < kRelationsAskedEvery) return std::nullopt;
    }
  }
  return subject;
}

void RememberRelations(WatchEntry& entry, const RelationsAnswer& answer) {
  // An answer for a subject the entry was repinned away from meanwhile is dropped.
  if (entry.subjectId != answer.subjectId) return;
  SequelRecord record;
  // Starting from the current record keeps a known sequel and its notified flag; a record of a
  // former subject is not carried over.
  if (const SequelRecord* known = SequelRecordOf(entry)) record = *known;
  record.subjectId = answer.subjectId;
  record.asked = answer.asked;
  // Only a newly found sequel resets notified.
  if (!record.sequel && answer.sequel) {
    record.sequel = answer.sequel;
    record.notified = false;
  }
  entry.relations = std::move(record);
}

std::function<EntryFollowUp(const WatchEntry& before,
                            const TitleResult& result)>
SequelFollowUp(bangumi::Settings settings) {
  return [settings = std::move(settings)](
             const WatchEntry& before,
             const TitleResult& result) -> EntryFollowUp {
    const QDate today = Today(settings);
    if (!today.isValid()) return nullptr;
    const std::optional<long long> subject =
        RelationsDue(before, result, today);
    if (!subject) return nullptr;
    // The request is made here, before the closure is built, so the closure itself asks nothing.
    const bangumi::SequelLookUp found = bangumi::FindSequel(*subject, settings);
    if (found.asked.kind != bangumi::LookUp::Kind::kFound) {
      // Nothing is remembered, so the next run asks again.
      qCWarning(lcCheck).noquote().nospace()
          << "Bangumi: relations of subject " << *subject
          << " not read, asked again next run: "
          << QString::fromStdString(found.asked.reason)
          << (found.asked.httpStatus != 0
                  ? QStringLiteral(" (HTTP %1)").arg(found.asked.httpStatus)
                  : QString());
      return nullptr;
    }
    // asked is today whether or not a sequel was found, so an answer with none starts the wait
    // before the next ask.
    RelationsAnswer answer{*subject, today, std::nullopt};
    if (found.sequel) answer.sequel = Info(*found.sequel);
    qCDebug(lcCheck).noquote().nospace()
        << "Bangumi: relations of subject " << *subject << ", "
        << found.asked.requests << " requests, sequel "
        << (answer.sequel ? QString::number(answer.sequel->id)
                          : QStringLiteral("none"));
    // The closure only applies the answer; RememberRelations checks the subject again when it
    // runs.
    return [answer = std::move(answer)](WatchEntry& entry) {
      RememberRelations(entry, answer);
    };
  };
}

}  // namespace tvcheck
