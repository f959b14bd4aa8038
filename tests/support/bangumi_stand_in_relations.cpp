// The stand-in's answer to GET /v0/subjects/ID/subjects.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/support/bangumi_stand_in.h"

namespace tvcheck::testing {

// Builds the relations array in the order of subject.relations, finding each related id in
// subjects by a linear search. A relation whose id names no subject in the list is skipped instead
// of failing, so a subject with no relations, or only dangling ones, gives "[]".
std::string RelatedSubjectsJson(const std::vector<StandInSubject>& subjects,
                                const StandInSubject& subject) {
  // ordered_json, not json, so each object's keys are dumped in the order listed below instead of
  // being sorted alphabetically.
  nlohmann::ordered_json related = nlohmann::ordered_json::array();
  for (const StandInRelation& relation : subject.relations) {
    const auto other = std::find_if(subjects.begin(), subjects.end(),
                                    [&relation](const StandInSubject& s) {
                                      return s.id == relation.subjectId;
                                    });
    if (other == subjects.end()) continue;
    // The fields in the order the live server writes them.
    related.push_back({{"images",
                        {{"small", ""},
                         {"grid", ""},
                         {"large", ""},
                         {"medium", ""},
                         {"common", ""}}},
                       {"name", other->name},
                       {"name_cn", other->nameCn},
                       {"relation", relation.relation},
                       {"type", other->type},
                       {"id", other->id}});
  }
  return related.dump();
}

}  // namespace tvcheck::testing
