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

// Where an answer came from: the web search's results page, or Bangumi.
enum class Source { kSearch, kBangumi };

// The Bangumi subject an answer is about.
struct SubjectInfo {
  long long id = 0;
  std::string name;
  std::string nameCn;  // "" when it has none
  std::string url;     // "https://bgm.tv/subject/ID"

  bool operator==(const SubjectInfo&) const = default;
};

// What an answer knows beyond the two labels.
struct AnswerDetails {
  std::optional<Source> source;  // nothing: no source answered
  std::optional<SubjectInfo> subject;
  std::optional<std::string> nextEpisode;  // "第13集"
  std::optional<std::string> nextAirDate;  // "YYYY-MM-DD"

  bool operator==(const AnswerDetails&) const = default;
};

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

  // Which source answered, and what else it knows.
  AnswerDetails details;
  // HTTP requests the check made, over all its sources.
  int requests = 0;
  // How Bangumi was asked and what it said, for diagnostics; "" when it
  // was not asked.
  std::string bangumiReport;
  bool bangumiFailed = false;
};

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_CHECK_OUTCOME_H_
