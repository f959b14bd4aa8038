// A Bangumi subject (an anime or a live-action series) and its episodes as
// tvcheck uses them, and which search result a typed title means.
#include "bangumi/subject.h"

#include <charconv>

#include "text/case_fold.h"
#include "text/name_key.h"

namespace tvcheck::bangumi {
namespace {

// Beyond 2^53 a JSON number no longer holds every whole number.
constexpr long long kMaxSubjectId = 9007199254740992LL;

std::optional<long long> SubjectNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  long long id = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (error != std::errc() || end != digits.data() + digits.size() || id < 1 ||
      id > kMaxSubjectId) {
    return std::nullopt;
  }
  return id;
}

}  // namespace

std::string SubjectUrl(long long id) {
  return "https://bgm.tv/subject/" + std::to_string(id);
}

const Subject* PickSubject(const std::vector<Subject>& results,
                           std::string_view titleUtf8) {
  const std::string wanted = NameKey(titleUtf8);
  if (wanted.empty()) return nullptr;
  const auto matches = [&wanted](std::string_view name) {
    return NameKey(name) == wanted;
  };
  for (const Subject& subject : results) {
    if (matches(subject.nameCn) || matches(subject.name)) return &subject;
    for (const std::string& alias : subject.aliases) {
      if (matches(alias)) return &subject;
    }
  }
  return nullptr;
}

std::optional<long long> ParseSubjectReference(std::string_view text) {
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
