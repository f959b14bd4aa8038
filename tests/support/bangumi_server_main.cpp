// tvcheck_test_bangumi_server FIXTURE.json [PORT]
// Serves the subjects and episodes of FIXTURE.json (see ReadBangumiFixture),
// and its users' collections (ReadBangumiFixtureUsers),
// as the Bangumi API stand-in on 127.0.0.1 (on PORT, or on a free port),
// reading the fixture again for every request so that a test may change it
// between runs of a client; while it cannot be read every request gets a
// 500 error body. Prints the port on the first line of standard output, then
// the target of each request before it is answered, and serves until it is
// killed, keeping each connection for the client's next request. Exits 1
// when the fixture cannot be read at start, 2 on wrong arguments.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/bangumi_stand_in.h"
#include "tests/support/helper_server.h"

namespace {

using tvcheck::testing::StandInSubject;
using tvcheck::testing::StandInUser;

struct Fixture {
  std::vector<StandInSubject> subjects;
  std::vector<StandInUser> users;
};

Fixture LoadFixture(const char* file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(std::string(file) + ": cannot be read");
  const std::string json((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  return {tvcheck::testing::ReadBangumiFixture(json),
          tvcheck::testing::ReadBangumiFixtureUsers(json)};
}

std::string Answer(const char* file, const std::string& request) {
  try {
    const Fixture fixture = LoadFixture(file);
    return tvcheck::testing::AnswerBangumiRequest(fixture.subjects, {}, request,
                                                  fixture.users);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return tvcheck::testing::AnswerBangumiRequest(
        {}, {.everyStatus = 500, .episodeTotal = std::nullopt}, request);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return tvcheck::testing::ServeFileUntilKilled(
      argc, argv, "FIXTURE.json", Answer,
      [](const char* file) { LoadFixture(file); }, /*keepConnections=*/true);
}
