#include "web/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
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

// A Content-Length above this is not trusted for reserving the body buffer.
constexpr curl_off_t kMaxReserve = curl_off_t{64} << 20;

bool StartsWithHttps(std::string_view url) {
  return TextEquals(ToLower(TextLeft(url, 5)), "https");
}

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

// What one transfer brought back. Redirect responses along the way start it
// afresh, so it ends up holding the last response.
struct Response {
  CURL* easy = nullptr;
  std::string body;
  std::string headerBlock;  // status line, header lines, blank line
  bool headerBlockDone = false;
  long redirectsAtHeaderEnd = -1;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count,
                   void* user) {
  static_cast<Response*>(user)->body.append(data, size * count);
  return size * count;
}

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count,
                         void* user) {
  auto* response = static_cast<Response*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    response->body.clear();
    response->headerBlock.clear();
    response->headerBlockDone = false;
  } else if (response->headerBlockDone) {
    return size * count;  // trailers of a chunked body: not part of the block
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  response->headerBlock.append(line);
  response->headerBlock.append("\r\n");
  if (line.empty()) {
    response->headerBlockDone = true;
    curl_easy_getinfo(response->easy, CURLINFO_REDIRECT_COUNT,
                      &response->redirectsAtHeaderEnd);
    curl_off_t length = -1;
    curl_easy_getinfo(response->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                      &length);
    if (length > 0 && length <= kMaxReserve) {
      response->body.reserve(static_cast<std::size_t>(length));
    }
  }
  return size * count;
}

enum class Verb { kGet, kPost, kGetWithBody };

// Runs one transfer. True when a response arrived: completely, or with its
// body cut short by the connection or a stall (then the body holds what was
// read). False when no response arrived (nothing to connect to, TLS refused,
// too many redirects, ...).
bool Perform(Response& response) {
  CURLcode result = curl_easy_perform(response.easy);
  if (result == CURLE_OK) return !response.headerBlock.empty();
  if (!response.headerBlockDone) return false;
  if (result != CURLE_PARTIAL_FILE && result != CURLE_RECV_ERROR &&
      result != CURLE_OPERATION_TIMEDOUT) {
    return false;
  }
  // The failure must belong to the response whose headers we hold, not to
  // a redirect that was being followed.
  long redirects = -1;
  curl_easy_getinfo(response.easy, CURLINFO_REDIRECT_COUNT, &redirects);
  return redirects == response.redirectsAtHeaderEnd;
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
  if (proxy == nullptr || proxy->empty() || StartsWithHttps(hopUrl)) return "";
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

// One request, redirects included. The url given to libcurl is rebuilt from
// the fetcher's own reading of the address (host, port, path).
bool Transfer(const Text& url, Verb verb, const std::string& postBody,
              const Text& headerText, const Text& agent, bool useCookieStore,
              bool followRedirects, const Text* proxy, Response& response) {
  if (!CurlReady()) return false;
  EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) return false;
  CURL* handle = easy.get();
  response.easy = handle;

  HeaderList headerList = BuildHeaderList(headerText, false);

  const internal::HttpFetchSettings& settings = internal::FetchSettings();
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.caFile.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, settings.caFile.c_str());
  }
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   settings.connectTimeoutMs);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, settings.stallSeconds);
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
  curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response);
  if (useCookieStore) CookieStore::Instance().Attach(handle);
  SetVerb(handle, verb, postBody);

  Text scheme = StartsWithHttps(url) ? "https://" : "http://";
  Text hopUrl = JoinText(scheme, UrlHost(url), ":",
                         std::to_string(UrlPort(url)), UrlPath(url));

  // Without a proxy libcurl follows redirects itself. A proxy must not carry
  // an https hop, and libcurl would apply it to every hop, so then the hops
  // are taken one by one with the proxy chosen for each.
  if (proxy == nullptr) {
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_URL, hopUrl.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS,
                     static_cast<long>(internal::kMaxRedirects));
    return Perform(response);
  }
  bool leftFirstHost = false;
  for (int hop = 0;; ++hop) {
    curl_easy_setopt(handle, CURLOPT_PROXY, HopProxy(hopUrl, proxy));
    curl_easy_setopt(handle, CURLOPT_URL, hopUrl.c_str());
    response.headerBlockDone = false;
    if (!Perform(response)) return false;
    char* next = nullptr;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &next);
    if (!followRedirects || next == nullptr) return true;
    if (hop == internal::kMaxRedirects) return false;
    hopUrl = next;
    const bool otherHost = UrlHost(hopUrl) != UrlHost(url);
    if (otherHost != leftFirstHost) {
      leftFirstHost = otherHost;
      headerList = BuildHeaderList(headerText, otherHost);
      curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    }
    // As libcurl does when it follows: 301, 302 and 303 turn a request
    // with a body into a plain GET.
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status == 301 || status == 302 || status == 303) {
      SetVerb(handle, Verb::kGet, postBody);
    }
  }
}

