// The budgeted matcher: one compiled pattern run over one subject, match
// after match, every call bounded and all of them together within a budget.
#ifndef TVCHECK_REGEX_MATCHER_H_
#define TVCHECK_REGEX_MATCHER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "regex/compiled_pattern.h"
#include "regex/regex_object_internal.h"

namespace tvcheck::internal {

// How the matcher paces its tries (see Matcher::Match): the match limit per
// start place it begins with and the factor by which a try that runs out
// raises it; how many places a search's first stretch covers, and the most
// units a stretch below the per-call limit may be charged, which shortens
// the stretches of larger limits.
constexpr std::uint64_t kFirstTryLimit = 64;
constexpr std::uint64_t kTryLimitGrowth = 8;
constexpr std::uint64_t kFirstStretch = 64;
constexpr std::uint64_t kStretchUnits = std::uint64_t{1} << 22;

// The halves of a surrogate pair, between which no attempt starts.
inline bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Finds match after match of one compiled pattern over one subject, the
// calls together within the run's budget of match-limit units.
class Matcher {
 public:
  Matcher(const CompiledPattern& compiled, std::u16string_view subject);
  ~Matcher();
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  bool Ready() const { return data_ != nullptr && context_ != nullptr; }

  // The first match at or after `from`, as pcre2_match gives it (its
  // offsets in Ovector()). No match begins before the pattern's leading
  // literal, so with one the engine starts where the literal is next found
  // (earlier text stays visible to lookbehind). While the literal's places
  // are few, each is tried anchored, with a small step limit; a place that
  // needs more steps, or places found too often, go back to the engine's own
  // search from there on, which finds the same matches.
  int FirstMatchFrom(std::size_t from);

  const PCRE2_SIZE* Ovector() const {
    return pcre2_get_ovector_pointer_16(data_);
  }

 private:
  // How a sequence of tries is paced: the match limit per place to try
  // with next, and how many places a try of the engine's own search covers.
  struct Pace {
    std::uint64_t limit = kFirstTryLimit;
    std::uint64_t places = kFirstStretch;
  };

  // One pcre2_match from `from` on, within callLimit for each start place
  // and within what is left of the budget; a spent budget gives
  // PCRE2_ERROR_MATCHLIMIT, as a place's own limit does.
  //
  // PCRE2 counts its match limit afresh at each start place and does not
  // tell what a call spent. So the engine's own search goes through its start
  // places a stretch at a time (an offset limit), and every try is charged
  // its limit for each place it may have tried, which bounds the work done.
  // To keep the charge near the work, a try starts with a limit near what
  // the last ones needed; one that runs out is made again with a larger
  // limit over fewer places, up to callLimit for a single place. Stretches
  // with nothing in them grow longer, and each finished try lets the next
  // start a step lower. A place that runs through under a smaller limit runs
  // exactly as under callLimit, so within the budget nothing changes.
  int Match(const pcre2_code_16* code, std::size_t from,
            std::uint64_t callLimit);

  const CompiledPattern& compiled_;
  std::u16string_view subject_;
  const RegexLimits limits_;
  std::uint64_t budgetLeft_;
  bool tryEachPlace_;
  std::size_t placesLeft_;
  Pace searchPace_;
  Pace anchoredPace_;
  pcre2_match_data_16* data_;
  pcre2_match_context_16* context_;
};

}  // namespace tvcheck::internal

#endif  // TVCHECK_REGEX_MATCHER_H_
