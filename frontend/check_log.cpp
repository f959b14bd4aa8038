// Diagnostics, the Qt way.
#include "frontend/check_log.h"

// Both categories default to info level, so the qCDebug lines stay silent until enabled, while the
// warnings print.
Q_LOGGING_CATEGORY(lcCheck, "tvcheck.check", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWatch, "tvcheck.watch", QtInfoMsg)

namespace tvcheck {
namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The debug line is written for every search that was asked. At most one warning follows: a
// verification page comes before a fetch failure, and a fetch failure before an HTTP status of 400
// or more.
void LogSearch(const CheckOutcome& outcome) {
  qCDebug(lcCheck).noquote().nospace()
      << "GET " << Utf8(outcome.url) << " -> HTTP " << outcome.httpStatus
      << ", " << outcome.pageBytes << " bytes, card "
      << (outcome.cardFound ? "found" : "not found") << ", groups \""
      << Utf8(outcome.statusWord) << "\" \"" << Utf8(outcome.episodeWord)
      << "\"";
  if (!outcome.verificationUrl.empty()) {
    qCWarning(lcCheck).noquote().nospace()
        << "the search service answered " << Utf8(outcome.url)
        << " with its safety-verification page "
        << Utf8(outcome.verificationUrl);
  } else if (!outcome.fetchFailure.empty()) {
    qCWarning(lcCheck).noquote().nospace()
        << "fetch of " << Utf8(outcome.url)
        << " failed: " << Utf8(outcome.fetchFailure);
  } else if (outcome.httpStatus >= 400) {
    qCWarning(lcCheck).noquote().nospace()
        << "the search service answered " << Utf8(outcome.url) << " with HTTP "
        << outcome.httpStatus;
  }
}

}  // namespace

void LogCheck(const CheckOutcome& outcome) {
  // No address: the search service was not asked.
  if (!outcome.url.empty()) LogSearch(outcome);
  for (const SourceRecord& record : outcome.sources) {
    if (record.source == Source::kSearch) continue;
    // Any source that is neither the search nor TMDB is labelled Bangumi.
    const char* name = record.source == Source::kTmdb ? "TMDB:" : "Bangumi:";
    // Builds, for example, "3 requests, subject 12 <name>, <result> (HTTP 503): <reason>", leaving
    // out the subject, status and reason parts when they are absent.
    QString report = QStringLiteral("%1 requests, ").arg(record.requests);
    if (record.subject) {
      report += QStringLiteral("subject %1 %2, ")
                    .arg(record.subject->id)
                    .arg(Utf8(record.subject->name));
    }
    report += QString::fromUtf8(SourceResultName(record.result).data());
    if (record.httpStatus != 0) {
      report += QStringLiteral(" (HTTP %1)").arg(record.httpStatus);
    }
    if (!record.reason.empty()) report += ": " + Utf8(record.reason);
    // Only a failed source is logged as a warning. Every other result stays at debug.
    if (record.result == SourceResult::kFailed) {
      qCWarning(lcCheck).noquote() << name << report;
    } else {
      qCDebug(lcCheck).noquote() << name << report;
    }
  }
}

}  // namespace tvcheck
