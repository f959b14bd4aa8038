// A Bangumi subject (an anime or a live-action series) and its episodes as
// tvcheck uses them, and which search result a typed title means.
#ifndef TVCHECK_BANGUMI_SUBJECT_H_
#define TVCHECK_BANGUMI_SUBJECT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvcheck::bangumi {

// Every member has an initializer, so that designated initializers may
// leave any out.
struct Subject {
  long long id = 0;
  std::string name{};     // the original name
  std::string nameCn{};   // the Chinese name, "" when it has none
  int eps = 0;            // episodes the wiki announces, 0 when unknown
  int totalEpisodes = 0;  // episodes the database lists

  bool operator==(const Subject&) const = default;
};

// The subject's page for people: "https://bgm.tv/subject/ID".
std::string SubjectUrl(long long id);

// Episode types the API gives; only main episodes count for airing.
inline constexpr int kMainEpisode = 0;

struct Episode {
  int type = kMainEpisode;
  double sort = 0;             // order among episodes of its type
  std::optional<double> ep{};  // number within the subject, when given
  std::string airdate{};       // "YYYY-MM-DD", or "" when not known

  // The number people know the episode by: ep, else sort.
  double Number() const { return ep.value_or(sort); }
};

// The result a title means: the first whose name_cn or name equals the title
// once both are trimmed of white space and case-folded; else the first
// result; nullptr when there are none. An empty name matches nothing.
const Subject* PickSubject(const std::vector<Subject>& results,
                           std::string_view titleUtf8);

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_SUBJECT_H_
