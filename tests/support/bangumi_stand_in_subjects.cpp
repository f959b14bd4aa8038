// The stand-in's answers about subjects: the search, one subject, its
// related subjects and its episodes.
#include <algorithm>
#include <charconv>

#include "tests/support/bangumi_stand_in_answers.h"
#include "tests/support/http_message.h"

namespace tvcheck::testing::stand_in {
namespace {

// Bounds the description gives for GET /v0/episodes.
constexpr long long kEpisodeLimitDefault = 100;
// Upper bound handed to IntegerParameter for the episodes limit; the lower bound there is 1,
// unlike the search limit's 0.
constexpr long long kEpisodeLimitMax = 200;
// The description gives no default for the search; the web site shows ten.
constexpr long long kSearchLimitDefault = 10;

// Adds infobox entries only for fields that are set. A non-empty Chinese name gives one key/value
// entry, and non-empty aliases give one entry whose value is an array of {"v": alias} objects. A
// subject with neither gives an empty array.
Json InfoboxJson(const StandInSubject& subject) {
  Json infobox = Json::array();
  if (!subject.nameCn.empty()) {
    infobox.push_back({{"key", "中文名"}, {"value", subject.nameCn}});
  }
  if (!subject.aliases.empty()) {
    Json aliases = Json::array();
    for (const std::string& alias : subject.aliases) {
      aliases.push_back({{"v", alias}});
    }
    infobox.push_back({{"key", "别名"}, {"value", aliases}});
  }
  return infobox;
}

Json SubjectJson(const StandInSubject& subject) {
  Json count = Json::object();
  // The rating histogram gets one key for each score from "1" to "10", each zero, so a client
  // reading rating.count finds all ten keys.
  for (int score = 1; score <= 10; ++score) count[std::to_string(score)] = 0;
  return {
      {"id", subject.id},
      {"type", subject.type},
      {"name", subject.name},
      {"name_cn", subject.nameCn},
      {"summary", subject.summary},
      {"series", false},
      {"nsfw", false},
      {"locked", false},
      {"date", subject.date},
      {"platform", subject.platform},
      {"images", ImagesJson()},
      {"infobox", InfoboxJson(subject)},
      {"volumes", 0},
      {"eps", subject.eps},
      {"total_episodes", subject.totalEpisodes},
      {"rating", {{"rank", 0}, {"total", 0}, {"count", count}, {"score", 0}}},
      {"collection",
       {{"wish", 0},
        {"collect", 0},
        {"doing", 0},
        {"on_hold", 0},
        {"dropped", 0}}},
      {"meta_tags", Json::array()},
      {"tags", Json::array()},
  };
}

// The episode object writes sort, and ep when present, through Number; the other keys follow in a
// fixed order.
Json EpisodeJson(const StandInEpisode& episode, long long subjectId) {
  Json json = {
      {"airdate", episode.airdate}, {"name", episode.name},
      {"name_cn", episode.nameCn},  {"duration", episode.duration},
      {"desc", episode.desc},       {"sort", Number(episode.sort)},
  };
  // An episode with no ep leaves the key out entirely instead of writing null.
  if (episode.ep.has_value()) json["ep"] = Number(*episode.ep);
  json["id"] = episode.id;
  json["subject_id"] = subjectId;
  json["comment"] = episode.comment;
  json["type"] = episode.type;
  json["disc"] = episode.disc;
  json["duration_seconds"] = episode.durationSeconds;
  return json;
}

// The keyword must be a JSON string. A subject matches when the keyword is a byte-wise substring
// of its name, its Chinese name or any alias, so an empty keyword matches every subject of a
// wanted type.
std::string Search(const std::vector<StandInSubject>& subjects,
                   const StandInRequest& request) {
  // rfind at position 0 is a prefix test, so "application/json; charset=utf-8" also passes.
  if (request.Header("Content-Type").rfind("application/json", 0) != 0)
    throw BadRequest("the body must be application/json");
  // Parsed without exceptions: malformed text becomes a discarded value, which is not an object
  // and so fails the next check.
  const nlohmann::json body =
      nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("keyword") ||
      !body["keyword"].is_string())
    throw BadRequest("the body must be an object with a string keyword");
  // An empty list means no type filter, so an explicit empty filter.type array also leaves every
  // type wanted.
  std::vector<int> types;
  if (body.contains("filter")) {
    const nlohmann::json& filter = body["filter"];
    if (!filter.is_object()) throw BadRequest("filter must be an object");
    if (filter.contains("type")) {
      if (!filter["type"].is_array())
        throw BadRequest("filter.type must be an array");
      for (const nlohmann::json& type : filter["type"]) {
        if (!type.is_number_integer())
          throw BadRequest("filter.type must hold subject types");
        types.push_back(type.get<int>());
      }
    }
  }
  // limit may be 0 here, which gives an empty data array while the total still counts every match.
  const long long limit =
      IntegerParameter(request, "limit", kSearchLimitDefault, 0, kUnbounded);
  const long long offset =
      IntegerParameter(request, "offset", 0, 0, kUnbounded);
  const std::string keyword = body["keyword"].get<std::string>();
  std::vector<const StandInSubject*> found;
  for (const StandInSubject& subject : subjects) {
    const bool typeWanted =
        types.empty() ||
        std::find(types.begin(), types.end(), subject.type) != types.end();
    bool named = subject.name.find(keyword) != std::string::npos ||
                 subject.nameCn.find(keyword) != std::string::npos;
    for (const std::string& alias : subject.aliases) {
      named |= alias.find(keyword) != std::string::npos;
    }
    if (typeWanted && named) found.push_back(&subject);
  }
  Json data = Json::array();
  // Pages over the matches in the order of the subject list. With 5 matches, offset 3 and limit
  // 10, i takes 3 and 4; an offset past the end gives an empty page.
  for (long long i = offset;
       i < static_cast<long long>(found.size()) && i < offset + limit; ++i) {
    data.push_back(SubjectJson(*found[static_cast<std::size_t>(i)]));
  }
  return JsonResponse(200, Page(static_cast<long long>(found.size()), limit,
                                offset, std::move(data)));
}

// The id is the whole rest of the path and must parse completely as a positive integer, so
// "/v0/subjects/12x" and "/v0/subjects/0" are both bad requests.
std::string OneSubject(const std::vector<StandInSubject>& subjects,
                       const StandInQuirks& quirks,
                       const StandInRequest& request) {
  const std::string_view idText =
      std::string_view(request.path)
          .substr(std::string_view("/v0/subjects/").size());
  long long id = 0;
  const auto [end, error] =
      std::from_chars(idText.data(), idText.data() + idText.size(), id);
  if (error != std::errc() || end != idText.data() + idText.size() || id < 1)
    throw BadRequest("subject_id must be an integer from 1");
  // Quirks are checked in this order. A merged id is redirected with 302 to its target before any
  // recorded body or real subject is looked at; after that, a recorded body for the id is sent as
  // it stands.
  if (const auto merged = quirks.merged.find(id);
      merged != quirks.merged.end()) {
    return HttpResponse(
        "", {"Location: /v0/subjects/" + std::to_string(merged->second)},
        "HTTP/1.1 302 Found");
  }
  if (const auto body = quirks.subjectBodies.find(id);
      body != quirks.subjectBodies.end()) {
    return RawJsonResponse(body->second);
  }
  const StandInSubject* subject = FindSubject(subjects, id);
  if (subject == nullptr) return NotFound(request);
  return JsonResponse(200, SubjectJson(*subject));
}

// GET /v0/subjects/ID/subjects.
std::string Relations(const std::vector<StandInSubject>& subjects,
                      const StandInQuirks& quirks,
                      const StandInRequest& request) {
  // The id lies between the prefix and the "/subjects" suffix. The dispatcher routes here only
  // when the path is longer than both together, so the id text is never empty.
  constexpr std::string_view kPrefix = "/v0/subjects/";
  constexpr std::string_view kSuffix = "/subjects";
  const std::string_view idText =
      std::string_view(request.path)
          .substr(kPrefix.size())
          .substr(0, request.path.size() - kPrefix.size() - kSuffix.size());
  long long id = 0;
  const auto [end, error] =
      std::from_chars(idText.data(), idText.data() + idText.size(), id);
  if (error != std::errc() || end != idText.data() + idText.size() || id < 1)
    throw BadRequest("subject_id must be an integer from 1");
  // A set relations status answers every relations request with that error, but only after the id
  // has passed its parse check.
  if (quirks.relationsStatus != 0) {
    return ErrorResponse(quirks.relationsStatus, "the stand-in was told so",
                         request.target);
  }
  // Recorded bodies are looked up before the subject list, so a test can give an id that has no
  // StandInSubject.
  if (const auto body = quirks.relationsBodies.find(id);
      body != quirks.relationsBodies.end()) {
    return RawJsonResponse(body->second);
  }
  const StandInSubject* subject = FindSubject(subjects, id);
  if (subject == nullptr) return NotFound(request);
  return RawJsonResponse(RelatedSubjectsJson(subjects, *subject));
}

// A page of the episodes of a recorded answer, as the live server cuts it:
// of one type when asked, from offset, at most limit.
std::string RecordedEpisodes(const std::string& recorded, long long type,
                             long long limit, long long offset) {
  // Both parse and at("data") throw here on bad input, so a recorded answer must be valid JSON
  // holding a data array whose episodes each carry an integer type.
  const Json all = Json::parse(recorded);
  Json listed = Json::array();
  for (const Json& episode : all.at("data")) {
    // A type below zero is the "any type" default passed in from Episodes.
    if (type < 0 || episode.at("type").get<long long>() == type) {
      listed.push_back(episode);
    }
  }
  Json data = Json::array();
  for (long long i = offset;
       i < static_cast<long long>(listed.size()) && i < offset + limit; ++i) {
    data.push_back(listed[static_cast<std::size_t>(i)]);
  }
  return JsonResponse(200, Page(static_cast<long long>(listed.size()), limit,
                                offset, std::move(data)));
}

// subject_id is required and positive, type runs from 0 to 6 or is -1 when absent, limit runs from
// 1 to 200 with a default of 100, and offset starts at 0. All of them are read before the status
// quirk is consulted.
std::string Episodes(const std::vector<StandInSubject>& subjects,
                     const StandInQuirks& quirks,
                     const StandInRequest& request) {
  // Presence is checked separately because the default of 0 given below would otherwise stand in
  // for a missing subject_id.
  if (!request.Query("subject_id").has_value())
    throw BadRequest("subject_id is required");
  const long long subjectId =
      IntegerParameter(request, "subject_id", 0, 1, kUnbounded);
  const long long type = IntegerParameter(request, "type", -1, 0, 6);
  const long long limit = IntegerParameter(
      request, "limit", kEpisodeLimitDefault, 1, kEpisodeLimitMax);
  // With ignoreOffset the offset parameter is never read, so every page starts at the first listed
  // episode.
  const long long offset =
      quirks.ignoreOffset
          ? 0
          : IntegerParameter(request, "offset", 0, 0, kUnbounded);
  if (quirks.episodeStatus != 0) {
    return ErrorResponse(quirks.episodeStatus, "the stand-in was told so",
                         request.target);
  }
  // A recorded episodes body is filtered and paged by RecordedEpisodes like a live answer, unlike
  // the subject and relations quirks, which are sent whole.
  if (const auto body = quirks.episodeBodies.find(subjectId);
      body != quirks.episodeBodies.end()) {
    return RecordedEpisodes(body->second, type, limit, offset);
  }
  const StandInSubject* subject = FindSubject(subjects, subjectId);
  if (subject == nullptr) return NotFound(request);
  std::vector<const StandInEpisode*> listed;
  for (const StandInEpisode& episode : subject->episodes) {
    if (type < 0 || episode.type == type) listed.push_back(&episode);
  }
  Json data = Json::array();
  for (long long i = offset;
       i < static_cast<long long>(listed.size()) && i < offset + limit; ++i) {
    data.push_back(
        EpisodeJson(*listed[static_cast<std::size_t>(i)], subject->id));
  }
  // episodeTotal lets the total disagree with the listed count, for example reporting 30 when only
  // 12 episodes exist.
  const long long total =
      quirks.episodeTotal.value_or(static_cast<long long>(listed.size()));
  return JsonResponse(200, Page(total, limit, offset, std::move(data)));
}

}  // namespace

