#include "web/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "text/code_page.h"
#include "web/cookies.h"
#include "web/header_scan.h"
#include "web/http_fetch_internal.h"
#include "web/url_parts.h"

namespace tvcheck {
namespace internal {

HttpFetchSettings& FetchSettings() {
  static HttpFetchSettings settings;
  return settings;
}

}  // namespace internal

namespace {

using Clock = std::chrono::steady_clock;

// libcurl's global set-up, once per process.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// The process-wide cookie store used while a caller keeps no cookies of its
// own: held in memory only, shared by every request, safe across threads.
class CookieStore {
 public:
  CookieStore() {
    CurlReady();
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieStore::Lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieStore::Unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  }
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;

  static CookieStore& Instance() {
    static CookieStore store;
    return store;
  }

  // Connects an easy handle to the store and turns its cookie engine on.
  void Attach(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  }

 private:
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CookieStore*>(self)->mutexes_[Index(data)].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CookieStore*>(self)->mutexes_[Index(data)].unlock();
  }
  static std::size_t Index(curl_lock_data data) {
    return std::min<std::size_t>(static_cast<std::size_t>(data),
                                 CURL_LOCK_DATA_LAST - 1);
  }

  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

enum class Verb { kGet, kPost, kGetWithBody };

// One request as libcurl is to make it, redirects included.
struct TransferRequest {
  Text url;
  Verb verb = Verb::kGet;
  std::string body;
  Text headerText;  // extra lines, "\r\n"-separated
  Text agent;
  bool useCookieStore = true;
  bool followRedirects = true;
  const Text* proxy = nullptr;  // given: hops taken one by one (HopProxy)
  Clock::time_point deadline;   // the whole request ends by then
  std::size_t sizeLimit = 0;    // bytes of a body kept at most
};

// What one transfer brought back: the last response, when one arrived.
struct TransferResult {
  bool arrived = false;
  std::string body;
  std::string headerBlock;  // status line, header lines, blank line
  long httpStatus = 0;      // of the last response, 0 when none arrived
  FetchFailure failure = FetchFailure::kNone;
  std::string reason;
  std::string finalUrl;  // of the last response
};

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

// Appends to a buffer that is never to hold more than limit bytes, growing
// it no further than that: doubling past the limit would hold twice the
// limit in memory while the old bytes move.
void AppendBounded(std::string& buffer, std::string_view bytes,
                   std::size_t limit) {
  const std::size_t needed = buffer.size() + bytes.size();
  if (needed > buffer.capacity()) {
    buffer.reserve(std::min(limit, std::max(needed, 2 * buffer.capacity())));
  }
  buffer.append(bytes);
}

// Keeps what fits under the limit; past it, refuses the rest, which ends
// the transfer at once.
std::size_t OnBody(char* data, std::size_t size, std::size_t count,
                   void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  const std::size_t offered = size * count;
  const std::size_t room = receiver->sizeLimit - receiver->body.size();
  AppendBounded(receiver->body, {data, std::min(offered, room)},
                receiver->sizeLimit);
  if (offered <= room) return offered;
  receiver->tooLarge = true;
  return 0;
}

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count,
                         void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    receiver->body.clear();
    receiver->headerBlock.clear();
    receiver->headerBlockDone = false;
    curl_easy_getinfo(receiver->easy, CURLINFO_REDIRECT_COUNT,
                      &receiver->redirectsAtStatusLine);
  } else if (receiver->headerBlockDone) {
    return size * count;  // trailers of a chunked body: not part of the block
  }
  if (receiver->headerBlock.size() + line.size() > receiver->sizeLimit) {
    receiver->tooLarge = true;
    return 0;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  receiver->headerBlock.append(line);
  receiver->headerBlock.append("\r\n");
  if (line.empty()) {
    receiver->headerBlockDone = true;
    curl_easy_getinfo(receiver->easy, CURLINFO_REDIRECT_COUNT,
                      &receiver->redirectsAtHeaderEnd);
    curl_off_t length = -1;
    curl_easy_getinfo(receiver->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                      &length);
    if (length > 0) {
      receiver->body.reserve(
          std::min(static_cast<std::size_t>(length), receiver->sizeLimit));
    }
  }
  return size * count;
}

FetchFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return FetchFailure::kNone;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return FetchFailure::kHostNotFound;
    case CURLE_COULDNT_CONNECT:
      return FetchFailure::kConnectFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
      return FetchFailure::kTlsRefused;
    case CURLE_OPERATION_TIMEDOUT:
      return FetchFailure::kTimedOut;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return FetchFailure::kBrokenOff;
    case CURLE_TOO_MANY_REDIRECTS:
      return FetchFailure::kTooManyRedirects;
    default:
      return FetchFailure::kOther;
  }
}

