// The JSON of the TMDB API as tvcheck reads it.
#include "tmdb/tmdb_json.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "text/entity_id.h"

namespace tvcheck::tmdb {
namespace {

using Json = nlohmann::json;

// Thrown where the JSON departs from the description; caught at the top of
// each reader and turned into its error.
class ShapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds the dotted path used in messages: "" with "id" gives "id", and "seasons[2]" with
// "episode_count" gives "seasons[2].episode_count".
std::string Child(std::string_view where, std::string_view key) {
  return where.empty() ? std::string(key)
                       : std::string(where) + "." + std::string(key);
}

// Gives messages such as "results[0].name: expected a string, got nothing"; a null value pointer
// means the member was absent.
[[noreturn]] void Fail(const std::string& where, std::string_view expected,
                       const Json* value) {
  throw ShapeError(where + ": expected " + std::string(expected) + ", got " +
                   (value == nullptr ? "nothing" : value->type_name()));
}

void Object(const Json& value, const std::string& where) {
  if (!value.is_object()) {
    // An empty where means the top-level value, which the message calls "answer".
    Fail(where.empty() ? "answer" : where, "an object", &value);
  }
}

// The member, or nullptr when the object has none.
const Json* Member(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// A member that may be absent or null: nullptr then.
const Json* Optional(const Json& object, std::string_view key) {
  // Null is treated the same as absent, so callers test only for nullptr.
  const Json* value = Member(object, key);
  return value == nullptr || value->is_null() ? nullptr : value;
}

std::string String(const Json& object, std::string_view key,
                   std::string_view where) {
  const Json* value = Member(object, key);
  if (value == nullptr || !value->is_string()) {
    Fail(Child(where, key), "a string", value);
  }
  return value->get<std::string>();
}

// A date that may be missing, null or "" (all: no date).
std::string OptionalString(const Json& object, std::string_view key,
                           std::string_view where) {
  // Absent or null gives ""; a present value that is not a string still throws through String.
  return Optional(object, key) == nullptr ? std::string()
                                          : String(object, key, where);
}

// An integer member within [low, high].
template <typename Integer>
Integer Whole(const Json& object, std::string_view key, std::string_view where,
              long long low) {
  // The lower bound is low and the upper bound is whatever Integer can hold. A float such as 1.0
  // fails as "an integer".
  const Json* value = Member(object, key);
  const std::string path = Child(where, key);
  if (value == nullptr || !value->is_number_integer()) {
    Fail(path, "an integer", value);
  }
  // Non-negative numbers may be held as unsigned, which are checked against Integer's range only;
  // low is 0 at every call here. For example, 3000000000 read as int gives "…: 3000000000 is out
  // of range".
  const bool fits =
      value->is_number_unsigned()
          ? std::in_range<Integer>(value->get<unsigned long long>())
          : std::in_range<Integer>(value->get<long long>()) &&
                value->get<long long>() >= low;
  if (!fits) throw ShapeError(path + ": " + value->dump() + " is out of range");
  return value->get<Integer>();
}

// A series' id: a whole number in the one range every reader of an id
// keeps (text/entity_id.h).
long long SeriesId(const Json& object, std::string_view where) {
  // The integer check comes first, so a non-number reports "expected an integer" before the id
  // range is tested.
  const long long id = Whole<long long>(object, "id", where, 0);
  if (!IsEntityId(id)) {
    throw ShapeError(Child(where, "id") + ": " + std::to_string(id) +
                     " is not a series id");
  }
  return id;
}

Series ReadSeries(const Json& json, const std::string& where) {
  Object(json, where);
  // A braced list evaluates left to right, so the first bad field in the order written here is the
  // one reported.
  return {.id = SeriesId(json, where),
          .name = String(json, "name", where),
          .originalName = String(json, "original_name", where),
          .firstAirDate = OptionalString(json, "first_air_date", where)};
}

// last_episode_to_air or next_episode_to_air: null, or an episode.
std::optional<EpisodeMark> ReadEpisodeMark(const Json& details,
                                           std::string_view key) {
  const Json* value = Optional(details, key);
  if (value == nullptr) return std::nullopt;
  // Episode fields are named under the key itself, e.g. "next_episode_to_air.air_date".
  const std::string where(key);
  Object(*value, where);
  return EpisodeMark{.season = Whole<int>(*value, "season_number", where, 0),
                     .episode = Whole<int>(*value, "episode_number", where, 0),
                     .airDate = OptionalString(*value, "air_date", where)};
}

std::vector<Season> ReadSeasons(const Json& details) {
  std::vector<Season> seasons;
  // A missing or null list yields no seasons, while a present non-array is an error.
  const Json* list = Optional(details, "seasons");
  if (list == nullptr) return seasons;
  if (!list->is_array()) Fail("seasons", "an array", list);
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::string where = "seasons[" + std::to_string(i) + "]";
    const Json& season = (*list)[i];
    Object(season, where);
    seasons.push_back(
        {.number = Whole<int>(season, "season_number", where, 0),
         .episodeCount = Whole<int>(season, "episode_count", where, 0)});
  }
  return seasons;
}

SeriesDetails ReadDetailsObject(const Json& json) {
  Object(json, "");
  SeriesDetails details;
  details.series = ReadSeries(json, "");
  details.status = String(json, "status", "");
  details.numberOfEpisodes = Whole<int>(json, "number_of_episodes", "", 0);
  details.lastEpisode = ReadEpisodeMark(json, "last_episode_to_air");
  details.nextEpisode = ReadEpisodeMark(json, "next_episode_to_air");
  details.seasons = ReadSeasons(json);
  return details;
}

SearchPage ReadSearchObject(const Json& json) {
  Object(json, "");
  SearchPage page;
  // total_results is optional; when absent or null it stays 0. results, below, is required.
  if (Optional(json, "total_results") != nullptr) {
    page.totalResults = Whole<long long>(json, "total_results", "", 0);
  }
  const Json* results = Member(json, "results");
  if (results == nullptr || !results->is_array()) {
    Fail("results", "an array", results);
  }
  for (std::size_t i = 0; i < results->size(); ++i) {
    page.results.push_back(
        ReadSeries((*results)[i], "results[" + std::to_string(i) + "]"));
  }
  return page;
}

ErrorBody ReadErrorObject(const Json& json) {
  Object(json, "");
  ErrorBody body;
  // The "errors" shape wins whenever it is present: its strings are joined with "; ", so ["a","b"]
  // gives "a; b", and status_code is not read. An empty array leaves the message empty.
  if (const Json* errors = Optional(json, "errors")) {
    if (!errors->is_array()) Fail("errors", "an array", errors);
    for (std::size_t i = 0; i < errors->size(); ++i) {
      const Json& error = (*errors)[i];
      if (!error.is_string()) {
        Fail("errors[" + std::to_string(i) + "]", "a string", &error);
      }
      if (!body.message.empty()) body.message += "; ";
      body.message += error.get<std::string>();
    }
    return body;
  }
  // Otherwise status_message is required and status_code is optional.
  body.message = String(json, "status_message", "");
  if (Optional(json, "status_code") != nullptr) {
    body.statusCode = Whole<int>(json, "status_code", "", 0);
  }
  return body;
}

// More values than any answer of the API holds: past it an answer is not
// what was asked for, and reading it whole would take memory far beyond its
// bytes.
constexpr std::size_t kMostValues = 500000;

// Thrown from the parse callback to stop parsing early, and caught around the parse call.
class TooManyValues : public std::runtime_error {
 public:
  TooManyValues() : std::runtime_error("too many values") {}
};

template <typename T, typename Read>
JsonRead<T> ReadJson(std::string_view text, Read read) {
  JsonRead<T> result;
  std::size_t values = 0;
  // The parser calls this for every parse event, so the count grows with the size of the JSON's
  // structure, not with its byte length; returning true keeps every value.
  const Json::parser_callback_t count = [&values](int, Json::parse_event_t,
                                                  Json&) {
    if (++values > kMostValues) throw TooManyValues();
    return true;
  };
  Json json;
  try {
    // With allow_exceptions off, a syntax error yields a discarded value instead of throwing; that
    // is checked below.
    json = Json::parse(text, count, /*allow_exceptions=*/false);
  } catch (const TooManyValues&) {
    result.error = "more than " + std::to_string(kMostValues) + " values";
    return result;
  }
  if (json.is_discarded()) {
    result.error = "not JSON";
    return result;
  }
  try {
    // Only ShapeError becomes an error text; the readers throw nothing else for a bad shape.
    result.value = read(json);
  } catch (const ShapeError& error) {
    result.error = error.what();
  }
  return result;
}

}  // namespace

JsonRead<SearchPage> ReadSearchPage(std::string_view json) {
  return ReadJson<SearchPage>(json, ReadSearchObject);
}

JsonRead<SeriesDetails> ReadSeriesDetails(std::string_view json) {
  return ReadJson<SeriesDetails>(json, ReadDetailsObject);
}

JsonRead<bool> ReadAuthentication(std::string_view json) {
  // A false success is still a value read, not an error; only a missing or non-boolean member
  // fails.
  return ReadJson<bool>(json, [](const Json& value) {
    Object(value, "");
    const Json* success = Member(value, "success");
    if (success == nullptr || !success->is_boolean()) {
      Fail("success", "a boolean", success);
    }
    return success->get<bool>();
  });
}

JsonRead<ErrorBody> ReadErrorBody(std::string_view json) {
  return ReadJson<ErrorBody>(json, ReadErrorObject);
}

}  // namespace tvcheck::tmdb
