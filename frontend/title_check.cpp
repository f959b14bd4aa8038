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

void PauseBetweenRequests(double seconds) {
  if (seconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace tvcheck
