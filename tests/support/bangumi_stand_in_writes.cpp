// The stand-in's answers to the logged-in user's writes: a subject
// collected, episodes marked watched.
#include <algorithm>
#include <charconv>

#include "tests/support/bangumi_stand_in_answers.h"
#include "tests/support/http_message.h"

namespace tvcheck::testing::stand_in {
namespace {

// The collection type 在看 and the episode collection types 看过 and none.
constexpr int kDoing = 3;
constexpr int kEpisodeWatched = 2;
constexpr int kEpisodeNone = 0;

// Empty-body response whose reason phrase follows the status: 202 gives Accepted, and any other
// status gives No Content.
std::string NoContent(int status) {
  return HttpResponse("", {},
                      "HTTP/1.1 " + std::to_string(status) + " " +
                          (status == 202 ? "Accepted" : "No Content"));
}

// The request's body as a JSON object, or BadRequest.
Json BodyObject(const StandInRequest& request) {
  // Parsed without exceptions. Text that is not JSON comes back discarded and is refused together
  // with JSON that is not an object.
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    throw BadRequest("request body must be a JSON object");
  }
  return body;
}

// Returns a pointer into user.collection that stays valid only until that vector next grows.
StandInCollected* Collected(StandInUser& user, long long subjectId) {
  const auto found =
      std::find_if(user.collection.begin(), user.collection.end(),
                   [subjectId](const StandInCollected& c) {
                     return c.subjectId == subjectId;
                   });
  return found == user.collection.end() ? nullptr : &*found;
}

// The main episodes of a subject, in the order of their numbers.
std::vector<const StandInEpisode*> MainEpisodes(const StandInSubject& subject) {
  // Keeps only type-0 episodes, ordered by sort. stable_sort keeps equal sort values in list
  // order, and epStatus is read against this order.
  std::vector<const StandInEpisode*> main;
  for (const StandInEpisode& episode : subject.episodes) {
    if (episode.type == 0) main.push_back(&episode);
  }
  std::ranges::stable_sort(main, {}, &StandInEpisode::sort);
  return main;
}

// POST /v0/users/-/collections/{subject_id}: collects the subject, or
// changes how, with the body's type.
std::string Collect(const StandInSubject& subject, StandInUser& user,
                    const StandInRequest& request) {
  // A missing type defaults to kDoing, which is 3, and only 1 to 5 is accepted. Collecting a
  // subject that is already collected changes its type and keeps its epStatus.
  const Json body = BodyObject(request);
  const int type = body.value("type", kDoing);
  if (type < 1 || type > 5) throw BadRequest("type must be from 1 to 5");
  StandInCollected* collected = Collected(user, subject.id);
  if (collected == nullptr) {
    // Fields not named here take the default values declared in StandInCollected.
    user.collection.push_back(
        {.subjectId = subject.id, .subjectType = subject.type, .type = type});
  } else {
    collected->type = type;
  }
  return NoContent(202);
}

// PATCH /v0/users/-/collections/{subject_id}/episodes: marks the episodes,
// then counts the subject's watched main episodes again.
std::string MarkEpisodes(const StandInSubject& subject, StandInUser& user,
                         const StandInRequest& request) {
  // The subject must already be collected; this is checked before the body is parsed.
  StandInCollected* collected = Collected(user, subject.id);
  if (collected == nullptr) {
    throw BadRequest("subject is not collected by user");
  }
  const Json body = BodyObject(request);
  const Json ids = body.value("episode_id", Json());
  const int type = body.value("type", -1);
  // type must be 0, 1, 2 or 3. Only 2 adds the ids to the watched set; every other accepted type
  // removes them.
  if (!ids.is_array() || (type != kEpisodeWatched && type != kEpisodeNone &&
                          type != 1 && type != 3)) {
    throw BadRequest("episode_id must be an array and type from 0 to 3");
  }
  const std::vector<const StandInEpisode*> main = MainEpisodes(subject);
  std::set<long long>& watched = user.watched[subject.id];
  // An empty watched set is first seeded from epStatus with that many main episodes from the
  // front. With epStatus 3 and main episodes sorted 1 to 12, the first three count as watched
  // before this request applies.
  if (watched.empty()) {
    for (int i = 0; i < collected->epStatus && i < std::ssize(main); ++i) {
      watched.insert(main[static_cast<std::size_t>(i)]->id);
    }
  }
  // Each id is checked against all of the subject's episodes, not only the main ones. An unknown
  // id throws partway through, after the earlier ids have already changed the set.
  for (const Json& id : ids) {
    const bool ofSubject =
        id.is_number_integer() &&
        std::ranges::any_of(subject.episodes, [&id](const StandInEpisode& e) {
          return e.id == id.get<long long>();
        });
    if (!ofSubject) throw BadRequest("episode ID not valid");
    if (type == kEpisodeWatched) {
      watched.insert(id.get<long long>());
    } else {
      watched.erase(id.get<long long>());
    }
  }
  // epStatus becomes the number of main episodes in the watched set, so marking a special episode
  // changes the set but not the count.
  collected->epStatus = static_cast<int>(std::ranges::count_if(
      main,
      [&watched](const StandInEpisode* e) { return watched.count(e->id); }));
  return NoContent(204);
}

}  // namespace

std::optional<std::string> AnswerWriteRequest(
    const std::vector<StandInSubject>& subjects,
    std::vector<StandInUser>& users, const StandInRequest& request) {
  // Only paths under the "-" username, meaning the token's own user, are writes.
  constexpr std::string_view kOwn = "/v0/users/-/collections/";
  std::string_view path(request.path);
  if (!path.starts_with(kOwn)) return std::nullopt;
  path.remove_prefix(kOwn.size());
  constexpr std::string_view kEpisodes = "/episodes";
  // The id is what remains after the prefix and an optional /episodes suffix. It must parse whole,
  // or this answerer does not handle the path.
  const bool episodes = path.ends_with(kEpisodes);
  if (episodes) path.remove_suffix(kEpisodes.size());
  long long subjectId = 0;
  const auto [end, error] =
      std::from_chars(path.data(), path.data() + path.size(), subjectId);
  if (path.empty() || error != std::errc() ||
      end != path.data() + path.size()) {
    return std::nullopt;
  }
  // Collections take POST and episodes take PATCH. The method is checked before the token, so a
  // wrong method gets 405 even without a login.
  const std::string_view method = episodes ? "PATCH" : "POST";
  if (request.method != method) {
    return ErrorResponse(405, "method not allowed", request.target);
  }
  const StandInUser* tokenUser = TokenUser(users, request);
  if (tokenUser == nullptr) {
    return ErrorResponse(401, "you need to login before modify or read data",
                         request.target);
  }
  // TokenUser returns a const pointer; its offset into users recovers a mutable reference to the
  // same element, so the writes change the shared user list.
  StandInUser& user = users[static_cast<std::size_t>(tokenUser - users.data())];
  const StandInSubject* subject = FindSubject(subjects, subjectId);
  if (subject == nullptr) {
    return ErrorResponse(404, "subject not found", request.target);
  }
  return episodes ? MarkEpisodes(*subject, user, request)
                  : Collect(*subject, user, request);
}

}  // namespace tvcheck::testing::stand_in
