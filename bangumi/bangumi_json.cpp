// The JSON of the Bangumi API as tvcheck writes and reads it.
#include "bangumi/bangumi_json.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "text/entity_id.h"

namespace tvcheck::bangumi {
namespace {

using Json = nlohmann::json;

// Thrown where the JSON departs from the description; caught at the top of
// each reader and turned into its error.
class ShapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Child(std::string_view where, std::string_view key) {
  return where.empty() ? std::string(key)
                       : std::string(where) + "." + std::string(key);
}

[[noreturn]] void Fail(const std::string& where, std::string_view expected,
                       const Json* value) {
  throw ShapeError(where + ": expected " + std::string(expected) + ", got " +
                   (value == nullptr ? "nothing" : value->type_name()));
}

const Json& Object(const Json& value, const std::string& where) {
  if (!value.is_object())
    Fail(where.empty() ? "answer" : where, "an object", &value);
  return value;
}

// The member, or nullptr when the object has none.
const Json* Member(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::string String(const Json& object, std::string_view key,
                   std::string_view where) {
  const Json* value = Member(object, key);
  if (value == nullptr || !value->is_string())
    Fail(Child(where, key), "a string", value);
  return value->get<std::string>();
}

// An integer member within [low, high]; a member the description gives a
// default for may be absent and then has that value.
template <typename Integer>
Integer Whole(const Json& object, std::string_view key, std::string_view where,
              std::optional<Integer> absent = std::nullopt) {
  const Json* value = Member(object, key);
  if (value == nullptr && absent.has_value()) return *absent;
  const std::string path = Child(where, key);
  if (value == nullptr || !value->is_number_integer())
    Fail(path, "an integer", value);
  const bool fits =
      value->is_number_unsigned()
          ? std::in_range<Integer>(value->get<unsigned long long>())
          : std::in_range<Integer>(value->get<long long>());
  if (!fits) throw ShapeError(path + ": " + value->dump() + " is out of range");
  return value->get<Integer>();
}

// A subject's id: a whole number in the one range every reader of an id
// keeps (text/entity_id.h), so that no id read here is refused elsewhere.
long long SubjectId(const Json& object, std::string_view key,
                    std::string_view where) {
  const long long id = Whole<long long>(object, key, where);
  if (!IsEntityId(id)) {
    throw ShapeError(Child(where, key) + ": " + std::to_string(id) +
                     " is not a subject id");
  }
  return id;
}

double Number(const Json& value, const std::string& where) {
  if (!value.is_number()) Fail(where, "a number", &value);
  return value.get<double>();
}

// A member that may be absent or null: nullptr then.
const Json* Optional(const Json& object, std::string_view key) {
  const Json* value = Member(object, key);
  return value == nullptr || value->is_null() ? nullptr : value;
}

// The names in the infobox's 中文名 and 别名: a value is a string or a list
// of {"v": name}. Only aliases are taken from it, so an entry of any other
// shape is passed over rather than making the whole answer unreadable.
std::vector<std::string> InfoboxAliases(const Json* infobox) {
  std::vector<std::string> aliases;
  if (infobox == nullptr || !infobox->is_array()) return aliases;
  const auto take = [&aliases](const Json& value) {
    if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
      aliases.push_back(value.get<std::string>());
    }
  };
  for (const Json& item : *infobox) {
    if (!item.is_object()) continue;
    const Json* key = Member(item, "key");
    const Json* value = Member(item, "value");
    if (key == nullptr || !key->is_string() || value == nullptr) continue;
    const std::string& name = key->get_ref<const std::string&>();
    if (name != "中文名" && name != "别名") continue;
    if (!value->is_array()) {
      take(*value);
      continue;
    }
    for (const Json& part : *value) {
      if (part.is_object()) {
        if (const Json* v = Member(part, "v")) take(*v);
      } else {
        take(part);
      }
    }
  }
  return aliases;
}

Subject ReadSubjectObject(const Json& json, const std::string& where) {
  Object(json, where);
  Subject subject;
  subject.id = SubjectId(json, "id", where);
  if (Optional(json, "type") != nullptr) {
    subject.type = Whole<int>(json, "type", where);
  }
  subject.name = String(json, "name", where);
  subject.nameCn = String(json, "name_cn", where);
  subject.eps = Whole<int>(json, "eps", where);
  subject.aliases = InfoboxAliases(Optional(json, "infobox"));
  return subject;
}

Episode ReadEpisodeObject(const Json& json, const std::string& where) {
  Object(json, where);
  Episode episode;
  if (Optional(json, "id") != nullptr) {
    episode.id = Whole<long long>(json, "id", where);
  }
  episode.type = Whole<int>(json, "type", where);
  const Json* sort = Member(json, "sort");
  if (sort == nullptr) Fail(Child(where, "sort"), "a number", sort);
  episode.sort = Number(*sort, Child(where, "sort"));
  episode.airdate = String(json, "airdate", where);
  return episode;
}

// A name that may be missing or null ("" then).
std::string OptionalString(const Json& object, std::string_view key,
                           std::string_view where) {
  return Optional(object, key) == nullptr ? std::string()
                                          : String(object, key, where);
}

CollectedSubject ReadCollectedObject(const Json& json,
                                     const std::string& where) {
  Object(json, where);
  CollectedSubject collected;
  collected.subject.id = SubjectId(json, "subject_id", where);
  if (Optional(json, "ep_status") != nullptr) {
    collected.episodesSeen = Whole<long long>(json, "ep_status", where);
    if (collected.episodesSeen < 0) {
      throw ShapeError(Child(where, "ep_status") + ": " +
                       std::to_string(collected.episodesSeen) + " is below 0");
    }
  }
  if (Optional(json, "subject_type") != nullptr) {
    collected.subject.type = Whole<int>(json, "subject_type", where);
  }
  const std::string at = Child(where, "subject");
  const Json* subject = Member(json, "subject");
  if (subject == nullptr || !subject->is_object())
    Fail(at, "an object", subject);
  collected.subject.name = OptionalString(*subject, "name", at);
  collected.subject.nameCn = OptionalString(*subject, "name_cn", at);
  if (collected.subject.name.empty() && collected.subject.nameCn.empty()) {
    throw ShapeError(at + ": neither name nor name_cn");
  }
  return collected;
}

RelatedSubject ReadRelatedObject(const Json& json, const std::string& where) {
  Object(json, where);
  RelatedSubject related;
  related.subject.id = SubjectId(json, "id", where);
  related.subject.type = Whole<int>(json, "type", where);
  related.subject.name = String(json, "name", where);
  related.subject.nameCn = String(json, "name_cn", where);
  related.relation = String(json, "relation", where);
  return related;
}

// total and data of a paged answer, each item read by readItem. Both have
// defaults in the description (0 and []), so either may be absent.
template <typename Item, typename ReadItem>
long long ReadPage(const Json& json, std::vector<Item>& items,
                   ReadItem readItem) {
  Object(json, "");
  const long long total = Whole<long long>(json, "total", "", 0LL);
  const Json* data = Member(json, "data");
  if (data == nullptr) return total;
  if (!data->is_array()) Fail("data", "an array", data);
  for (std::size_t i = 0; i < data->size(); ++i) {
    items.push_back(readItem((*data)[i], "data[" + std::to_string(i) + "]"));
  }
  return total;
}

// More values than any answer of the API holds (a page of 1000 episodes
// has some 20000): past it an answer is not what was asked for, and reading
// it whole would take memory far beyond its bytes.
constexpr std::size_t kMostValues = 500000;

class TooManyValues : public std::runtime_error {
 public:
  TooManyValues() : std::runtime_error("too many values") {}
};

template <typename T, typename Read>
JsonRead<T> ReadJson(std::string_view text, Read read) {
  JsonRead<T> result;
  std::size_t values = 0;
  const Json::parser_callback_t count = [&values](int, Json::parse_event_t,
                                                  Json&) {
    if (++values > kMostValues) throw TooManyValues();
    return true;
  };
  Json json;
  try {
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
    result.value = read(json);
  } catch (const ShapeError& error) {
    result.error = error.what();
  }
  return result;
}

}  // namespace

std::string SearchRequestBody(std::string_view titleUtf8) {
  nlohmann::ordered_json body;
  body["keyword"] = std::string(titleUtf8);
  body["filter"]["type"] = {2, 6};
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

JsonRead<SubjectPage> ReadSubjectPage(std::string_view json) {
  return ReadJson<SubjectPage>(json, [](const Json& value) {
    SubjectPage page;
    page.total = ReadPage(value, page.subjects, ReadSubjectObject);
    return page;
  });
}

JsonRead<Subject> ReadSubject(std::string_view json) {
  return ReadJson<Subject>(
      json, [](const Json& value) { return ReadSubjectObject(value, ""); });
}

JsonRead<EpisodePage> ReadEpisodePage(std::string_view json) {
  return ReadJson<EpisodePage>(json, [](const Json& value) {
    EpisodePage page;
    page.total = ReadPage(value, page.episodes, ReadEpisodeObject);
    return page;
  });
}

JsonRead<CollectionPage> ReadCollectionPage(std::string_view json) {
  return ReadJson<CollectionPage>(json, [](const Json& value) {
    CollectionPage page;
    page.total = ReadPage(value, page.items, ReadCollectedObject);
    return page;
  });
}

JsonRead<std::vector<RelatedSubject>> ReadRelatedSubjects(
    std::string_view json) {
  return ReadJson<std::vector<RelatedSubject>>(json, [](const Json& value) {
    if (!value.is_array()) Fail("answer", "an array", &value);
    std::vector<RelatedSubject> related;
    for (std::size_t i = 0; i < value.size(); ++i) {
      related.push_back(
          ReadRelatedObject(value[i], "[" + std::to_string(i) + "]"));
    }
    return related;
  });
}

JsonRead<User> ReadUser(std::string_view json) {
  return ReadJson<User>(json, [](const Json& value) {
    Object(value, "");
    return User{String(value, "username", ""), String(value, "nickname", "")};
  });
}

std::string ReadErrorDetail(std::string_view json) {
  const Json value = Json::parse(json, nullptr, false);
  const Json* title = value.is_object() ? Member(value, "title") : nullptr;
  const Json* description =
      value.is_object() ? Member(value, "description") : nullptr;
  if (title == nullptr || !title->is_string() || description == nullptr ||
      !description->is_string()) {
    return "";
  }
  return title->get<std::string>() + ": " + description->get<std::string>();
}

}  // namespace tvcheck::bangumi
