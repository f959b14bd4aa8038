// Compiling a pattern for PCRE2 with JavaScript's reading of it, JIT where
// available.
#include "regex/compiled_pattern.h"

#include <cstdint>
#include <string>

#include "regex/pattern_for_engine.h"

namespace tvcheck::internal {
namespace {

// How PCRE2 is set up to read patterns the way JavaScript (ES3/ES5) does:
//   PCRE2_UTF                the pattern and subject are UTF-16; a
//                            surrogate pair is one character.
//   PCRE2_ALT_BSUX           \uhhhh is a code unit, \xhh takes exactly two
//                            digits, and \u, \x, \U without them are the
//                            letters themselves. PCRE2_EXTRA_ALT_BSUX stays
//                            off: \u{...} is not ES5.
//   PCRE2_MATCH_UNSET_BACKREF  a back-reference to a group that has not taken
//                            part matches the empty string.
//   PCRE2_DOLLAR_ENDONLY     $ without multi-line matches only at the very
//                            end, not before a final line feed.
//   PCRE2_ALLOW_EMPTY_CLASS  [] matches nothing and [^] any character.
//   PCRE2_CASELESS           case-insensitive (Unicode simple folding for
//                            letters beyond ASCII, as UTF mode gives).
//   PCRE2_MULTILINE          ^ and $ also at line feeds.
//   PCRE2_ALT_CIRCUMFLEX     multi-line ^ also after a line feed that ends
//                            the subject.
//   newline LF               "." refuses only a line feed (it takes a CR), and
//                            multi-line ^/$ see only line feeds.
// Left off on purpose: PCRE2_UCP (\w \d \s \b stay ASCII as in JavaScript)
// and PCRE2_DOTALL (nothing turns on dot-all).
constexpr std::uint32_t kBaseOptions =
    PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
    PCRE2_DOLLAR_ENDONLY | PCRE2_ALLOW_EMPTY_CLASS;

}  // namespace

std::shared_ptr<const CompiledPattern> CompiledPattern::Compile(
    std::u16string_view pattern, bool ignoreCase, bool multiLine) {
  pcre2_compile_context_16* context = pcre2_compile_context_create_16(nullptr);
  if (context == nullptr) return nullptr;
  pcre2_set_newline_16(context, PCRE2_NEWLINE_LF);
  std::uint32_t options = kBaseOptions;
  if (ignoreCase) options |= PCRE2_CASELESS;
  if (multiLine) options |= PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX;
  static constexpr char16_t kEmpty[] = u"";
  const std::u16string written = PatternForEngine(pattern, ignoreCase);
  // The search may go through the subject a stretch at a time (see
  // Matcher::Match), except where the pattern can tell: \G asserts the
  // place where matching started, and verbs such as (*COMMIT) or (*SKIP)
  // steer the search from place to place.
  const bool inStretches = written.find(u"\\G") == std::u16string::npos &&
                           written.find(u"(*") == std::u16string::npos;
  if (inStretches) options |= PCRE2_USE_OFFSET_LIMIT;
  auto compile = [&](std::uint32_t extra) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code_16* code = pcre2_compile_16(
        reinterpret_cast<PCRE2_SPTR16>(written.empty() ? kEmpty
                                                       : written.data()),
        written.size(), options | extra, &error, &errorOffset, context);
    // The interpreter stays in use where the JIT is unavailable.
    if (code != nullptr) pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE);
    return code;
  };
  pcre2_code_16* code = compile(0);
  if (code == nullptr) {
    pcre2_compile_context_free_16(context);
    return nullptr;
  }
  std::uint32_t groups = 0;
  pcre2_pattern_info_16(code, PCRE2_INFO_CAPTURECOUNT, &groups);
  auto compiled = std::shared_ptr<CompiledPattern>(
      new CompiledPattern(code, static_cast<int>(groups)));
  compiled->searchesInStretches_ = inStretches;
  compiled->literal_ = FindLeadingLiteral(
      pattern, ignoreCase, /*sAndKPinned=*/!ignoreCase || written != pattern);
  // With a leading literal, the places worth trying are found by a vector
  // search and tried one at a time by an anchored copy of the pattern;
  // left to itself the engine would stop at every "s" of a page. The JIT
  // takes anchoring only at compile time.
  if (!compiled->literal_.units.empty()) {
    compiled->anchored_ = compile(PCRE2_ANCHORED);
  }
  pcre2_compile_context_free_16(context);
  return compiled;
}

}  // namespace tvcheck::internal
