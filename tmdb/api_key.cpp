// The two kinds of key TMDB gives a user.
#include "tmdb/api_key.h"

#include <algorithm>

namespace tvcheck::tmdb {
namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

}  // namespace

std::optional<ApiKey> ReadApiKey(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  // Text that held only white space gives nothing.
  if (text.empty()) return std::nullopt;
  const bool printable = std::ranges::all_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Only bytes 0x21–0x7E pass, so an inner space, a control byte, DEL or any byte from 0x80 up
    // rejects the key.
    return byte > 0x20 && byte < 0x7f;
  });
  if (!printable) return std::nullopt;
  // Exactly 32 hex digits of either case make a v3 key. 31 or 33 of them, or any non-hex
  // character, make a token.
  const bool v3 = text.size() == 32 && std::ranges::all_of(text, IsHex);
  return ApiKey{v3 ? ApiKey::Kind::kV3Key : ApiKey::Kind::kReadAccessToken,
                std::string(text)};
}

std::string MaskApiKey(std::string_view url) {
  const std::size_t question = url.find('?');
  if (question == std::string_view::npos) return std::string(url);
  const std::size_t hash = url.find('#', question);
  // With no '#', hash is npos, the length wraps to a huge value, and substr clamps it to the rest
  // of the address.
  std::string_view query = url.substr(question + 1, hash - question - 1);
  std::string masked(url.substr(0, question + 1));
  constexpr std::string_view kName = "api_key=";
  // The loop runs at least once, so "x?" with an empty query comes back as "x?".
  for (bool first = true; first || !query.empty(); first = false) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!first) masked += '&';
    // Only a pair whose name is exactly "api_key=" is masked; "API_KEY=" and "x_api_key=" are kept
    // as they are.
    masked += pair.starts_with(kName) ? std::string(kName) + "***"
                                      : std::string(pair);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
    // Keeps a trailing '&': "?a=1&" comes back unchanged, because the loop then ends with the
    // query empty.
    if (query.empty()) masked += '&';
  }
  if (hash != std::string_view::npos) masked += url.substr(hash);
  return masked;
}

}  // namespace tvcheck::tmdb
