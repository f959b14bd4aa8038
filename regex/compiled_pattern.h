// A pattern compiled by PCRE2 (16-bit code units, JIT), with its leading
// literal and an anchored copy for trying single places.
#ifndef TVCHECK_REGEX_COMPILED_PATTERN_H_
#define TVCHECK_REGEX_COMPILED_PATTERN_H_

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <string_view>

#include "regex/leading_literal.h"

namespace tvcheck::internal {

// A compiled pattern; immutable once built, so engines and their copies may
// share it.
class CompiledPattern {
 public:
  // The pattern compiled with JIT where it is available; absent when PCRE2
  // rejects it.
  static std::shared_ptr<const CompiledPattern> Compile(
      std::u16string_view pattern, bool ignoreCase, bool multiLine);

  ~CompiledPattern() {
    pcre2_code_free_16(anchored_);
    pcre2_code_free_16(code_);
  }
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;

  const pcre2_code_16* code() const { return code_; }
  int groups() const { return groups_; }
  const LeadingLiteral& literal() const { return literal_; }
  // The pattern anchored at the start offset; absent without a literal.
  const pcre2_code_16* anchored() const { return anchored_; }
  // Whether code() may search a stretch of start places at a time.
  bool searchesInStretches() const { return searchesInStretches_; }

 private:
  CompiledPattern(pcre2_code_16* code, int groups)
      : code_(code), groups_(groups) {}

  pcre2_code_16* code_;
  int groups_;
  LeadingLiteral literal_;
  pcre2_code_16* anchored_ = nullptr;
  bool searchesInStretches_ = false;
};

}  // namespace tvcheck::internal

#endif  // TVCHECK_REGEX_COMPILED_PATTERN_H_
