#include "tests/support/bangumi_stand_in.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tests/support/bangumi_stand_in_answers.h"
#include "tests/support/http_message.h"
#include "tests/support/kept_connection.h"

namespace tvcheck::testing {
namespace {

using namespace stand_in;

// Bounds the description gives for GET /v0/episodes.
constexpr long long kEpisodeLimitDefault = 100;
constexpr long long kEpisodeLimitMax = 200;
// The description gives no default for the search; the web site shows ten.
constexpr long long kSearchLimitDefault = 10;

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

Json EpisodeJson(const StandInEpisode& episode, long long subjectId) {
  Json json = {
      {"airdate", episode.airdate}, {"name", episode.name},
      {"name_cn", episode.nameCn},  {"duration", episode.duration},
      {"desc", episode.desc},       {"sort", Number(episode.sort)},
  };
  if (episode.ep.has_value()) json["ep"] = Number(*episode.ep);
  json["id"] = episode.id;
  json["subject_id"] = subjectId;
  json["comment"] = episode.comment;
  json["type"] = episode.type;
  json["disc"] = episode.disc;
  json["duration_seconds"] = episode.durationSeconds;
  return json;
}

std::string Search(const std::vector<StandInSubject>& subjects,
                   const StandInRequest& request) {
  if (request.Header("Content-Type").rfind("application/json", 0) != 0)
    throw BadRequest("the body must be application/json");
  const nlohmann::json body =
      nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("keyword") ||
      !body["keyword"].is_string())
    throw BadRequest("the body must be an object with a string keyword");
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
  for (long long i = offset;
       i < static_cast<long long>(found.size()) && i < offset + limit; ++i) {
    data.push_back(SubjectJson(*found[static_cast<std::size_t>(i)]));
  }
  return JsonResponse(200, Page(static_cast<long long>(found.size()), limit,
                                offset, std::move(data)));
}

std::string NotFound(const StandInRequest& request) {
  return ErrorResponse(
      404, "resource can't be found in the database or has been removed",
      request.target);
}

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
  if (quirks.relationsStatus != 0) {
    return ErrorResponse(quirks.relationsStatus, "the stand-in was told so",
                         request.target);
  }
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
  const Json all = Json::parse(recorded);
  Json listed = Json::array();
  for (const Json& episode : all.at("data")) {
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

std::string Episodes(const std::vector<StandInSubject>& subjects,
                     const StandInQuirks& quirks,
                     const StandInRequest& request) {
  if (!request.Query("subject_id").has_value())
    throw BadRequest("subject_id is required");
  const long long subjectId =
      IntegerParameter(request, "subject_id", 0, 1, kUnbounded);
  const long long type = IntegerParameter(request, "type", -1, 0, 6);
  const long long limit = IntegerParameter(
      request, "limit", kEpisodeLimitDefault, 1, kEpisodeLimitMax);
  const long long offset =
      quirks.ignoreOffset
          ? 0
          : IntegerParameter(request, "offset", 0, 0, kUnbounded);
  if (quirks.episodeStatus != 0) {
    return ErrorResponse(quirks.episodeStatus, "the stand-in was told so",
                         request.target);
  }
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
  const long long total =
      quirks.episodeTotal.value_or(static_cast<long long>(listed.size()));
  return JsonResponse(200, Page(total, limit, offset, std::move(data)));
}

}  // namespace

std::string DateText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()),
                unsigned(date.month()), unsigned(date.day()));
  return text;
}

StandInSubject StandInSeries(long long id, std::string nameCn, std::string name,
                             int eps, int count, std::chrono::sys_days first,
                             std::chrono::days step) {
  StandInSubject subject{.id = id,
                         .name = std::move(name),
                         .nameCn = std::move(nameCn),
                         .eps = eps,
                         .totalEpisodes = count};
  for (int n = 1; n <= count; ++n) {
    subject.episodes.push_back({.id = id * 10000 + n,
                                .sort = double(n),
                                .ep = double(n),
                                .airdate = DateText(first + step * (n - 1))});
  }
  return subject;
}

std::string StandInRequest::Header(std::string_view name) const {
  return RequestHeader(raw, name);
}

std::optional<std::string> StandInRequest::Query(std::string_view name) const {
  const std::size_t question = target.find('?');
  if (question == std::string::npos) return std::nullopt;
  std::string_view query = std::string_view(target).substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? "" : query.substr(amp + 1);
    const std::size_t equals = pair.find('=');
    if (PercentDecoded(pair.substr(0, equals)) == name) {
      return equals == std::string_view::npos
                 ? std::string()
                 : PercentDecoded(pair.substr(equals + 1));
    }
  }
  return std::nullopt;
}

