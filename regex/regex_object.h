// One regular expression run over one subject, with quiet failures: a pattern
// the engine rejects, or a question about a match that does not exist, gives
// "", 0 or false. JavaScript-like semantics; positions in UTF-16 code units.
#ifndef TVCHECK_REGEX_REGEX_OBJECT_H_
#define TVCHECK_REGEX_REGEX_OBJECT_H_

#include <memory>
#include <string_view>

#include "text/text.h"

namespace tvcheck {

class RegexObject {
 public:
  RegexObject();
  ~RegexObject();
  // A copy shares the source's engine and match collection (both immutable)
  // and holds its own copy of the subject.
  RegexObject(const RegexObject& other);
  RegexObject& operator=(const RegexObject& other);

  // Compiles the pattern and runs it over the subject. True when a match
  // collection exists (which may be empty); false only for a pattern the
  // engine rejects. quotePlaceholder: "#引号" in the pattern stands for a
  // double quote.
  //
  // A run is bounded: the attempt at one start place may take so many
  // backtracking steps, and all the attempts of the run together so many
  // more (fixed counts, the same on every machine). A run that reaches either
  // bound ends there quietly, keeping the matches found before it: Create is
  // still true and the queries answer for those matches, as if the subject had
  // no further match.
  bool Create(std::string_view pattern, std::string_view subject,
              bool caseSensitive = false, bool multiLine = true,
              bool global = true, bool quotePlaceholder = false);

  // The pattern as written by the last Create (placeholders replaced).
  Text GetPattern() const;
  // The subject of the last Create with its matches (all with global, else
  // the first) replaced; JavaScript replacement syntax ($1..$99, $&, $`, $',
  // $$). The pattern runs again, within the same bounds, so it finds the
  // same matches.
  Text ReplaceMatches(std::string_view replacement) const;
  int MatchCount() const;
  // matchIndex is 1-based. position, when given, always receives a value: the
  // 0-based byte offset in the subject where the text is found searching from
  // the match's UTF-16 offset taken as a 1-based byte position, or -2.
  Text MatchText(int matchIndex, int* position = nullptr) const;
  // submatchIndex is 1-based; a group that took no part gives "". The
  // position is sought from the whole match's offset, as for MatchText.
  Text SubmatchText(int matchIndex, int submatchIndex,
                    int* position = nullptr) const;
  // The group count of the first match; 0 without a match.
  int SubmatchCount() const;

 private:
  friend struct RegexObjectInternals;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tvcheck

#endif  // TVCHECK_REGEX_REGEX_OBJECT_H_
