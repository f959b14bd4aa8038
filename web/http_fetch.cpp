// The results page as the caller reads it: GBK text, cookies, header lines
// and the location written back to the caller's variables, and a 301 answer
// followed up with the old path, all within the page's deadline.
#include "web/http_fetch.h"

#include <cstring>
#include <string_view>

#include "text/code_page.h"
#include "web/cookies.h"
#include "web/curl_transfer.h"
#include "web/header_scan.h"
#include "web/http_fetch_internal.h"
#include "web/url_parts.h"

namespace tvcheck {
namespace {

using internal::Clock;
using internal::Transfer;
using internal::TransferRequest;
using internal::TransferResult;
using internal::Verb;

// The caller's in/out variables: read from the options at the start, worked
// on as values (a 301 follow-up continues with them), written back to the
// options that were given at the end. A request without a response changes
// none of them, so writing back then leaves every output as it was.
struct FetchVariables {
  Text cookies, newCookies, headers, location, rawHeaders;
  Bytes postBytes;

  static FetchVariables Read(const HttpFetchOptions& options) {
    FetchVariables in;
    if (options.cookies) in.cookies = *options.cookies;
    if (options.newCookies) in.newCookies = *options.newCookies;
    if (options.headers) in.headers = *options.headers;
    if (options.location) in.location = *options.location;
    if (options.rawHeaders) in.rawHeaders = *options.rawHeaders;
    if (options.postBytes) in.postBytes = *options.postBytes;
    return in;
  }

  void WriteBack(const HttpFetchOptions& options) {
    if (options.cookies) *options.cookies = std::move(cookies);
    if (options.newCookies) *options.newCookies = std::move(newCookies);
    if (options.headers) *options.headers = std::move(headers);
    if (options.location) *options.location = std::move(location);
    if (options.rawHeaders) *options.rawHeaders = std::move(rawHeaders);
    if (options.postBytes) *options.postBytes = std::move(postBytes);
  }
};

// How one request of a fetch is made; a 301 follow-up changes these but
// the deadline, which is the whole fetch's.
struct FetchStep {
  Clock::time_point deadline;
  Text url;
  bool cookiesGiven = false;  // given cookies turn the shared store off
  const Text* proxy = nullptr;
};

// The body as the caller reads it: GBK, up to its first zero byte.
Text PageText(std::string body, std::string_view rawHeaders) {
  if (BodyCountsAsUtf8(body, rawHeaders)) {
    body = Utf8ToAnsi(Bytes(std::move(body))).data;
  }
  if (const void* zero = std::memchr(body.data(), 0, body.size())) {
    body.resize(
        static_cast<std::size_t>(static_cast<const char*>(zero) - body.data()));
  }
  return body;
}

Verb VerbOf(int method) {
  return method == 0   ? Verb::kGet
         : method == 1 ? Verb::kPost
                       : Verb::kGetWithBody;
}

// One step's transfer as its variables stand, and the body it sends.
struct StepRequest {
  TransferRequest request;
  Bytes body;
};

StepRequest MakeRequest(const FetchStep& step, Verb verb,
                        const FetchVariables& vars,
                        const HttpFetchOptions& options) {
  StepRequest made;
  TransferRequest& request = made.request;
  request.url = step.url;
  request.verb = verb;
  request.agent = RequestAgent(vars.headers);
  request.headerText = vars.headers;
  AppendDefaultHeaderLines(request.headerText, step.url, vars.cookies);
  made.body = vars.postBytes;
  if (verb != Verb::kGet && made.body.data.empty()) {
    made.body = TextToBytes(options.postText);
  }
  request.body = made.body.data;
  request.useCookieStore = !step.cookiesGiven;
  request.followRedirects = options.noRedirect == 0;
  request.proxy = step.proxy;
  request.deadline = step.deadline;
  request.sizeLimit = kPageSizeLimit;
  return made;
}

// Takes what a response brought into the variables, and the page into the
// result unless the response moved permanently: then it returns true, and
// the location holds where to follow up.
bool TakeResponse(StepRequest& made, TransferResult& transfer,
                  bool cookiesGiven, FetchVariables& vars,
                  FetchResult& result) {
  vars.headers = std::move(made.request.headerText);
  if (made.request.verb != Verb::kGet) vars.postBytes = std::move(made.body);
  vars.rawHeaders = std::move(transfer.headerBlock);
  HeaderScan scan = ScanHeaders(vars.rawHeaders);
  if (scan.location) vars.location = std::move(*scan.location);
  vars.newCookies = std::move(scan.newCookies);
  if (cookiesGiven) MergeCookies(vars.cookies, vars.newCookies);
  if (vars.location.empty()) vars.location = vars.rawHeaders;
  if (scan.movedPermanently) return true;
  result.page = PageText(std::move(transfer.body), vars.rawHeaders);
  return false;
}

FetchResult Fetch(const Text& url, const HttpFetchOptions& options) {
  FetchVariables vars = FetchVariables::Read(options);
  const Verb verb = VerbOf(options.method);
  FetchStep step{Clock::now() + kPageDeadline, url, options.cookies != nullptr,
                 options.proxy};
  FetchResult result;

  for (int followUps = 0;; ++followUps) {
    if (followUps > internal::kMaxMovedFollowUps) {
      result.page.clear();
      result.finalUrl.clear();
      result.failure = FetchFailure::kTooManyRedirects;
      result.reason = "Maximum (" +
                      std::to_string(internal::kMaxMovedFollowUps) +
                      ") moved-permanently follow-ups made";
      break;
    }
    StepRequest made = MakeRequest(step, verb, vars, options);
    TransferResult transfer = Transfer(made.request);
    if (transfer.httpStatus != 0) result.httpStatus = transfer.httpStatus;
    result.failure = transfer.failure;
    result.reason = std::move(transfer.reason);
    result.finalUrl = std::move(transfer.finalUrl);
    if (!transfer.arrived) {
      result.page.clear();  // no response: every output keeps its value
      break;
    }
    if (!TakeResponse(made, transfer, step.cookiesGiven, vars, result)) break;
    // The deadline is the whole fetch's: past it no time is left for a
    // follow-up.
    if (result.failure == FetchFailure::kDeadline) break;
    // The follow-up continues with this request's variables, and always
    // with cookies given, as a caller passing them on would. Without a
    // proxy of the caller's it goes where the environment says, as every
    // request of the program's own does.
    step.url = JoinText(vars.location, UrlPath(step.url));
    vars.location.clear();
    step.cookiesGiven = true;
    step.proxy = options.proxy;
  }
  vars.WriteBack(options);
  return result;
}

}  // namespace

FetchResult FetchPage(const Text& url, const HttpFetchOptions& options) {
  return Fetch(url, options);
}

Text HttpFetch(const Text& url, const HttpFetchOptions& options) {
  return FetchPage(url, options).page;
}

}  // namespace tvcheck