StandInRequest ParseStandInRequest(std::string_view rawRequest) {
  StandInRequest request;
  request.raw = std::string(rawRequest);
  const std::string line = RequestLine(rawRequest);
  request.method = line.substr(0, line.find(' '));
  request.target = RequestPath(rawRequest);
  request.path = request.target.substr(0, request.target.find('?'));
  request.headerLines = RequestHeaderLines(rawRequest);
  request.body = RequestBody(rawRequest);
  return request;
}

namespace {

// The answer to a request; with changing, the logged-in user's writes
// change those users.
std::string Answer(const std::vector<StandInSubject>& subjects,
                   const StandInQuirks& quirks, const StandInRequest& request,
                   const std::vector<StandInUser>& users,
                   std::vector<StandInUser>* changing) {
  if (quirks.everyStatus != 0) {
    return ErrorResponse(quirks.everyStatus, "the stand-in was told so",
                         request.target);
  }
  // A token no user holds is refused whatever it comes with.
  if (!request.Header("Authorization").empty() &&
      TokenUser(users, request) == nullptr) {
    return ErrorResponse(401, "access token is invalid or has expired",
                         request.target);
  }
  const auto only = [&request](std::string_view method, auto answer) {
    return request.method == method
               ? answer()
               : ErrorResponse(405, "method not allowed", request.target);
  };
  try {
    if (request.path == "/v0/search/subjects") {
      if (quirks.searchBody) return RawJsonResponse(*quirks.searchBody);
      return only("POST", [&] { return Search(subjects, request); });
    }
    if (request.path.starts_with("/v0/subjects/") &&
        request.path.ends_with("/subjects") &&
        request.path.size() > std::string_view("/v0/subjects//subjects").size())
      return only("GET", [&] { return Relations(subjects, quirks, request); });
    if (request.path.rfind("/v0/subjects/", 0) == 0)
      return only("GET", [&] { return OneSubject(subjects, quirks, request); });
    if (request.path == "/v0/episodes")
      return only("GET", [&] { return Episodes(subjects, quirks, request); });
    if (changing != nullptr) {
      if (auto answer = AnswerWriteRequest(subjects, *changing, request)) {
        return *answer;
      }
    }
    if (auto answer = AnswerUserRequest(subjects, users, quirks, request)) {
      return *answer;
    }
    return NotFound(request);
  } catch (const BadRequest& error) {
    return ErrorResponse(400, error.what(), request.target);
  }
}

}  // namespace

std::string AnswerBangumiRequest(const std::vector<StandInSubject>& subjects,
                                 const StandInQuirks& quirks,
                                 std::string_view rawRequest,
                                 const std::vector<StandInUser>& users) {
  return Answer(subjects, quirks, ParseStandInRequest(rawRequest), users,
                nullptr);
}

std::string AnswerAndRecordBangumiRequest(
    const std::vector<StandInSubject>& subjects, const StandInQuirks& quirks,
    std::string_view rawRequest, std::vector<StandInUser>& users) {
  return Answer(subjects, quirks, ParseStandInRequest(rawRequest), users,
                &users);
}

std::vector<StandInSubject> ReadBangumiFixture(std::string_view json) {
  const nlohmann::json fixture = nlohmann::json::parse(json, nullptr, false);
  if (fixture.is_discarded()) throw std::runtime_error("fixture: not JSON");
  std::vector<StandInSubject> subjects;
  try {
    for (const nlohmann::json& item : fixture.at("subjects")) {
      StandInSubject subject;
      subject.id = item.at("id").get<long long>();
      subject.type = item.value("type", subject.type);
      subject.name = item.value("name", "");
      subject.nameCn = item.value("name_cn", "");
      subject.summary = item.value("summary", "");
      subject.date = item.value("date", "");
      subject.platform = item.value("platform", subject.platform);
      subject.eps = item.value("eps", 0);
      for (const nlohmann::json& entry :
           item.value("episodes", nlohmann::json::array())) {
        StandInEpisode episode;
        episode.id = entry.at("id").get<long long>();
        episode.type = entry.value("type", 0);
        episode.name = entry.value("name", "");
        episode.nameCn = entry.value("name_cn", "");
        episode.sort = entry.value("sort", 0.0);
        if (entry.contains("ep") && !entry["ep"].is_null())
          episode.ep = entry["ep"].get<double>();
        episode.airdate = entry.value("airdate", "");
        episode.comment = entry.value("comment", 0);
        episode.duration = entry.value("duration", "");
        episode.desc = entry.value("desc", "");
        episode.disc = entry.value("disc", 0);
        episode.durationSeconds = entry.value("duration_seconds", 0);
        subject.episodes.push_back(std::move(episode));
      }
      subject.totalEpisodes = item.value(
          "total_episodes", static_cast<int>(subject.episodes.size()));
      for (const nlohmann::json& relation :
           item.value("relations", nlohmann::json::array())) {
        subject.relations.push_back(
            {relation.at("id").get<long long>(),
             relation.at("relation").get<std::string>()});
      }
      subjects.push_back(std::move(subject));
    }
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(std::string("fixture: ") + error.what());
  }
  return subjects;
}

