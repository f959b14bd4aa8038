// The stand-in's subjects and users read from a fixture file.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tests/support/bangumi_stand_in.h"

namespace tvcheck::testing {

std::vector<StandInSubject> ReadBangumiFixture(std::string_view json) {
  // Parsing without exceptions marks invalid text as discarded, so it gets its own message instead
  // of a parse error.
  const nlohmann::json fixture = nlohmann::json::parse(json, nullptr, false);
  if (fixture.is_discarded()) throw std::runtime_error("fixture: not JSON");
  std::vector<StandInSubject> subjects;
  try {
    // at() makes "subjects" required: without it, out_of_range is thrown, which is turned into the
    // runtime_error below.
    for (const nlohmann::json& item : fixture.at("subjects")) {
      StandInSubject subject;
      subject.id = item.at("id").get<long long>();
      // Absent fields keep the struct's defaults, such as type 2 and platform "TV".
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
        // An ep that is absent or null leaves ep unset, so it is left out of the answered JSON.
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
      // Read after the episodes so that the default can be their count: three episodes and no
      // total_episodes gives 3.
      subject.totalEpisodes = item.value(
          "total_episodes", static_cast<int>(subject.episodes.size()));
      for (const nlohmann::json& relation :
           item.value("relations", nlohmann::json::array())) {
        // Both id and relation are required; a missing one throws.
        subject.relations.push_back(
            {relation.at("id").get<long long>(),
             relation.at("relation").get<std::string>()});
      }
      subjects.push_back(std::move(subject));
    }
  } catch (const nlohmann::json::exception& error) {
    // Wrong types from value() and missing keys from at() are json exceptions, and each is
    // reported as "fixture: " plus the library's message.
    throw std::runtime_error(std::string("fixture: ") + error.what());
  }
  return subjects;
}

std::vector<StandInUser> ReadBangumiFixtureUsers(std::string_view json) {
  const nlohmann::json fixture = nlohmann::json::parse(json, nullptr, false);
  if (fixture.is_discarded()) throw std::runtime_error("fixture: not JSON");
  std::vector<StandInUser> users;
  try {
    // "users" is optional, so a fixture without it gives no users, but each user listed must have
    // a username.
    for (const nlohmann::json& item :
         fixture.value("users", nlohmann::json::array())) {
      // The collection is filled in below, and watched starts empty.
      StandInUser user{.username = item.at("username").get<std::string>(),
                       .nickname = item.value("nickname", ""),
                       .token = item.value("token", "")};
      for (const nlohmann::json& entry :
           item.value("collection", nlohmann::json::array())) {
        StandInCollected collected;
        collected.subjectId = entry.at("subject_id").get<long long>();
        // An absent subject_type keeps 2 and an absent type keeps 3, the struct's defaults; only
        // subject_id is required.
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

}  // namespace tvcheck::testing
