// A subject's next season, from the relations Bangumi keeps between
// subjects: the one it names 续集 (sequel).
#ifndef TVCHECK_BANGUMI_SEQUEL_H_
#define TVCHECK_BANGUMI_SEQUEL_H_

#include <optional>
#include <string_view>
#include <vector>

#include "bangumi/bangumi_json.h"
#include "bangumi/look_up.h"
#include "bangumi/subject.h"

namespace tvcheck::bangumi {

// The relation Bangumi's pages and API name a next season by.
inline constexpr std::string_view kSequelRelation = "续集";

// The first related subject, in the server's order, whose relation is 续集
// and which is anime or live action (a sequel that is a book, a game or
// music is not a series to follow) and has a name to list it by; null when
// none is.
const RelatedSubject* PickSequel(const std::vector<RelatedSubject>& related);

struct SequelLookUp {
  // kFound when the relations were read, whether or not they hold a
  // sequel; kFailed with why, as a look-up fails; and the requests made.
  LookUp asked;
  std::optional<Subject> sequel;
};

// GET /v0/subjects/ID/subjects, under the session's rules (agent, count,
// the one retry after Retry-After), and PickSequel over the answer. Any
// error status, a 404 included, is a failure: the subject was just read.
SequelLookUp FindSequel(long long subjectId, const Settings& settings);

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_SEQUEL_H_
