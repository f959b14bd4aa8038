// What one check found out, as plain data in UTF-8: its kind, what each
// source asked said, and what a front end logs about how it went. What the
// user was shown is the view's. Every text in it that came from the network
// has had its control characters replaced (text/inert_text.h).
#ifndef TVCHECK_CHECK_CHECK_OUTCOME_H_
#define TVCHECK_CHECK_CHECK_OUTCOME_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Where an answer came from: the web search's results page, Bangumi, or
// TMDB.
enum class Source { kSearch, kBangumi, kTmdb };

// The Bangumi subject or the TMDB series an answer is about. Every member
// has an initializer, so that aggregate initializers may leave the later
// ones out.
struct SubjectInfo {
  long long id = 0;
  std::string name{};    // the original name
  std::string nameCn{};  // the Chinese name; "" when it has none
  // "https://bgm.tv/subject/ID" or "https://www.themoviedb.org/tv/ID"
  std::string url{};
  // TMDB: the year it first aired, "" when unknown.
  std::string year{};
  Source source = Source::kBangumi;

  bool operator==(const SubjectInfo&) const = default;
};

// What one source said about the title.
enum class SourceResult {
  kAnswered,  // it gave the status and the episode
  kUnknown,   // it said plainly that it does not know the title
  kFailed,    // no answer, an HTTP error or an unreadable answer
  kBlocked,   // it asked for a safety verification, or was left unasked
};

// "answered", "unknown", "failed" or "blocked".
std::string_view SourceResultName(SourceResult result);

// Every member has an initializer, so that designated initializers may
// leave any out.
struct SourceRecord {
  Source source = Source::kSearch;
  SourceResult result = SourceResult::kUnknown;
  // What a check of this source alone would show; "" when it answered.
  std::string message{};
  // kFailed, kBlocked: the cause in a few words, for the line that names
  // this source under another's message ("返回错误（HTTP 503）").
  std::string cause{};
  // Bangumi or TMDB, kUnknown: the first results of its search, none of them
  // the series, for the user to choose from.
  std::vector<SubjectInfo> candidates{};

  // For diagnostics: requests made, the last HTTP status (0: none), the
  // failure in the service's or libcurl's words, the subject asked about.
  int requests = 0;
  long httpStatus = 0;
  std::string reason{};
  std::optional<SubjectInfo> subject{};

  bool operator==(const SourceRecord&) const = default;
};

// What an answer knows beyond the two labels.
// Every member has an initializer, so that aggregate initializers may leave
// the later ones out.
struct AnswerDetails {
  std::optional<Source> source{};  // nothing: no source answered
  std::optional<SubjectInfo> subject{};
  std::optional<std::string> nextEpisode{};  // "第13集"
  std::optional<std::string> nextAirDate{};  // "YYYY-MM-DD"
  // The number of the latest episode out, when the source knows it: the
  // greatest aired episode number, whatever the labels show (a finished
  // second half reads 全12集 with 24 out).
  std::optional<double> latestEpisode{};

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
  // One record for every source asked (or left unasked), in order.
  std::vector<SourceRecord> sources;
};

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_CHECK_OUTCOME_H_
