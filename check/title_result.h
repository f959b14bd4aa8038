// One title's result as a fresh window would show it, for front ends that
// check without a window of their own: the command line and the watch list.
#ifndef TVCHECK_CHECK_TITLE_RESULT_H_
#define TVCHECK_CHECK_TITLE_RESULT_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/check_outcome.h"
#include "check/check_view.h"

namespace tvcheck {

struct TitleResult {
  std::string title;
  CheckOutcomeKind kind = CheckOutcomeKind::kNoCard;
  std::string status;  // the label texts afterwards
  std::string episode;
  std::optional<std::string> message;   // the message shown instead
  AnswerDetails details{};              // who answered, and what else it knows
  std::vector<SourceRecord> sources{};  // what each source asked said
};

// What the result shows, on one line: the status and episode labels, or the
// message with its lines joined by a single space.
inline std::string ShownText(const TitleResult& result) {
  if (!result.message) return result.status + result.episode;
  std::string joined = *result.message;
  for (char& c : joined) {
    if (c == '\n') c = ' ';
  }
  return joined;
}

// A view that keeps the labels, starting as a fresh window's ("更新至：" and
// empty), and keeps the message instead of showing it.
class MemoryView : public CheckView {
 public:
  explicit MemoryView(std::string title) : title_(std::move(title)) {}

  std::string TitleText() override { return title_; }
  void SetStatusText(const std::string& text) override { status_ = text; }
  void SetEpisodeText(const std::string& text) override { episode_ = text; }
  void ShowMessage(const std::string& message) override { message_ = message; }

  // What the view shows after the check that gave outcome.
  TitleResult Result(const CheckOutcome& outcome) const {
    return {title_,   outcome.kind,    status_,        episode_,
            message_, outcome.details, outcome.sources};
  }

 private:
  std::string title_;
  std::string status_ = "更新至：";
  std::string episode_;
  std::optional<std::string> message_;
};

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_TITLE_RESULT_H_
