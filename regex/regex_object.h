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
  RegexObject(const RegexObject& other);
  RegexObject& operator=(const RegexObject& other);

  // Compiles the pattern and runs it over the subject. True when a match
  // collection exists (which may be empty). quotePlaceholder: "#引号" in the
  // pattern stands for a double quote.
  bool Create(std::string_view pattern, std::string_view subject,
              bool caseSensitive = false, bool multiLine = true,
              bool global = true, bool quotePlaceholder = false);

  Text GetPattern() const;
  Text ReplaceMatches(std::string_view replacement) const;
  int MatchCount() const;
  // matchIndex is 1-based. position, when given, always receives a value.
  Text MatchText(int matchIndex, int* position = nullptr) const;
  Text SubmatchText(int matchIndex, int submatchIndex,
                    int* position = nullptr) const;
  int SubmatchCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tvcheck

#endif  // TVCHECK_REGEX_REGEX_OBJECT_H_