namespace {

// A kept connection waits for its client's next request: it must not hold
// up a client that opens another.
LoopbackServerOptions EachConnectionOnItsThread(LoopbackServerOptions options) {
  options.threadPerConnection = true;
  return options;
}

}  // namespace

std::vector<StandInUser> ReadBangumiFixtureUsers(std::string_view json) {
  const nlohmann::json fixture = nlohmann::json::parse(json, nullptr, false);
  if (fixture.is_discarded()) throw std::runtime_error("fixture: not JSON");
  std::vector<StandInUser> users;
  try {
    for (const nlohmann::json& item :
         fixture.value("users", nlohmann::json::array())) {
      StandInUser user{.username = item.at("username").get<std::string>(),
                       .nickname = item.value("nickname", ""),
                       .token = item.value("token", "")};
      for (const nlohmann::json& entry :
           item.value("collection", nlohmann::json::array())) {
        StandInCollected collected;
        collected.subjectId = entry.at("subject_id").get<long long>();
        collected.subjectType =
            entry.value("subject_type", collected.subjectType);
        collected.type = entry.value("type", collected.type);
        collected.epStatus = entry.value("ep_status", 0);
        collected.isPrivate = entry.value("private", false);
        user.collection.push_back(collected);
      }
      users.push_back(std::move(user));
    }
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(std::string("fixture: ") + error.what());
  }
  return users;
}

BangumiStandIn::BangumiStandIn(std::vector<StandInSubject> subjects,
                               LoopbackServerOptions options)
    : subjects_(std::move(subjects)),
      server_(
          "BangumiStandIn",
          [this](LoopbackServer& server, int& fd) { Answer(server, fd); },
          EachConnectionOnItsThread(options)) {}

BangumiStandIn::~BangumiStandIn() { ReleaseEpisodes(); }

void BangumiStandIn::HoldEpisodes() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void BangumiStandIn::ReleaseEpisodes() {
  {
    std::lock_guard lock(mutex_);
    holding_ = false;
  }
  holdChanged_.notify_all();
}

bool BangumiStandIn::WaitForHeld(int count,
                                 std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return holdChanged_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

void BangumiStandIn::SetSubjects(std::vector<StandInSubject> subjects) {
  std::lock_guard lock(mutex_);
  subjects_ = std::move(subjects);
}

void BangumiStandIn::SetUsers(std::vector<StandInUser> users) {
  std::lock_guard lock(mutex_);
  users_ = std::move(users);
}

std::vector<StandInUser> BangumiStandIn::Users() const {
  std::lock_guard lock(mutex_);
  return users_;
}

void BangumiStandIn::SetQuirks(StandInQuirks quirks) {
  std::lock_guard lock(mutex_);
  quirks_ = quirks;
  busyAnswered_ = 0;
}

std::vector<StandInRequest> BangumiStandIn::Requests() const {
  std::vector<StandInRequest> requests;
  for (const std::string& raw : server_.Requests())
    requests.push_back(ParseStandInRequest(raw));
  return requests;
}

void BangumiStandIn::Answer(LoopbackServer& server, int fd) {
  ServeKeptConnection(server, fd, [this](const std::string& request, int) {
    std::unique_lock lock(mutex_);
    if (holding_ && ParseStandInRequest(request).path == "/v0/episodes") {
      ++held_;
      holdChanged_.notify_all();
      holdChanged_.wait(lock, [this] { return !holding_; });
      --held_;
    }
    if (busyAnswered_ < quirks_.busyFirst) {
      ++busyAnswered_;
      std::vector<std::string> headers = {"Content-Type: application/json"};
      if (!quirks_.retryAfter.empty()) {
        headers.push_back("Retry-After: " + quirks_.retryAfter);
      }
      return KeptAnswer{KeptAlive(HttpResponse(
          R"({"title":"Too Many Request","description":"too many request, )"
          R"(you have be rate limited"})",
          headers, "HTTP/1.1 429 Too Many Requests"))};
    }
    return KeptAnswer{KeptAlive(
        AnswerAndRecordBangumiRequest(subjects_, quirks_, request, users_))};
  });
}

}  // namespace tvcheck::testing