Text Fetch(const Text& url, const HttpFetchOptions& options, int depth) {
  if (depth > internal::kMaxMovedFollowUps) return "";

  // Omitted outputs are written to these and dropped with them.
  Text ownCookies, ownNewCookies, ownHeaders, ownLocation, ownRawHeaders;
  Bytes ownPostBytes;
  Text& cookies = options.cookies ? *options.cookies : ownCookies;
  Text& newCookies = options.newCookies ? *options.newCookies : ownNewCookies;
  Text& headers = options.headers ? *options.headers : ownHeaders;
  Text& location = options.location ? *options.location : ownLocation;
  Bytes& postBytes = options.postBytes ? *options.postBytes : ownPostBytes;
  Text& rawHeaders = options.rawHeaders ? *options.rawHeaders : ownRawHeaders;
  const bool cookiesGiven = options.cookies != nullptr;

  Verb verb = options.method == 0   ? Verb::kGet
              : options.method == 1 ? Verb::kPost
                                    : Verb::kGetWithBody;
  Text agent = RequestAgent(headers);
  Text headerText = headers;
  AppendDefaultHeaderLines(headerText, url, cookies);
  Bytes body = postBytes;
  if (verb != Verb::kGet && body.data.empty())
    body = TextToBytes(options.postText);

  Response response;
  if (!Transfer(url, verb, body.data, headerText, agent, !cookiesGiven,
                options.noRedirect == 0, options.proxy, response)) {
    return "";  // no response: every output keeps its value
  }

  headers = std::move(headerText);
  if (verb != Verb::kGet) postBytes = std::move(body);
  rawHeaders = std::move(response.headerBlock);

  HeaderScan scan = ScanHeaders(rawHeaders);
  if (scan.location) location = std::move(*scan.location);
  newCookies = std::move(scan.newCookies);
  if (cookiesGiven) MergeCookies(cookies, newCookies);
  if (location.empty()) location = rawHeaders;

  if (scan.movedPermanently) {
    // The follow-up gets this call's variables, each as given, so its
    // outputs land where this call's would have.
    Text nextUrl = JoinText(location, UrlPath(url));
    location.clear();
    Text noProxy;
    HttpFetchOptions next;
    next.method = options.method;
    next.postText = options.postText;
    next.cookies = &cookies;
    next.newCookies = &newCookies;
    next.headers = &headers;
    next.location = &location;
    next.noRedirect = options.noRedirect;
    next.postBytes = &postBytes;
    next.proxy = options.proxy ? options.proxy : &noProxy;
    next.rawHeaders = &rawHeaders;
    return Fetch(nextUrl, next, depth + 1);
  }

  std::string page = std::move(response.body);
  if (BodyCountsAsUtf8(page, rawHeaders)) {
    page = Utf8ToAnsi(Bytes(std::move(page))).data;
  }
  // A text ends at its first zero byte.
  if (const void* zero = std::memchr(page.data(), 0, page.size())) {
    page.resize(
        static_cast<std::size_t>(static_cast<const char*>(zero) - page.data()));
  }
  return page;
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

Text HttpFetch(const Text& url, const HttpFetchOptions& options) {
  return Fetch(url, options, 0);
}

}  // namespace tvcheck
