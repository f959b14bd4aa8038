// Titles checked as a fresh window would check them, for the front ends
// that check without a window of their own (the command line, the watch
// run), and the polite pause between two requests.
#ifndef TVCHECK_FRONTEND_TITLE_CHECK_H_
#define TVCHECK_FRONTEND_TITLE_CHECK_H_

#include <string>
#include <string_view>
#include <utility>

#include "check/title_result.h"

namespace tvcheck {

// Runs the check on a MemoryView and logs how it went (check_log.h).
TitleResult CheckTitle(const std::string& title, std::string_view searchPrefix);

// Checks one title after another within one run. Once the search service
// has asked for a safety verification, asking it again only keeps the block
// going: every later title is left unasked and says so.
class TitleChecker {
 public:
  explicit TitleChecker(std::string searchPrefix)
      : searchPrefix_(std::move(searchPrefix)) {}

  TitleResult Check(const std::string& title);
  // Whether the next Check makes a request (and so wants a pause first).
  bool NextAsks() const { return !searchBlocked_; }

 private:
  std::string searchPrefix_;
  bool searchBlocked_ = false;
};

// Between two requests to the search service: seconds, 0 for none.
inline constexpr double kDefaultIntervalSeconds = 1.0;
void PauseBetweenRequests(double seconds);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_TITLE_CHECK_H_
