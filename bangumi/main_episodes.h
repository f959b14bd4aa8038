// A subject's main episodes, read page by page from the Bangumi API, and
// what the user's count of watched episodes means in their numbers.
#ifndef TVCHECK_BANGUMI_MAIN_EPISODES_H_
#define TVCHECK_BANGUMI_MAIN_EPISODES_H_

#include <optional>
#include <vector>

#include "bangumi/session.h"
#include "bangumi/subject.h"

namespace tvcheck::bangumi {

// GET /v0/episodes?subject_id=ID&type=0, page after page up to the total the
// answers give. An empty first answer is a subject without episodes. A page
// that brings nothing new before the total is reached, or more than
// kMaxEpisodePages, means the server does not page as described: the answer
// is unreadable rather than endless. Nothing once the session has failed.
std::optional<std::vector<Episode>> MainEpisodes(Session& session,
                                                 long long subjectId);

// The number (sort) of the episode a user who marked count main episodes
// watched has reached: the count-th main episode in ascending sort, whatever
// order they are listed in (specials never count); the last one when count
// reaches the number listed; 0 for a count of 0 or no main episode.
double EpisodeReached(const std::vector<Episode>& episodes, long long count);

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_MAIN_EPISODES_H_
