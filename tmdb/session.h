// One conversation with the TMDB API: each request carries the key, the
// program's agent and "Accept: application/json", is counted, and a busy
// server that names a near time is asked once more; what goes wrong is
// written into a LookUp, after which the caller gives up. The key travels
// only in the request itself: the paths written into a look-up are those
// without it.
#ifndef TVCHECK_TMDB_SESSION_H_
#define TVCHECK_TMDB_SESSION_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "tmdb/look_up.h"
#include "tmdb/tmdb_json.h"
#include "web/fetch_bytes.h"

namespace tvcheck::tmdb {

// The longest wait a Retry-After may ask for before the one retry.
inline constexpr std::chrono::seconds kLongestRetryWait{30};

class Session {
 public:
  Session(const Settings& settings, LookUp& lookUp);

  // What the answer to GET path (with its query, without the key) reads as,
  // by read; nullopt once the look-up has ended. notFoundIsUnknown: a 404
  // says the series asked for does not exist, and the look-up ends as
  // kUnknown.
  template <typename T>
  std::optional<T> Get(const std::string& path,
                       JsonRead<T> (*read)(std::string_view),
                       bool notFoundIsUnknown = false) {
    const std::optional<std::string> body = Answer(path, notFoundIsUnknown);
    if (!body) return std::nullopt;
    JsonRead<T> answer = read(*body);
    if (!answer.value.has_value()) {
      Fail(LookUp::Failure::kUnreadable,
           "unexpected answer to GET " + path + ": " + answer.error,
           lookUp_.httpStatus);
    }
    return std::move(answer.value);
  }

 private:
  // The body of a successful answer, or nothing once the look-up ended.
  std::optional<std::string> Answer(const std::string& path,
                                    bool notFoundIsUnknown);
  ByteRequest Request(const std::string& path) const;
  void Fail(LookUp::Failure failure, std::string reason, long httpStatus,
            FetchFailure fetchFailure = FetchFailure::kNone);

  const Settings& settings_;
  LookUp& lookUp_;
  std::string base_;
};

}  // namespace tvcheck::tmdb

#endif  // TVCHECK_TMDB_SESSION_H_
