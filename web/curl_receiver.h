// What libcurl's callbacks gather while a transfer runs: the last
// response's header block and body, bounded, and how a failure of libcurl
// reads in tvcheck's kinds.
#ifndef TVCHECK_WEB_CURL_RECEIVER_H_
#define TVCHECK_WEB_CURL_RECEIVER_H_

#include <curl/curl.h>

#include <cstddef>
#include <string>

#include "web/fetch_failure.h"

namespace tvcheck::internal {

// Filled by libcurl's callbacks while a transfer runs. Redirect responses
// along the way start it afresh, so it ends up holding the last response.
struct Receiver {
  CURL* easy = nullptr;
  std::size_t sizeLimit = 0;
  std::string body;
  std::string headerBlock;
  bool headerBlockDone = false;
  long redirectsAtStatusLine = -1;
  long redirectsAtHeaderEnd = -1;
  // The body, or the header block, went past sizeLimit.
  bool tooLarge = false;
};

// libcurl's write callback: keeps what fits under the limit; past it,
// refuses the rest, which ends the transfer at once.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);

// libcurl's header callback: a status line starts the response afresh (a
// redirect's is followed by the next one's), the block ends at the empty
// line, and trailers stay out of it.
std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count,
                         void* user);

// libcurl's result as a failure kind.
FetchFailure FailureOf(CURLcode code);

// Whether the response libcurl is on (after the redirects so far) had begun
// to arrive.
bool ResponseBegun(CURL* easy, const Receiver& receiver);

}  // namespace tvcheck::internal

#endif  // TVCHECK_WEB_CURL_RECEIVER_H_
