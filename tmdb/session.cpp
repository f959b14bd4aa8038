// One conversation with the TMDB API.
#include "tmdb/session.h"

#include <utility>

namespace tvcheck::tmdb {

Session::Session(const Settings& settings, LookUp& lookUp)
    : settings_(settings), lookUp_(lookUp), base_(settings.base) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

ByteRequest Session::Request(const std::string& path) const {
  ByteRequest request;
  request.url = base_ + path;
  request.userAgent = settings_.userAgent;
  request.headerLines = {"Accept: application/json"};
  // A v3 key goes into the query, after "?" or "&" depending on whether the path already has one:
  // "/3/search/tv?query=x" gets "&api_key=…". Any other kind of key goes in a Bearer header
  // instead.
  if (settings_.key.kind == ApiKey::Kind::kV3Key) {
    request.url += (path.find('?') == std::string::npos ? "?" : "&") +
                   std::string("api_key=") + settings_.key.value;
  } else {
    request.headerLines.push_back("Authorization: Bearer " +
                                  settings_.key.value);
  }
  return request;
}

std::optional<std::string> Session::Answer(const std::string& path,
                                           bool notFoundIsUnknown) {
  const ByteRequest request = Request(path);
  // Each FetchBytes call is counted, so a retried request adds two to requests.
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
  // Recorded before any check, so even a 404 that ends the look-up as kUnknown leaves its status
  // behind.
  lookUp_.httpStatus = response.httpStatus;
  // A transport failure is checked before the status, since its status cannot be relied on.
  if (response.failure != FetchFailure::kNone) {
    // libcurl's words may name the address, and so the key.
    Fail(LookUp::Failure::kNoAnswer, MaskApiKey(response.reason),
         response.httpStatus, response.failure);
    return std::nullopt;
  }
  // Only callers that ask for it get a 404 as kUnknown; for the others it falls through to the >=
  // 400 case below.
  if (response.httpStatus == 404 && notFoundIsUnknown) {
    lookUp_.kind = LookUp::Kind::kUnknown;
    return std::nullopt;
  }
  if (response.httpStatus >= 400) {
    // When the error body cannot be read, the failure still stands with the status, only with an
    // empty reason.
    const JsonRead<ErrorBody> error = ReadErrorBody(response.body);
    Fail(LookUp::Failure::kHttpError,
         error.value ? error.value->message : std::string(),
         response.httpStatus);
    return std::nullopt;
  }
  return std::move(response.body);
}

// Overwrites every failure field, so whatever an earlier step wrote is replaced by this failure.
void Session::Fail(LookUp::Failure failure, std::string reason, long httpStatus,
                   FetchFailure fetchFailure) {
  lookUp_.kind = LookUp::Kind::kFailed;
  lookUp_.failure = failure;
  lookUp_.fetchFailure = fetchFailure;
  lookUp_.reason = std::move(reason);
  lookUp_.httpStatus = httpStatus;
}

}  // namespace tvcheck::tmdb
