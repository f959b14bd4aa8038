// Replacement text: JavaScript's replacement syntax expanded for one match.
#include "regex/replacement.h"

#include <cstddef>

namespace tvcheck::internal {
namespace {

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

}  // namespace

void AppendReplacement(const MatchCollection& matches, int matchIndex,
                       std::u16string_view replacement, std::u16string& out) {
  const std::u16string_view subject = matches.Subject();
  const auto whole = matches.Span(matchIndex, 0);
  // When the match has no span, begin and end are both 0, so $& and $` add nothing and $' adds the
  // whole subject.
  const std::size_t begin = whole ? whole->first : 0;
  const std::size_t end = whole ? whole->first + whole->second : 0;
  const int groups = matches.Groups();
  std::size_t i = 0;
  while (i < replacement.size()) {
    const char16_t unit = replacement[i];
    // Any unit other than $ is copied as it is, and so is a $ that ends the replacement, since
    // nothing follows it.
    if (unit != u'$' || i + 1 == replacement.size()) {
      out.push_back(unit);
      ++i;
      continue;
    }
    const char16_t next = replacement[i + 1];
    if (next == u'$') {
      out.push_back(u'$');
      i += 2;
    } else if (next == u'&') {
      out.append(subject.substr(begin, end - begin));
      i += 2;
    } else if (next == u'`') {
      out.append(subject.substr(0, begin));
      i += 2;
    } else if (next == u'\'') {
      out.append(subject.substr(end));
      i += 2;
    } else if (IsDigit(next)) {
      int group = next - u'0';
      std::size_t digits = 1;
      // Two digits are taken only when they name an existing group. With 12 groups "$12" is group
      // 12; with 5 groups it is group 1 followed by a literal 2. "$05" is group 5 when there are
      // at least 5.
      if (i + 2 < replacement.size() && IsDigit(replacement[i + 2])) {
        const int twoDigit = group * 10 + (replacement[i + 2] - u'0');
        if (twoDigit >= 1 && twoDigit <= groups) {
          group = twoDigit;
          digits = 2;
        }
      }
      // For $0 or a group past the count, only the $ is written and one unit consumed, so the
      // digits are copied as plain text on the next passes.
      if (group == 0 || group > groups) {
        out.push_back(u'$');
        ++i;
      } else {
        out.append(matches.Piece(matchIndex, group));
        i += 1 + digits;
      }
    } else {
      out.push_back(u'$');
      ++i;
    }
  }
}

}  // namespace tvcheck::internal
