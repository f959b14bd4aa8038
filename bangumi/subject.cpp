#include "bangumi/subject.h"

#include "text/case_fold.h"

namespace tvcheck::bangumi {
namespace {

std::string MatchKey(std::string_view name) {
  return FoldUtf8Case(TrimUtf8Space(name));
}

}  // namespace

std::string SubjectUrl(long long id) {
  return "https://bgm.tv/subject/" + std::to_string(id);
}

const Subject* PickSubject(const std::vector<Subject>& results,
                           std::string_view titleUtf8) {
  const std::string wanted = MatchKey(titleUtf8);
  const auto matches = [&wanted](std::string_view name) {
    // Many subjects have no Chinese name: "" must not match a blank title.
    const std::string key = MatchKey(name);
    return !key.empty() && key == wanted;
  };
  for (const Subject& subject : results) {
    if (matches(subject.nameCn) || matches(subject.name)) return &subject;
  }
  return results.empty() ? nullptr : &results.front();
}

}  // namespace tvcheck::bangumi
