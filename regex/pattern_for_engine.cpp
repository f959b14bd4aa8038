// The pattern rewritten for PCRE2: literal s and k pinned to their ASCII
// cases under case-insensitive matching.
#include "regex/pattern_for_engine.h"

#include <cstddef>

namespace tvcheck::internal {

// Under case-insensitive matching, each literal s/S and k/K outside classes and escapes becomes a
// case-sensitive group; for example "Ks" becomes "(?-i:[kK])(?-i:[sS])".
std::u16string PatternForEngine(std::u16string_view pattern, bool ignoreCase) {
  std::u16string original(pattern);
  if (!ignoreCase) return original;
  std::u16string out;
  out.reserve(pattern.size() + 16);
  bool inClass = false;
  const std::size_t n = pattern.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = pattern[i];
    const char16_t next = i + 1 < n ? pattern[i + 1] : u'\0';
    if (c == u'\\') {
      // \Q...\E quoting, \k and \g references and \p/\P properties change how the rest reads, so
      // the rewrite gives way to the pattern unchanged.
      if (next == u'Q' || next == u'E' || next == u'k' || next == u'g' ||
          next == u'p' || next == u'P') {
        return original;
      }
      out.push_back(c);
      // The escaped unit is copied as it stands, so \s keeps its meaning and is not rewritten.
      if (i + 1 < n) out.push_back(pattern[++i]);
      // \cX: the letter belongs to the escape.
      if (next == u'c' && i + 1 < n) out.push_back(pattern[++i]);
      continue;
    }
    if (inClass) {
      // Letters inside a class stay unchanged; a POSIX-style [: [. [= form ends the rewrite.
      if (c == u'[' && (next == u':' || next == u'.' || next == u'=')) {
        return original;
      }
      if (c == u']') inClass = false;
      out.push_back(c);
      continue;
    }
    if (c == u'[') {
      inClass = true;
      out.push_back(c);
      if (next == u'^') out.push_back(pattern[++i]);
      continue;
    }
    // Verbs and groups other than (?:, lookahead and lookbehind may hold names or option letters,
    // so they keep the original.
    if (c == u'(' && next == u'*') return original;
    if (c == u'(' && next == u'?') {
      const char16_t kind = i + 2 < n ? pattern[i + 2] : u'\0';
      const char16_t after = i + 3 < n ? pattern[i + 3] : u'\0';
      const bool plain = kind == u':' || kind == u'=' || kind == u'!' ||
                         (kind == u'<' && (after == u'=' || after == u'!'));
      if (!plain) return original;
    }
    if (c == u's' || c == u'S') {
      out += u"(?-i:[sS])";
    } else if (c == u'k' || c == u'K') {
      out += u"(?-i:[kK])";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace tvcheck::internal
