// One title checked as a fresh window would check it, for the front ends
// that check without a window of their own (the command line, the watch
// run), and the polite pause between two requests.
#ifndef TVCHECK_FRONTEND_TITLE_CHECK_H_
#define TVCHECK_FRONTEND_TITLE_CHECK_H_

#include <string>
#include <string_view>

#include "check/title_result.h"

namespace tvcheck {

// Runs the check on a MemoryView and logs how it went (check_log.h).
TitleResult CheckTitle(const std::string& title, std::string_view searchPrefix);

// Between two requests to the search service: seconds, 0 for none.
inline constexpr double kDefaultIntervalSeconds = 1.0;
void PauseBetweenRequests(double seconds);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_TITLE_CHECK_H_
