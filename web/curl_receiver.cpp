// What libcurl's callbacks gather while a transfer runs.
#include "web/curl_receiver.h"

#include <algorithm>
#include <string_view>

namespace tvcheck::internal {
namespace {

// Appends to a buffer that is never to hold more than limit bytes, growing
// it no further than that: doubling past the limit would hold twice the
// limit in memory while the old bytes move.
void AppendBounded(std::string& buffer, std::string_view bytes,
                   std::size_t limit) {
  // Example: with capacity 4096, 5000 bytes needed and a limit of 6000, doubling asks for 8192 and
  // the limit cuts that to 6000.
  const std::size_t needed = buffer.size() + bytes.size();
  if (needed > buffer.capacity()) {
    buffer.reserve(std::min(limit, std::max(needed, 2 * buffer.capacity())));
  }
  buffer.append(bytes);
}

}  // namespace

std::size_t OnBody(char* data, std::size_t size, std::size_t count,
                   void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  const std::size_t offered = size * count;
  // OnBody never lets the body pass sizeLimit, so room cannot wrap below zero.
  const std::size_t room = receiver->sizeLimit - receiver->body.size();
  AppendBounded(receiver->body, {data, std::min(offered, room)},
                receiver->sizeLimit);
  // Returning less than offered makes libcurl stop with CURLE_WRITE_ERROR, which NameFailure reads
  // with tooLarge as kTooLarge, and the part that fit stays. Example: limit 10, body 8, offered 5:
  // 2 bytes are kept and 0 is returned.
  if (offered <= room) return offered;
  receiver->tooLarge = true;
  return 0;
}

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count,
                         void* user) {
  auto* receiver = static_cast<Receiver*>(user);
  std::string_view line(data, size * count);
  // Each response, a redirect's included, starts afresh here, and the redirect count taken now is
  // what ResponseBegun compares against later.
  if (line.starts_with("HTTP/")) {
    receiver->body.clear();
    receiver->headerBlock.clear();
    receiver->headerBlockDone = false;
    curl_easy_getinfo(receiver->easy, CURLINFO_REDIRECT_COUNT,
                      &receiver->redirectsAtStatusLine);
  } else if (receiver->headerBlockDone) {
    return size * count;  // trailers of a chunked body: not part of the block
  }
  // The header block has the same bound as the body, and returning 0 ends the transfer.
  if (receiver->headerBlock.size() + line.size() > receiver->sizeLimit) {
    receiver->tooLarge = true;
    return 0;
  }
  // Line endings are stripped and exactly one "\r\n" is put back, so every stored line ends alike.
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  receiver->headerBlock.append(line);
  receiver->headerBlock.append("\r\n");
  // The blank line ends the block, and the count taken here lets Arrived tell whether a later
  // failure belongs to this response.
  if (line.empty()) {
    receiver->headerBlockDone = true;
    curl_easy_getinfo(receiver->easy, CURLINFO_REDIRECT_COUNT,
                      &receiver->redirectsAtHeaderEnd);
    curl_off_t length = -1;
    curl_easy_getinfo(receiver->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                      &length);
    // libcurl reports -1 when the length is unknown, and a known length reserves at most the
    // limit.
    if (length > 0) {
      receiver->body.reserve(
          std::min(static_cast<std::size_t>(length), receiver->sizeLimit));
    }
  }
  return size * count;
}

// Any code not listed here reads as kOther.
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

bool ResponseBegun(CURL* easy, const Receiver& receiver) {
  long redirects = -1;
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
  // Perform resets the stored count to -1, so the counts differ until a status line comes on the
  // current hop, and equal counts mean that response had begun.
  return receiver.redirectsAtStatusLine == redirects;
}

}  // namespace tvcheck::internal
