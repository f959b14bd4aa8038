// Diagnostics, the Qt way: the categories "tvcheck.check" (each check) and
// "tvcheck.watch" (the watch list file). Turn them on with
//   QT_LOGGING_RULES="tvcheck.*.debug=true" tvcheck
#ifndef TVCHECK_FRONTEND_CHECK_LOG_H_
#define TVCHECK_FRONTEND_CHECK_LOG_H_

#include <QLoggingCategory>

#include "check/check_outcome.h"

Q_DECLARE_LOGGING_CATEGORY(lcCheck)
Q_DECLARE_LOGGING_CATEGORY(lcWatch)

namespace tvcheck {

// At debug level: the address asked, the HTTP status, the body size, whether
// the card was found and its two groups, and what Bangumi said. A failed
// fetch, an error status, a verification page (with its address) or a
// failure of Bangumi is also logged as a warning, with libcurl's own words.
void LogCheck(const CheckOutcome& outcome);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_CHECK_LOG_H_
