// One libcurl transfer: the handle's set-up, the proxies and redirect hops,
// the deadline and the size limit, and how the last response is told apart
// from a failure.
#include "web/curl_transfer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "web/cookie_store.h"
#include "web/curl_receiver.h"
#include "web/http_fetch_internal.h"
#include "web/url_parts.h"

namespace tvcheck::internal {

HttpFetchSettings& FetchSettings() {
  static HttpFetchSettings settings;
  return settings;
}

// libcurl's global set-up, once per process.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

namespace {

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Runs one transfer on a handle set up by Transfer, within what is left of
// the request's deadline. A response counts as arrived when it came
// completely, or with its body cut short by the connection, a stall, the
// deadline or the size limit (then the body holds what was kept); not when
// nothing came (nothing to connect to, TLS refused, too many redirects, ...).
// The failure in tvcheck's kinds and libcurl's words; a deadline met in an
// answer that had begun, and the size limit, told apart.
void NameFailure(CURL* easy, CURLcode code, const char* words,
                 const Receiver& receiver, Clock::time_point deadline,
                 TransferResult& result) {
  result.failure = FailureOf(code);
  result.reason = code == CURLE_OK   ? std::string()
                  : words[0] != '\0' ? std::string(words)
                                     : std::string(curl_easy_strerror(code));
  // A deadline met while connecting or waiting for the answer stays a
  // time-out: only an answer that had begun could not be read whole.
  if (code == CURLE_OPERATION_TIMEDOUT && Clock::now() >= deadline &&
      ResponseBegun(easy, receiver)) {
    result.failure = FetchFailure::kDeadline;
  }
  if (code == CURLE_WRITE_ERROR && receiver.tooLarge) {
    result.failure = FetchFailure::kTooLarge;
    result.reason = "the answer is larger than " +
                    std::to_string(receiver.sizeLimit) + " bytes";
  }
}

// Whether the last response arrived: whole, or cut short after its headers
// by the connection, a stall, the deadline or the size limit.
bool Arrived(CURL* easy, CURLcode code, const Receiver& receiver,
             TransferResult& result) {
  if (code == CURLE_OK) {
    if (!receiver.headerBlock.empty()) return true;
    result.failure = FetchFailure::kBrokenOff;
    result.reason = "no response header";
    return false;
  }
  if (!receiver.headerBlockDone ||
      (code != CURLE_PARTIAL_FILE && code != CURLE_RECV_ERROR &&
       code != CURLE_OPERATION_TIMEDOUT &&
       result.failure != FetchFailure::kTooLarge)) {
    return false;
  }
  // The failure must belong to the response whose headers we hold, not to
  // a redirect that was being followed.
  long redirects = -1;
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
  return redirects == receiver.redirectsAtHeaderEnd;
}

// Runs one transfer on a handle set up by Transfer, within what is left of
// the request's deadline. A response counts as arrived when it came
// completely, or with its body cut short by the connection, a stall, the
// deadline or the size limit (then the body holds what was kept); not when
// nothing came (nothing to connect to, TLS refused, too many redirects, ...).
void Perform(CURL* easy, Receiver& receiver, Clock::time_point deadline,
             TransferResult& result) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::max<std::int64_t>(left.count(), 1)));
  receiver.redirectsAtStatusLine = -1;
  receiver.tooLarge = false;
  std::array<char, CURL_ERROR_SIZE> words{};
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, words.data());
  const CURLcode code = curl_easy_perform(easy);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

  NameFailure(easy, code, words.data(), receiver, deadline, result);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status != 0) result.httpStatus = status;
  result.arrived = Arrived(easy, code, receiver, result);
  if (!result.arrived) return;
  result.body = std::move(receiver.body);
  result.headerBlock = std::move(receiver.headerBlock);
  char* finalUrl = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK &&
      finalUrl != nullptr) {
    result.finalUrl = finalUrl;
  }
}

void SetVerb(CURL* easy, Verb verb, const std::string& body) {
  if (verb == Verb::kGet) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    return;
  }
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                   static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST,
                   verb == Verb::kGetWithBody ? "GET"
                   : verb == Verb::kPatch     ? "PATCH"
                                              : nullptr);
}

// The proxy for one hop: the given proxy carries plain-http requests only;
// everything else, and an empty proxy, goes direct.
const char* HopProxy(std::string_view hopUrl, const Text* proxy) {
  if (proxy == nullptr || proxy->empty() || IsHttpsUrl(hopUrl)) return "";
  return proxy->c_str();
}

// The header text as libcurl's list, one line per item. Going to another
// origin than the first, the caller's Cookie and Authorization lines stay
// behind, as libcurl does when it follows a redirect itself.
HeaderList BuildHeaderList(const Text& headerText, bool otherHost) {
  curl_slist* lines = nullptr;
  const TextArray textLines = SplitText(headerText, "\r\n");
  for (const Text& line : textLines.Items()) {
    if (line.empty()) continue;
    const Text name = ToLower(TextLeft(line, FindText(line, ":", false) - 1));
    if (otherHost && (name == "cookie" || name == "authorization")) continue;
    lines = curl_slist_append(lines, line.c_str());
  }
  // Empty values remove libcurl's own Accept, Expect and Proxy-Connection
  // lines; the request carries the lines above and no others of its own.
  lines = curl_slist_append(lines, "Accept:");
  lines = curl_slist_append(lines, "Expect:");
  lines = curl_slist_append(lines, "Proxy-Connection:");
  return HeaderList(lines, &curl_slist_free_all);
}

