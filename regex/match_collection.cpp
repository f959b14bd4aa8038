// The match collection: running a compiled pattern over a subject, match
// after match, the way JavaScript's global search steps on.
#include "regex/match_collection.h"

#include <algorithm>

#include "regex/matcher.h"

namespace tvcheck::internal {

MatchCollection MatchCollection::Run(const CompiledPattern& compiled,
                                     std::u16string subject, bool global) {
  MatchCollection result;
  result.subject_ = std::move(subject);
  result.groups_ = compiled.groups();
  Matcher matcher(compiled, result.subject_);
  if (!matcher.Ready()) return result;
  std::size_t start = 0;
  while (start <= result.subject_.size()) {
    const int rc = matcher.FirstMatchFrom(start);
    // No match, a limit reached or a subject that is not valid UTF-16: no
    // (further) match.
    if (rc <= 0) break;
    result.Append(matcher.Ovector(), rc);
    if (!global) break;
    start = result.NextStart(start);
  }
  return result;
}

void MatchCollection::Append(const PCRE2_SIZE* ovector, int rc) {
  const std::size_t slots = SlotsPerMatch();
  offsets_.insert(offsets_.end(), ovector, ovector + slots);
  // Unreported groups past the highest that matched.
  const std::size_t reported =
      std::min(static_cast<std::size_t>(rc) * 2, slots);
  std::fill(offsets_.end() - static_cast<std::ptrdiff_t>(slots - reported),
            offsets_.end(), PCRE2_UNSET);
}

std::size_t MatchCollection::NextStart(std::size_t start) const {
  const PCRE2_SIZE* last = &offsets_[offsets_.size() - SlotsPerMatch()];
  std::size_t next = last[1];
  if (last[1] <= last[0]) {
    next = last[1] + 1;
    if (last[1] + 1 < subject_.size() && IsHighSurrogate(subject_[last[1]]) &&
        IsLowSurrogate(subject_[last[1] + 1])) {
      next = last[1] + 2;
    }
  }
  return next > start ? next : start + 1;
}

}  // namespace tvcheck::internal
