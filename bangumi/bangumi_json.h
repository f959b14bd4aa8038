// The JSON of the Bangumi API as tvcheck writes and reads it: the search
// request body, paged search results, one subject, paged episodes, a
// user's paged collection, a subject's relations and error bodies. Readers
// check the fields they use against the API's description (name, type,
// presence) and say where an answer departs from it.
#ifndef TVCHECK_BANGUMI_BANGUMI_JSON_H_
#define TVCHECK_BANGUMI_BANGUMI_JSON_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bangumi/subject.h"

namespace tvcheck::bangumi {

// Either the value read, or what is wrong with the JSON
// ("data[0].name_cn: expected a string, got null").
template <typename T>
struct JsonRead {
  std::optional<T> value;
  std::string error;
};

struct SubjectPage {
  long long total = 0;
  std::vector<Subject> subjects;
};

struct EpisodePage {
  long long total = 0;
  std::vector<Episode> episodes;
};

// The user a token belongs to.
struct User {
  std::string username;
  std::string nickname;
};

struct CollectionPage {
  long long total = 0;
  std::vector<CollectedSubject> items;
};

// A subject related to another, and how ("续集", "前传", "番外篇", ...).
struct RelatedSubject {
  Subject subject;  // id, type, name and name_cn
  std::string relation;

  bool operator==(const RelatedSubject&) const = default;
};

// The body of POST /v0/search/subjects for a title: the keyword, and a filter
// to anime (type 2) and live action (type 6), compact and in that order.
// Bytes of the title that are not UTF-8 become U+FFFD.
std::string SearchRequestBody(std::string_view titleUtf8);

// POST /v0/search/subjects answers a page of subjects.
JsonRead<SubjectPage> ReadSubjectPage(std::string_view json);
// GET /v0/subjects/{id} answers one subject.
JsonRead<Subject> ReadSubject(std::string_view json);
// GET /v0/episodes answers a page of episodes.
JsonRead<EpisodePage> ReadEpisodePage(std::string_view json);

// GET /v0/users/{username}/collections answers a page of collected
// subjects. Only subject_id, ep_status and the subject's names are read: a
// missing or null ep_status is 0, a missing or null name or name_cn is "",
// but a subject with neither name cannot be listed and is an error.
JsonRead<CollectionPage> ReadCollectionPage(std::string_view json);

// GET /v0/me answers the user the token belongs to.
JsonRead<User> ReadUser(std::string_view json);
// GET /v0/subjects/{id}/subjects answers an array of related subjects, in
// the server's order. Each needs id, type, name, name_cn and relation, as the
// description requires; images and any other field are not read.
JsonRead<std::vector<RelatedSubject>> ReadRelatedSubjects(
    std::string_view json);

// The title and description of an error body ("Not Found: ..."), or "" when
// the body is not one.
std::string ReadErrorDetail(std::string_view json);

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_BANGUMI_JSON_H_
