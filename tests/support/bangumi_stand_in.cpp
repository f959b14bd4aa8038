// The Bangumi stand-in: a request read and sent to the part of the API it
// asks, and the server that answers on loopback.
#include "tests/support/bangumi_stand_in.h"

#include <cstdio>

#include "tests/support/bangumi_stand_in_answers.h"
#include "tests/support/http_message.h"
#include "tests/support/kept_connection.h"

namespace tvcheck::testing {

using namespace stand_in;

// Goes through year_month_day to get the calendar fields, then pads them, so the day of 2024-01-07
// is written "2024-01-07".
std::string DateText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()),
                unsigned(date.month()), unsigned(date.day()));
  return text;
}

// Episode n gets id id * 10000 + n and airs on first + step * (n - 1): id 8, count 3, weekly from
// 2024-01-07 gives 80001, 80002 and 80003 on the 7th, 14th and 21st. The eps argument is kept
// apart from count, so a subject may claim more episodes than it lists. A count below 1 lists
// none.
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

// Splits the text after the first "?" on "&" and compares each decoded name, so the first matching
// pair wins. A bare name with no "=" gives "". For "/v0/episodes?subject_id=8&type=0",
// Query("type") is "0" and Query("limit") is nullopt.
std::optional<std::string> StandInRequest::Query(std::string_view name) const {
  const std::size_t question = target.find('?');
  if (question == std::string::npos) return std::nullopt;
  std::string_view query = std::string_view(target).substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // After the last pair there is no "&", so the rest becomes empty and the loop ends.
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
  // The method is the request line up to its first space. The path drops everything from "?", so
  // routing ignores the query.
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
  // This check comes before the token check, so a told status is given even to a request with a
  // bad token.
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
  // IntegerParameter and the answerers throw BadRequest for a bad parameter, and it becomes a 400
  // here. Other exceptions are not caught.
  try {
    // Subject answers are tried first, then writes, then user reads. The first answer given wins,
    // and a path none of them takes is 404.
    if (auto answer = AnswerSubjectRequest(subjects, quirks, request)) {
      return *answer;
    }
    // Writes are only tried on the recording path. Without it, a write falls through to the user
    // reads or to 404.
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
  // With no changing users, nothing is written, and users are only read.
  return Answer(subjects, quirks, ParseStandInRequest(rawRequest), users,
                nullptr);
}

std::string AnswerAndRecordBangumiRequest(
    const std::vector<StandInSubject>& subjects, const StandInQuirks& quirks,
    std::string_view rawRequest, std::vector<StandInUser>& users) {
  // The same vector is passed as both read view and write target, so a later request sees what an
  // earlier write changed.
  return Answer(subjects, quirks, ParseStandInRequest(rawRequest), users,
                &users);
}

namespace {

// A kept connection waits for its client's next request: it must not hold
// up a client that opens another.
LoopbackServerOptions EachConnectionOnItsThread(LoopbackServerOptions options) {
  options.threadPerConnection = true;
  return options;
}

}  // namespace

// The lambda captures this. Because server_ is declared last, every other member exists before it
// starts serving. Each connection gets its own thread whatever the options passed say.
BangumiStandIn::BangumiStandIn(std::vector<StandInSubject> subjects,
                               LoopbackServerOptions options)
    : subjects_(std::move(subjects)),
      server_(
          "BangumiStandIn",
          [this](LoopbackServer& server, int& fd) { Answer(server, fd); },
          EachConnectionOnItsThread(options)) {}

// Handlers blocked while episodes are held only wake when holding_ is false. Releasing them before
// server_ is destroyed lets those handlers return.
BangumiStandIn::~BangumiStandIn() { ReleaseEpisodes(); }

// Only episode requests that arrive from now on wait; ones already answered are untouched.
void BangumiStandIn::HoldEpisodes() {
  std::lock_guard lock(mutex_);
  holding_ = true;
}

void BangumiStandIn::ReleaseEpisodes() {
  {
    std::lock_guard lock(mutex_);
    holding_ = false;
  }
  // Notifies after the lock is dropped. This wakes both the held handlers and any WaitForHeld.
  holdChanged_.notify_all();
}

bool BangumiStandIn::WaitForHeld(int count,
                                 std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // held_ counts handlers waiting right now, so this returns at once when count or more are
  // already held.
  return holdChanged_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

void BangumiStandIn::SetSubjects(std::vector<StandInSubject> subjects) {
  std::lock_guard lock(mutex_);
  // Answer reads subjects_ under the same mutex, so the change applies from the next request
  // answered.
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
  // Restarts the busy count: with busyFirst 2, the next two requests of any path get 429 and the
  // third is answered as usual.
  busyAnswered_ = 0;
}

std::vector<StandInRequest> BangumiStandIn::Requests() const {
  std::vector<StandInRequest> requests;
  // Each recorded raw request is parsed again. The server records before answering, so held
  // requests are included.
  for (const std::string& raw : server_.Requests())
    requests.push_back(ParseStandInRequest(raw));
  return requests;
}

void BangumiStandIn::Answer(LoopbackServer& server, int fd) {
  ServeKeptConnection(server, fd, [this](const std::string& request, int) {
    // Answering runs under mutex_, so requests from different connections are answered one at a
    // time.
    std::unique_lock lock(mutex_);
    // Only the exact path /v0/episodes is held, whatever its query. The hold is checked before the
    // busy count, so a released request may still get 429.
    if (holding_ && ParseStandInRequest(request).path == "/v0/episodes") {
      ++held_;
      holdChanged_.notify_all();
      // The wait releases mutex_, so other requests, including more episode requests to hold, go
      // on meanwhile.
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
    // The members are passed while the lock is held, so writes change users_, which Users() then
    // returns.
    return KeptAnswer{KeptAlive(
        AnswerAndRecordBangumiRequest(subjects_, quirks_, request, users_))};
  });
}

}  // namespace tvcheck::testing
