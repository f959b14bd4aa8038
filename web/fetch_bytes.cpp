// FetchBytes: a request of the program's own to a web API, its bytes as they
// travel, and the wait its answer asks for.
#include "web/fetch_bytes.h"

#include <utility>

#include "web/curl_transfer.h"
#include "web/header_scan.h"

namespace tvcheck {

ByteResponse FetchBytes(const ByteRequest& request) {
  internal::TransferRequest transferRequest;
  transferRequest.url = request.url;
  // Methods must match exactly. GET keeps the default verb, and anything else is refused without a
  // transfer.
  if (request.method == "POST") {
    transferRequest.verb = internal::Verb::kPost;
  } else if (request.method == "PATCH") {
    transferRequest.verb = internal::Verb::kPatch;
  } else if (request.method != "GET") {
    ByteResponse refused;
    refused.failure = FetchFailure::kOther;
    refused.reason = "unsupported method " + request.method;
    return refused;
  }
  transferRequest.body = request.body;
  // Each caller line gets its own "\r\n", the separator that BuildHeaderList splits on.
  for (const std::string& line : request.headerLines) {
    transferRequest.headerText += line;
    transferRequest.headerText += "\r\n";
  }
  transferRequest.agent = request.userAgent;
  transferRequest.useCookieStore = false;
  // With no proxy and no cookie store, Transfer makes this request on the calling thread's kept
  // handle.
  transferRequest.keepConnection = true;
  // The relative deadline becomes one absolute steady-clock time that every hop shares.
  transferRequest.deadline = internal::Clock::now() + request.deadline;
  transferRequest.sizeLimit = request.sizeLimit;

  internal::TransferResult transfer = internal::Transfer(transferRequest);
  ByteResponse response;
  response.httpStatus = transfer.httpStatus;
  response.failure = transfer.failure;
  response.reason = std::move(transfer.reason);
  // The body, final url and Retry-After are filled only when a response arrived. Otherwise only
  // the status, failure and reason go back.
  if (transfer.arrived) {
    response.body = std::move(transfer.body);
    response.finalUrl = std::move(transfer.finalUrl);
    response.retryAfter =
        RetryAfter(transfer.headerBlock, std::chrono::system_clock::now());
  }
  return response;
}

}  // namespace tvcheck
