// The two kinds of key TMDB gives a user, told apart by their form: an API
// Read Access Token, sent as "Authorization: Bearer …", and a v3 API key of
// 32 hexadecimal characters, sent as the api_key query parameter. An
// address that carries a key is never shown or logged with it.
#ifndef TVCHECK_TMDB_API_KEY_H_
#define TVCHECK_TMDB_API_KEY_H_

#include <optional>
#include <string>
#include <string_view>

namespace tvcheck::tmdb {

struct ApiKey {
  enum class Kind { kReadAccessToken, kV3Key };
  Kind kind = Kind::kReadAccessToken;
  std::string value;

  bool operator==(const ApiKey&) const = default;
};

// The key in text, white space at its ends dropped: 32 hexadecimal
// characters are a v3 key, anything else a token. Nothing for an empty
// text, or one holding a byte that a header line or an address cannot
// carry as it is (a space, a control character, a byte outside ASCII).
std::optional<ApiKey> ReadApiKey(std::string_view text);

// The address with the value of every api_key parameter in its query
// written "***".
std::string MaskApiKey(std::string_view url);

}  // namespace tvcheck::tmdb

#endif  // TVCHECK_TMDB_API_KEY_H_
