// A Bangumi subject (an anime or a live-action series) and its episodes as
// tvcheck uses them, and which search result a typed title means.
#include "bangumi/subject.h"

#include <charconv>

#include "text/case_fold.h"
#include "text/entity_id.h"
#include "text/name_match.h"

namespace tvcheck::bangumi {
namespace {

// At most 16 digits keeps the value well inside long long, so from_chars cannot overflow; the end
// check rejects any trailing text, and the number must also pass IsEntityId.
std::optional<long long> SubjectNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  long long id = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (error != std::errc() || end != digits.data() + digits.size() ||
      !IsEntityId(id)) {
    return std::nullopt;
  }
  return id;
}

}  // namespace

std::string SubjectUrl(long long id) {
  return "https://bgm.tv/subject/" + std::to_string(id);
}

Pick PickSubject(const std::vector<Subject>& results,
                 std::string_view titleUtf8) {
  // One name list per result, in the same order as results, so each index MatchTitle returns maps
  // straight back to results[i]; nameCn is pushed even when empty, ahead of name and the aliases.
  std::vector<std::vector<std::string>> names;
  names.reserve(results.size());
  for (const Subject& subject : results) {
    std::vector<std::string>& of = names.emplace_back();
    of.push_back(subject.nameCn);
    of.push_back(subject.name);
    of.insert(of.end(), subject.aliases.begin(), subject.aliases.end());
  }
  const TitleMatch match = MatchTitle(titleUtf8, names);
  Pick pick;
  // The pointers point into results and stay valid only while the caller keeps that vector.
  if (match.picked) pick.subject = &results[*match.picked];
  for (const std::size_t i : match.ambiguous) {
    pick.ambiguous.push_back(&results[i]);
  }
  return pick;
}

std::optional<long long> ParseSubjectReference(std::string_view text) {
  // Surrounding spaces are dropped first, so " 455981 " reads the same as "455981".
  text = TrimUtf8Space(text);
  if (!text.empty() &&
      text.find_first_not_of("0123456789") == std::string_view::npos) {
    return SubjectNumber(text);
  }
  for (std::string_view scheme : {"https://", "http://"}) {
    if (!text.starts_with(scheme)) continue;
    text.remove_prefix(scheme.size());
    for (std::string_view host : {"bgm.tv", "bangumi.tv", "chii.in"}) {
      const std::string prefix = std::string(host) + "/subject/";
      if (!text.starts_with(prefix)) continue;
      std::string_view id = text.substr(prefix.size());
      if (id.ends_with('/')) id.remove_suffix(1);
      if (id.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
      }
      return SubjectNumber(id);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tvcheck::bangumi
