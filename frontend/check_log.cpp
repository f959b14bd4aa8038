#include "frontend/check_log.h"

Q_LOGGING_CATEGORY(lcCheck, "tvcheck.check", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWatch, "tvcheck.watch", QtInfoMsg)

namespace tvcheck {

void LogCheck(const CheckOutcome& outcome) {
  qCDebug(lcCheck).noquote().nospace()
      << "GET " << QString::fromStdString(outcome.url) << " -> HTTP "
      << outcome.httpStatus << ", " << outcome.pageBytes << " bytes, card "
      << (outcome.cardFound ? "found" : "not found") << ", groups \""
      << QString::fromStdString(outcome.statusWord) << "\" \""
      << QString::fromStdString(outcome.episodeWord) << "\"";
  if (outcome.kind == CheckOutcomeKind::kBlocked) {
    qCWarning(lcCheck).noquote().nospace()
        << "the search service answered " << QString::fromStdString(outcome.url)
        << " with its safety-verification page "
        << QString::fromStdString(outcome.verificationUrl);
  } else if (!outcome.fetchFailure.empty()) {
    qCWarning(lcCheck).noquote().nospace()
        << "fetch of " << QString::fromStdString(outcome.url)
        << " failed: " << QString::fromStdString(outcome.fetchFailure);
  } else if (outcome.httpStatus >= 400) {
    qCWarning(lcCheck).noquote().nospace()
        << "the search service answered " << QString::fromStdString(outcome.url)
        << " with HTTP " << outcome.httpStatus;
  }
}

}  // namespace tvcheck