// Whether the response libcurl is on (after the redirects so far) had begun
// to arrive.
bool ResponseBegun(CURL* easy, const Receiver& receiver) {
  long redirects = -1;
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
  return receiver.redirectsAtStatusLine == redirects;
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
  std::array<char, CURL_ERROR_SIZE> words{};
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, words.data());
  const CURLcode code = curl_easy_perform(easy);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);

  result.failure = FailureOf(code);
  result.reason = code == CURLE_OK   ? std::string()
                  : words[0] != '\0' ? std::string(words.data())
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
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status != 0) result.httpStatus = status;

  if (code == CURLE_OK) {
    result.arrived = !receiver.headerBlock.empty();
    if (!result.arrived) {
      result.failure = FetchFailure::kBrokenOff;
      result.reason = "no response header";
    }
  } else if (!receiver.headerBlockDone ||
             (code != CURLE_PARTIAL_FILE && code != CURLE_RECV_ERROR &&
              code != CURLE_OPERATION_TIMEDOUT &&
              result.failure != FetchFailure::kTooLarge)) {
    result.arrived = false;
  } else {
    // The failure must belong to the response whose headers we hold, not to
    // a redirect that was being followed.
    long redirects = -1;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
    result.arrived = redirects == receiver.redirectsAtHeaderEnd;
  }
  if (result.arrived) {
    result.body = std::move(receiver.body);
    result.headerBlock = std::move(receiver.headerBlock);
    char* finalUrl = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalUrl) ==
            CURLE_OK &&
        finalUrl != nullptr) {
      result.finalUrl = finalUrl;
    }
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
                   verb == Verb::kGetWithBody ? "GET" : nullptr);
}

// The proxy for one hop: the given proxy carries plain-http requests only;
// everything else, and an empty proxy, goes direct.
const char* HopProxy(std::string_view hopUrl, const Text* proxy) {
  if (proxy == nullptr || proxy->empty() || IsHttpsUrl(hopUrl)) return "";
  return proxy->c_str();
}

// The header text as libcurl's list, one line per item. Going to another
// host than the first, the caller's Cookie and Authorization lines stay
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
    if (!result.arrived) return result;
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
    const bool otherHost = UrlHost(hopUrl) != UrlHost(request.url);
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

// One request, redirects included. The url given to libcurl is rebuilt from
// the fetcher's own reading of the address (host, port, path).
TransferResult Transfer(const TransferRequest& request) {
  if (!CurlReady()) {
    return Failed(FetchFailure::kOther, "libcurl could not be initialised");
  }
  EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) {
    return Failed(FetchFailure::kOther, "libcurl could not be initialised");
  }
  Receiver receiver;
  receiver.easy = easy.get();
  receiver.sizeLimit = request.sizeLimit;
  HeaderList headerList = BuildHeaderList(request.headerText, false);
  SetUp(easy.get(), request, headerList.get(), receiver);

  const Text hopUrl = JoinText(
      IsHttpsUrl(request.url) ? "https://" : "http://", UrlHost(request.url),
      ":", std::to_string(UrlPort(request.url)), UrlPath(request.url));

  // Without a proxy of the caller's libcurl follows redirects itself, and
  // takes each hop's proxy from the environment as the curl command does.
  if (request.proxy != nullptr) {
    return TransferHopByHop(easy.get(), request, hopUrl, headerList, receiver);
  }
  curl_easy_setopt(easy.get(), CURLOPT_URL, hopUrl.c_str());
  curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION,
                   request.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy.get(), CURLOPT_MAXREDIRS,
                   static_cast<long>(internal::kMaxRedirects));
  TransferResult result;
  Perform(easy.get(), receiver, request.deadline, result);
  return result;
}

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

namespace internal {

void ClearSharedCookieStore() {
  if (!CurlReady()) return;
  EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) return;
  CookieStore::Instance().Attach(easy.get());
  curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

}  // namespace internal

FetchResult FetchPage(const Text& url, const HttpFetchOptions& options) {
  return Fetch(url, options);
}

Text HttpFetch(const Text& url, const HttpFetchOptions& options) {
  return FetchPage(url, options).page;
}

ByteResponse FetchBytes(const ByteRequest& request) {
  TransferRequest transferRequest;
  transferRequest.url = request.url;
  if (request.method == "POST") {
    transferRequest.verb = Verb::kPost;
  } else if (request.method != "GET") {
    ByteResponse refused;
    refused.failure = FetchFailure::kOther;
    refused.reason = "unsupported method " + request.method;
    return refused;
  }
  transferRequest.body = request.body;
  for (const std::string& line : request.headerLines) {
    transferRequest.headerText += line;
    transferRequest.headerText += "\r\n";
  }
  transferRequest.agent = request.userAgent;
  transferRequest.useCookieStore = false;
  transferRequest.deadline = Clock::now() + request.deadline;
  transferRequest.sizeLimit = request.sizeLimit;

  TransferResult transfer = Transfer(transferRequest);
  ByteResponse response;
  response.httpStatus = transfer.httpStatus;
  response.failure = transfer.failure;
  response.reason = std::move(transfer.reason);
  if (transfer.arrived) {
    response.body = std::move(transfer.body);
    response.finalUrl = std::move(transfer.finalUrl);
    response.retryAfter =
        RetryAfter(transfer.headerBlock, std::chrono::system_clock::now());
  }
  return response;
}

}  // namespace tvcheck
