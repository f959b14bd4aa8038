// The match collection: every match of one run, as UTF-16 offsets into the
// subject it keeps.
#ifndef TVCHECK_REGEX_MATCH_COLLECTION_H_
#define TVCHECK_REGEX_MATCH_COLLECTION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regex/compiled_pattern.h"

namespace tvcheck::internal {

// Every match of one run, over the UTF-16 form of the subject. Offsets are in
// UTF-16 code units; a group that took no part holds PCRE2_UNSET.
class MatchCollection {
 public:
  // Runs the pattern over the subject: with global every non-overlapping
  // match from left to right, else the first. After an empty match the next
  // attempt starts one code unit on (two across a surrogate pair), as
  // JavaScript's lastIndex does. Hitting a match, depth or heap limit, or
  // the run's budget, ends the run with the matches found so far.
  static MatchCollection Run(const CompiledPattern& compiled,
                             std::u16string subject, bool global);

  int Count() const {
    return static_cast<int>(offsets_.size() / SlotsPerMatch());
  }
  int Groups() const { return groups_; }
  const std::u16string& Subject() const { return subject_; }

  // Group 0 is the whole match; 1 <= matchIndex <= Count().
  std::optional<std::pair<std::size_t, std::size_t>> Span(int matchIndex,
                                                          int group) const {
    const std::size_t base =
        static_cast<std::size_t>(matchIndex - 1) * SlotsPerMatch() +
        static_cast<std::size_t>(group) * 2;
    const PCRE2_SIZE begin = offsets_[base];
    const PCRE2_SIZE end = offsets_[base + 1];
    if (begin == PCRE2_UNSET || end == PCRE2_UNSET) return std::nullopt;
    // \K may report an end before the start; such a match is empty.
    return std::make_pair(begin, end > begin ? end - begin : 0);
  }

  std::u16string_view Piece(int matchIndex, int group) const {
    const auto span = Span(matchIndex, group);
    if (!span) return {};
    return std::u16string_view(subject_).substr(span->first, span->second);
  }

 private:
  std::size_t SlotsPerMatch() const {
    return (static_cast<std::size_t>(groups_) + 1) * 2;
  }

  // Keeps the match in ovector, for which pcre2_match returned rc (> 0).
  void Append(const PCRE2_SIZE* ovector, int rc);

  // Where the attempt after the last match starts, the one before having
  // started at `start`: the match's end, or one place on from an empty one.
  std::size_t NextStart(std::size_t start) const;

  std::u16string subject_;
  int groups_ = 0;
  std::vector<PCRE2_SIZE> offsets_;
};

}  // namespace tvcheck::internal

#endif  // TVCHECK_REGEX_MATCH_COLLECTION_H_
