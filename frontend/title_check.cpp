#include "frontend/title_check.h"

#include <chrono>
#include <thread>

#include "check/check_command.h"
#include "frontend/check_log.h"

namespace tvcheck {

TitleResult CheckTitle(const std::string& title,
                       std::string_view searchPrefix) {
  MemoryView view(title);
  const CheckOutcome outcome = CheckCommand(view, searchPrefix);
  LogCheck(outcome);
  return view.Result(outcome);
}

TitleResult TitleChecker::Check(const std::string& title) {
  if (searchBlocked_) {
    MemoryView unasked(title);
    unasked.ShowMessage(std::string(kNotCheckedBlockedMessage));
    CheckOutcome outcome;
    outcome.kind = CheckOutcomeKind::kBlocked;
    return unasked.Result(outcome);
  }
  TitleResult result = CheckTitle(title, searchPrefix_);
  searchBlocked_ = result.kind == CheckOutcomeKind::kBlocked;
  return result;
}

void PauseBetweenRequests(double seconds) {
  if (seconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace tvcheck
