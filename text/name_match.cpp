// Which of a service's search results a typed title names.
#include "text/name_match.h"

#include "text/name_key.h"

namespace tvcheck {

TitleMatch MatchTitle(std::string_view titleUtf8,
                      const std::vector<std::vector<std::string>>& names) {
  TitleMatch match;
  const std::string exact = ExactNameKey(titleUtf8);
  const std::string loose = NameKey(titleUtf8);
  // An empty key would equal the key of any name made only of dropped code points, so such a title
  // picks nothing.
  if (exact.empty() || loose.empty()) return match;
  const auto anyHas = [](const std::vector<std::string>& of,
                         const std::string& key, auto keyOf) {
    for (const std::string& name : of) {
      if (!name.empty() && keyOf(name) == key) return true;
    }
    return false;
  };
  // The first result with an exact match wins, even when later ones also match; ambiguous then
  // stays empty.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (anyHas(names[i], exact, ExactNameKey)) {
      match.picked = i;
      return match;
    }
  }
  std::vector<std::size_t> loosely;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (anyHas(names[i], loose, NameKey)) loosely.push_back(i);
  }
  // A title "けいおん" loosely matches both "けいおん!" and "けいおん!!" but neither exactly, so both land in
  // ambiguous.
  if (loosely.size() == 1) {
    match.picked = loosely.front();
  } else if (loosely.size() > 1) {
    match.ambiguous = std::move(loosely);
  }
  return match;
}

}  // namespace tvcheck
