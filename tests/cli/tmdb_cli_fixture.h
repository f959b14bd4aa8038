// The real program with all three of its sources on loopback: a search
// service without a card unless a test says otherwise, the Bangumi stand-in
// and the TMDB stand-in, the key given the way scripts give it
// (TVCHECK_TMDB_TOKEN) unless a test takes it away; its files in temporary
// XDG_DATA_HOME and XDG_CONFIG_HOME, on a fixed day.
#ifndef TVCHECK_TESTS_CLI_TMDB_CLI_FIXTURE_H_
#define TVCHECK_TESTS_CLI_TMDB_CLI_FIXTURE_H_

#include <map>
#include <string>
#include <vector>

#include "tests/cli/bangumi_cli_fixture.h"
#include "tests/support/tmdb_stand_in.h"

namespace tvcheck::testing {

// A single-season drama named after its season, airing on the fixture's
// day: 更新至：第24集, next 第25集 on 2026-12-14.
inline TmdbSeries LycheeSeries() {
  return {.id = 219246,
          .name = "长安的荔枝",
          .originalName = "长安的荔枝",
          .firstAirDate = "2026-11-20",
          .lastAirDate = "2026-12-11",
          .numberOfEpisodes = 35,
          .last = TmdbEpisode{1, 24, "2026-12-12"},
          .next = TmdbEpisode{1, 25, "2026-12-14"},
          .seasons = {{.number = 1, .episodeCount = 35, .name = "长安的荔枝"}}};
}

class CliWithTmdb : public CliWithBothSources {
 protected:
  std::map<std::string, std::string> Env() const {
    std::map<std::string, std::string> env = CliWithBothSources::Env();
    env["TVCHECK_TEST_TMDB_BASE"] = tmdb_.Base();
    if (withKey_) env["TVCHECK_TMDB_TOKEN"] = tmdb_.Keys().token;
    return env;
  }
  ProgramRun Tvcheck(const std::vector<std::string>& args,
                     const std::string& input = {}) const {
    return RunProgramWith(args, Env(), input);
  }
  // The TMDB stand-in's requests from the index on, as "METHOD target".
  std::vector<std::string> TmdbRequestsFrom(std::size_t first) const {
    std::vector<std::string> lines;
    const auto requests = tmdb_.Requests();
    for (std::size_t i = first; i < requests.size(); ++i) {
      lines.push_back(requests[i].method + " " + requests[i].target);
    }
    return lines;
  }

  bool withKey_ = true;
  TmdbStandIn tmdb_{{LycheeSeries()}};
};

}  // namespace tvcheck::testing

#endif  // TVCHECK_TESTS_CLI_TMDB_CLI_FIXTURE_H_
