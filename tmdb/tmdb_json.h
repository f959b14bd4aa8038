// The JSON of the TMDB API (v3) as tvcheck reads it: a page of a TV search,
// a series' details, the answer that a key is good, and error bodies.
// Readers need only the fields tvcheck uses, check them against the API's
// description and the answers it really gives (name, type, presence; null
// where the live service sends null) and say where an answer departs.
#ifndef TVCHECK_TMDB_TMDB_JSON_H_
#define TVCHECK_TMDB_TMDB_JSON_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tmdb/series.h"

namespace tvcheck::tmdb {

// Either the value read, or what is wrong with the JSON
// ("results[0].name: expected a string, got nothing").
template <typename T>
struct JsonRead {
  std::optional<T> value;
  std::string error;
};

struct SearchPage {
  long long totalResults = 0;  // 0 when the answer does not say
  std::vector<Series> results;
};

// What an error answer says: {"status_code": 7, "status_message": "…"}
// (success may be missing), or {"errors": ["…"]} for a request the API
// refuses to read.
struct ErrorBody {
  int statusCode = 0;  // 0 when it gives none
  std::string message;
};

// GET /3/search/tv answers a page of series. Each result needs its id and
// both names; first_air_date may be missing, null or "".
JsonRead<SearchPage> ReadSearchPage(std::string_view json);

// GET /3/tv/{series_id}: the series, its status, number_of_episodes, the
// last and next episodes (null when there is none) and its seasons (a
// missing or null list is none). Air dates may be null or "".
JsonRead<SeriesDetails> ReadSeriesDetails(std::string_view json);

// GET /3/authentication: whether it says success.
JsonRead<bool> ReadAuthentication(std::string_view json);

// An error answer's body, of either shape.
JsonRead<ErrorBody> ReadErrorBody(std::string_view json);

}  // namespace tvcheck::tmdb

#endif  // TVCHECK_TMDB_TMDB_JSON_H_
