// A subject's next season, from its relations.
#include "bangumi/sequel.h"

#include <string>

#include "bangumi/session.h"

namespace tvcheck::bangumi {

const RelatedSubject* PickSequel(const std::vector<RelatedSubject>& related) {
  for (const RelatedSubject& item : related) {
    const int type = item.subject.type;
    // Both the type and a name are required, so a 续集 whose type is not given (0) or that has no
    // name in either field is passed over for a later one.
    if (item.relation == kSequelRelation &&
        (type == kAnimeType || type == kLiveActionType) &&
        (!item.subject.name.empty() || !item.subject.nameCn.empty())) {
      return &item;
    }
  }
  return nullptr;
}

SequelLookUp FindSequel(long long subjectId, const Settings& settings) {
  SequelLookUp found;
  Session session(settings, found.asked);
  const std::optional<std::vector<RelatedSubject>> related = session.Ask(
      "GET", "/v0/subjects/" + std::to_string(subjectId) + "/subjects",
      ReadRelatedSubjects);
  if (!related.has_value()) return found;
  // kFound is set before picking, so relations without a sequel still count as found, with sequel
  // left empty.
  found.asked.kind = LookUp::Kind::kFound;
  found.asked.subject.id = subjectId;
  if (const RelatedSubject* sequel = PickSequel(*related)) {
    // The subject is copied out because the pointer points into related, which ends with this
    // function.
    found.sequel = sequel->subject;
  }
  return found;
}

}  // namespace tvcheck::bangumi
