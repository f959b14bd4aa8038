// Which of a service's search results a typed title names. A search fills
// its page with look-alikes, and a sequel's name often differs from its
// series' only by punctuation ("けいおん!" and "けいおん!!"), so exact names
// decide first and the looser comparison only when it is unambiguous.
#ifndef TVCHECK_TEXT_NAME_MATCH_H_
#define TVCHECK_TEXT_NAME_MATCH_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvcheck {

struct TitleMatch {
  // The result the title names; nothing when none does or when the looser
  // comparison is left with several.
  std::optional<std::size_t> picked;
  // When only the looser comparison matched, and it matched several: those
  // results, in their order.
  std::vector<std::size_t> ambiguous;
};

// names[i] holds every name of result i. The first result one of whose
// names has the title's ExactNameKey (text/name_key.h) is picked; failing that,
// the one result one of whose names has the title's NameKey, when exactly one
// has. A title whose key is empty matches nothing.
TitleMatch MatchTitle(std::string_view titleUtf8,
                      const std::vector<std::vector<std::string>>& names);

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_NAME_MATCH_H_