// Everything about the handle that does not change from hop to hop.
void SetUp(CURL* easy, const TransferRequest& request,
           const curl_slist* headerLines, Receiver& receiver) {
  const internal::HttpFetchSettings& settings = internal::FetchSettings();
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, request.agent.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerLines);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.caFile.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings.stallSeconds);
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &receiver);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &receiver);
  if (request.useCookieStore) CookieStore::Instance().Attach(easy);
  SetVerb(easy, request.verb, request.body);
}

// The calling thread's handle for requests that keep their connection: its
// connection cache holds the connections (and its session cache the TLS
// sessions) that the thread's next requests reuse. Per thread, so that no
// two threads ever use it at once; it goes, closing its connections, when
// the thread ends.
//
// Proxies: with no proxy of the caller's, libcurl reads the environment's
// at every request and reuses a connection only for a request that goes
// the same way (the same proxy, or none), so a proxy that changes within a
// run is taken at the next request, on a new connection.
//
// A request that fails on a reused connection before any byte of its answer
// arrived (the server closed the connection while it was idle: the send
// fails, or the connection ends with nothing read) is asked once more, on a
// new connection, by libcurl itself, within the same deadline. Only then:
// once any byte of an answer came, the failure stands, POST included (what
// the program POSTs are searches, reads that may be asked twice).
CURL* KeptHandle() {
  thread_local EasyHandle kept(curl_easy_init(), &curl_easy_cleanup);
  return kept.get();
}

TransferResult Failed(FetchFailure failure, std::string reason) {
  TransferResult result;
  result.failure = failure;
  result.reason = std::move(reason);
  return result;
}

// Takes the hops one by one, each with the proxy chosen for it: a proxy must
// not carry an https hop, and libcurl would apply it to every hop.
TransferResult TransferHopByHop(CURL* easy, const TransferRequest& request,
                                Text hopUrl, HeaderList& headerList,
                                Receiver& receiver) {
  bool leftFirstHost = false;
  TransferResult result;
  // The caller's proxy alone decides; the environment's bypass list must
  // not send a hop around it.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  for (int hop = 0;; ++hop) {
    curl_easy_setopt(easy, CURLOPT_PROXY, HopProxy(hopUrl, request.proxy));
    curl_easy_setopt(easy, CURLOPT_URL, hopUrl.c_str());
    receiver.headerBlockDone = false;
    Perform(easy, receiver, request.deadline, result);
    // Past the deadline no time is left for another hop.
    if (!result.arrived || result.failure == FetchFailure::kDeadline) {
      return result;
    }
    char* next = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next);
    if (!request.followRedirects || next == nullptr) return result;
    if (hop == internal::kMaxRedirects) {
      TransferResult tooMany =
          Failed(FetchFailure::kTooManyRedirects,
                 "Maximum (" + std::to_string(internal::kMaxRedirects) +
                     ") redirects followed");
      tooMany.httpStatus = result.httpStatus;
      return tooMany;
    }
    hopUrl = next;
    // Another scheme, host or port is another origin, as libcurl judges it
    // when it follows a redirect itself.
    const bool otherHost = UrlHost(hopUrl) != UrlHost(request.url) ||
                           UrlPort(hopUrl) != UrlPort(request.url) ||
                           IsHttpsUrl(hopUrl) != IsHttpsUrl(request.url);
    if (otherHost != leftFirstHost) {
      leftFirstHost = otherHost;
      headerList = BuildHeaderList(request.headerText, otherHost);
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList.get());
    }
    // As libcurl does when it follows: 301, 302 and 303 turn a request
    // with a body into a plain GET.
    if (result.httpStatus == 301 || result.httpStatus == 302 ||
        result.httpStatus == 303) {
      SetVerb(easy, Verb::kGet, request.body);
    }
    receiver.body.clear();
    receiver.headerBlock.clear();
  }
}

}  // namespace

TransferResult Transfer(const TransferRequest& request) {
  if (!CurlReady()) {
    return Failed(FetchFailure::kOther, "libcurl could not be initialised");
  }
  EasyHandle own(nullptr, &curl_easy_cleanup);
  CURL* kept = request.keepConnection && request.proxy == nullptr &&
                       !request.useCookieStore
                   ? KeptHandle()
                   : nullptr;
  if (kept == nullptr) own.reset(curl_easy_init());
  CURL* easy = kept != nullptr ? kept : own.get();
  if (easy == nullptr) {
    return Failed(FetchFailure::kOther, "libcurl could not be initialised");
  }
  // The kept handle goes back with its options reset (its connections and
  // TLS sessions stay), so that nothing points into this call once it
  // returns and the next request starts from libcurl's defaults.
  const std::unique_ptr<CURL, decltype(&curl_easy_reset)> resetAfter(
      kept, &curl_easy_reset);
  Receiver receiver;
  receiver.easy = easy;
  receiver.sizeLimit = request.sizeLimit;
  HeaderList headerList = BuildHeaderList(request.headerText, false);
  SetUp(easy, request, headerList.get(), receiver);

  const Text hopUrl = JoinText(
      IsHttpsUrl(request.url) ? "https://" : "http://", UrlHost(request.url),
      ":", std::to_string(UrlPort(request.url)), UrlPath(request.url));

  // Without a proxy of the caller's libcurl follows redirects itself, and
  // takes each hop's proxy from the environment as the curl command does.
  if (request.proxy != nullptr) {
    return TransferHopByHop(easy, request, hopUrl, headerList, receiver);
  }
  curl_easy_setopt(easy, CURLOPT_URL, hopUrl.c_str());
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION,
                   request.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS,
                   static_cast<long>(internal::kMaxRedirects));
  TransferResult result;
  Perform(easy, receiver, request.deadline, result);
  return result;
}

}  // namespace tvcheck::internal
