// Titles checked as a fresh window would check them, for the front ends that
// check without a window of their own (the command line, the watch run), and
// the polite pause between two requests.
#include "frontend/title_check.h"

#include <chrono>
#include <thread>

#include "frontend/check_log.h"

namespace tvcheck {

TitleResult TitleChecker::Check(const std::string& title,
                                std::optional<long long> pinnedSubject,
                                std::optional<long long> pinnedSeries) {
  MemoryView view(title);
  // With the search blocked and no other source, this asks nothing and says
  // so. A series pinned on TMDB is asked there alone, when the settings
  // name TMDB: no other source numbers its episodes alike.
  const CheckOutcome outcome = CheckSources(
      view, plan_,
      {.searchBlocked = searchBlocked_,
       .pinnedSubject = Asks(Source::kBangumi) ? pinnedSubject : std::nullopt,
       .pinnedSeries = plan_.tmdbWanted ? pinnedSeries : std::nullopt});
  LogCheck(outcome);
  searchBlocked_ |= !outcome.verificationUrl.empty();
  return view.Result(outcome);
}

void PauseBetweenRequests(double seconds) {
  if (seconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace tvcheck
