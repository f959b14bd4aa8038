// What one check found out, as plain data in UTF-8: its kind, and what a
// front end logs about how it went. What the user was shown is the view's.
#ifndef TVCHECK_CHECK_CHECK_OUTCOME_H_
#define TVCHECK_CHECK_CHECK_OUTCOME_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tvcheck {

enum class CheckOutcomeKind {
  kAiring,    // a card whose status word is not "已完结"
  kFinished,  // a card whose status word is "已完结"
  kNoCard,    // a page without a card: the title is not recognised
  kFailed,    // no card, and the fetch failed or the service answered >= 400
  kBlocked,   // no card: the service asked for a safety verification
};

// Whether the service said anything about the title: not when the fetch
// failed, the service answered with an error, or it was blocked.
inline bool GotAnswer(CheckOutcomeKind kind) {
  return kind != CheckOutcomeKind::kFailed &&
         kind != CheckOutcomeKind::kBlocked;
}

// "airing", "finished", "no_card", "failed" or "blocked".
std::string_view OutcomeName(CheckOutcomeKind kind);
// The kind so named, or nothing for any other text.
std::optional<CheckOutcomeKind> OutcomeFromName(std::string_view name);

struct CheckOutcome {
  CheckOutcomeKind kind = CheckOutcomeKind::kNoCard;
  std::string title;  // as checked
  std::string url;    // the request address

  // How it went, for diagnostics.
  long httpStatus = 0;  // 0: no response arrived
  std::size_t pageBytes = 0;
  bool cardFound = false;
  std::string statusWord;   // group 1 of the first match
  std::string episodeWord;  // group 2
  // libcurl's words when the fetch did not end normally, even when the card
  // was found in what arrived; "" otherwise.
  std::string fetchFailure;
  // The verification page's address when blocked, else "".
  std::string verificationUrl;
};

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_CHECK_OUTCOME_H_
