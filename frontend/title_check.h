// Titles checked as a fresh window would check them, for the front ends
// that check without a window of their own (the command line, the watch
// run), and the polite pause between two requests.
#ifndef TVCHECK_FRONTEND_TITLE_CHECK_H_
#define TVCHECK_FRONTEND_TITLE_CHECK_H_

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "check/source_check.h"
#include "check/title_result.h"

namespace tvcheck {

// Checks one title after another within one run, each over the plan's
// sources, logging how each went (check_log.h). Once the search service has
// asked for a safety verification, asking it again only keeps the block
// going: later titles skip it and go straight to Bangumi or TMDB, or, when
// neither is among the sources, are left unasked and say so.
class TitleChecker {
 public:
  explicit TitleChecker(SourcePlan plan) : plan_(std::move(plan)) {}

  // pinnedSubject: the Bangumi subject the title was pinned to;
  // pinnedSeries: the TMDB series (then TMDB alone is asked).
  TitleResult Check(const std::string& title,
                    std::optional<long long> pinnedSubject = std::nullopt,
                    std::optional<long long> pinnedSeries = std::nullopt);
  // Whether the next Check makes a request (and so wants a pause first).
  bool NextAsks() const {
    return !searchBlocked_ || Asks(Source::kBangumi) || Asks(Source::kTmdb);
  }
  // Whether source is among the plan's sources.
  bool Asks(Source source) const {
    return std::find(plan_.sources.begin(), plan_.sources.end(), source) !=
           plan_.sources.end();
  }
  const SourcePlan& Plan() const { return plan_; }

 private:
  SourcePlan plan_;
  bool searchBlocked_ = false;
};

// Between two requests to the search service: seconds, 0 for none.
inline constexpr double kDefaultIntervalSeconds = 1.0;
void PauseBetweenRequests(double seconds);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_TITLE_CHECK_H_
