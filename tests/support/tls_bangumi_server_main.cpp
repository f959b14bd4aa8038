// tvcheck_test_tls_bangumi_server FIXTURE.json
// Serves the subjects of FIXTURE.json (see ReadBangumiFixture) over HTTPS
// from nginx on a loopback port, as static answers the stand-in makes once:
// GET /v0/subjects/ID, and GET /v0/episodes?subject_id=ID (every main
// episode on the first page, whatever the offset: a fixture's subjects have
// fewer than a page). nginx keeps its connections, as the real server does;
// GET /connections gives its counters (stub_status: accepted connections
// and requests). Prints the port on the first line of standard output and
// the CA file to trust on the second, and serves until SIGTERM or SIGINT.
// Exits 1 when the fixture cannot be read or nginx does not start, 2 on
// wrong arguments.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/bangumi_stand_in.h"
#include "tests/support/tls_server.h"

namespace {

using tvcheck::testing::AnswerBangumiRequest;

// The body of the stand-in's answer to GET target.
std::string Body(const std::vector<tvcheck::testing::StandInSubject>& subjects,
                 const std::string& target) {
  const std::string response = AnswerBangumiRequest(
      subjects, {}, "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
  return response.substr(response.find("\r\n\r\n") + 4);
}

constexpr char kConfig[] =
    "location /v0/subjects/ { default_type application/json; }\n"
    "    location = /v0/episodes { default_type application/json;"
    " try_files /v0/episodes/$arg_subject_id.json =404; }\n"
    "    location = /connections { stub_status; }";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FIXTURE.json\n", argv[0]);
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
    const auto subjects = tvcheck::testing::ReadBangumiFixture(json);
    const tvcheck::testing::TlsServer server(
        {tvcheck::testing::CertKind::kGood}, kConfig);
    for (const auto& subject : subjects) {
      const std::string id = std::to_string(subject.id);
      server.AddFile("/v0/subjects/" + id,
                     Body(subjects, "/v0/subjects/" + id));
      server.AddFile("/v0/episodes/" + id + ".json",
                     Body(subjects, "/v0/episodes?subject_id=" + id +
                                        "&type=0&limit=100&offset=0"));
    }
    // Waited for, so that nginx is stopped and its files removed; blocked
    // only now, as nginx would inherit the mask and ignore its own stop.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::printf("%d\n%s\n", server.Port(), server.CaFile().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
