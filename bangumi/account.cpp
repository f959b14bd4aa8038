// A Bangumi user's personal access token.
#include "bangumi/account.h"

#include <algorithm>
#include <utility>

#include "bangumi/bangumi_json.h"
#include "bangumi/session.h"

namespace tvcheck::bangumi {

// Trims ASCII white space from both ends, then requires every remaining byte to lie in 0x21–0x7E:
// " abc\n" gives "abc", while "a b" gives nothing because the inner space fails the check.
std::optional<std::string> ReadAccessToken(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
           c == '\v';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  const bool printable = std::ranges::all_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7f;
  });
  if (text.empty() || !printable) return std::nullopt;
  return std::string(text);
}

// settings is taken by value, so setting the token here leaves the caller's copy untouched; the
// Session writes into check.lookUp, and only a user that was read sets kFound.
TokenCheck CheckToken(const std::string& token, Settings settings) {
  settings.token = token;
  TokenCheck check;
  Session session(settings, check.lookUp);
  std::optional<User> user = session.Ask("GET", "/v0/me", ReadUser);
  if (!user) return check;
  check.lookUp.kind = LookUp::Kind::kFound;
  check.username = std::move(user->username);
  check.nickname = std::move(user->nickname);
  return check;
}

}  // namespace tvcheck::bangumi