// Routes the subject endpoints and returns nothing for any other path. A path that matches with
// the wrong method gets 405.
std::optional<std::string> AnswerSubjectRequest(
    const std::vector<StandInSubject>& subjects, const StandInQuirks& quirks,
    const StandInRequest& request) {
  // The answer lambda runs only when the method matches, so a wrong method gets 405 without any
  // body or parameter checks.
  const auto only = [&request](std::string_view method, auto answer) {
    return request.method == method
               ? answer()
               : ErrorResponse(405, "method not allowed", request.target);
  };
  if (request.path == "/v0/search/subjects") {
    // The search quirk answers before the method check, so even a GET to the search path gets the
    // recorded body.
    if (quirks.searchBody) return RawJsonResponse(*quirks.searchBody);
    return only("POST", [&] { return Search(subjects, request); });
  }
  // Tested before the one-subject prefix, which would also match a relations path. The length test
  // keeps "/v0/subjects//subjects" and "/v0/subjects/subjects" out of Relations; both fall through
  // to OneSubject.
  if (request.path.starts_with("/v0/subjects/") &&
      request.path.ends_with("/subjects") &&
      request.path.size() > std::string_view("/v0/subjects//subjects").size())
    return only("GET", [&] { return Relations(subjects, quirks, request); });
  if (request.path.rfind("/v0/subjects/", 0) == 0)
    return only("GET", [&] { return OneSubject(subjects, quirks, request); });
  if (request.path == "/v0/episodes")
    return only("GET", [&] { return Episodes(subjects, quirks, request); });
  return std::nullopt;
}

}  // namespace tvcheck::testing::stand_in
