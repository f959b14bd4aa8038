// Telling Bangumi where the logged-in user is in a series: the subject
// collected as 在看 when it was not in the user's collection, then every
// aired main episode up to the one watched marked 看过.
#ifndef TVCHECK_BANGUMI_PROGRESS_WRITE_H_
#define TVCHECK_BANGUMI_PROGRESS_WRITE_H_

#include <vector>

#include "bangumi/look_up.h"

namespace tvcheck::bangumi {

struct ProgressWrite {
  // kFound once written; kFailed with why, as a look-up fails (a refused
  // token is kHttpError with 401).
  LookUp asked;
  bool collected = false;           // the subject was collected as 在看 first
  std::vector<long long> episodes;  // the ids marked 看过
};

// With settings.token: GET /v0/me for the user, GET
// /v0/users/{username}/collections/{subject} (404: not collected, then POST
// /v0/users/-/collections/{subject} {"type": 3}), the subject's main
// episodes, and PATCH /v0/users/-/collections/{subject}/episodes marking
// those aired by today whose number (sort) is at most seen as watched
// ("type": 2). Episodes not yet aired are never marked; with none to mark,
// no PATCH is sent.
ProgressWrite WriteProgress(long long subjectId, long long seen,
                            const Settings& settings);

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_PROGRESS_WRITE_H_
