// One conversation with the Bangumi API: each request is counted and
// carries the program's agent, a busy server that names a near time is asked
// once more, and what goes wrong is written into a LookUp, after which the
// caller gives up. Shared by the look-ups and the reading of a collection.
#ifndef TVCHECK_BANGUMI_SESSION_H_
#define TVCHECK_BANGUMI_SESSION_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bangumi/bangumi_json.h"
#include "bangumi/look_up.h"
#include "web/fetch_bytes.h"

namespace tvcheck::bangumi {

// The longest wait a Retry-After may ask for before the one retry.
inline constexpr std::chrono::seconds kLongestRetryWait{30};

// One look-up's requests: each is counted and carries the agent; what goes
// wrong is written into the look-up, after which the caller gives up.
class Session {
 public:
  Session(const Settings& settings, LookUp& lookUp)
      : settings_(settings), lookUp_(lookUp), base_(settings.base) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
  }

  // What the answer to method path reads as, by read; nullopt once the
  // look-up has ended. notFoundIsUnknown: a 404 says the thing asked for
  // does not exist, and the look-up ends as kUnknown.
  template <typename T>
  std::optional<T> Ask(std::string_view method, const std::string& path,
                       JsonRead<T> (*read)(std::string_view),
                       std::string body = "", bool notFoundIsUnknown = false) {
    ByteRequest request;
    request.url = base_ + path;
    request.method = std::string(method);
    request.userAgent = settings_.userAgent;
    request.headerLines = {"Accept: application/json"};
    if (!settings_.token.empty()) {
      request.headerLines.push_back("Authorization: Bearer " + settings_.token);
    }
    if (!body.empty()) {
      request.body = std::move(body);
      request.headerLines.push_back("Content-Type: application/json");
    }
    ++lookUp_.requests;
    ByteResponse response = FetchBytes(request);
    // A busy server that says when to come back is asked once more then, if
    // that is soon; the wait is not part of either request's deadline.
    if ((response.httpStatus == 429 || response.httpStatus == 503) &&
        response.failure == FetchFailure::kNone && response.retryAfter &&
        *response.retryAfter <= kLongestRetryWait) {
      settings_.sleep(*response.retryAfter);
      ++lookUp_.requests;
      response = FetchBytes(request);
    }
    if (response.failure != FetchFailure::kNone) {
      Fail(LookUp::Failure::kNoAnswer, std::move(response.reason),
           response.httpStatus, response.failure);
      return std::nullopt;
    }
    if (response.httpStatus == 404 && notFoundIsUnknown) {
      lookUp_.kind = LookUp::Kind::kUnknown;
      return std::nullopt;
    }
    if (response.httpStatus >= 400) {
      Fail(LookUp::Failure::kHttpError, ReadErrorDetail(response.body),
           response.httpStatus);
      return std::nullopt;
    }
    JsonRead<T> answer = read(response.body);
    if (!answer.value.has_value()) {
      Unreadable(std::string(method) + " " + path + ": " + answer.error,
                 response.httpStatus);
    }
    return std::move(answer.value);
  }

  // An answer that reads but cannot be what the API describes.
  void Unreadable(std::string what, long httpStatus) {
    Fail(LookUp::Failure::kUnreadable, "unexpected answer to " + what,
         httpStatus);
  }

 private:
  void Fail(LookUp::Failure failure, std::string reason, long httpStatus,
            FetchFailure fetchFailure = FetchFailure::kNone) {
    lookUp_.kind = LookUp::Kind::kFailed;
    lookUp_.failure = failure;
    lookUp_.fetchFailure = fetchFailure;
    lookUp_.reason = std::move(reason);
    lookUp_.httpStatus = httpStatus;
  }

  const Settings& settings_;
  LookUp& lookUp_;
  std::string base_;
};

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_SESSION_H_
