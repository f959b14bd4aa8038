// A Bangumi user's personal access token: its form, and whether Bangumi
// takes it (GET /v0/me), with the user it belongs to.
#ifndef TVCHECK_BANGUMI_ACCOUNT_H_
#define TVCHECK_BANGUMI_ACCOUNT_H_

#include <optional>
#include <string>
#include <string_view>

#include "bangumi/look_up.h"

namespace tvcheck::bangumi {

// The token in text, white space at its ends dropped; nothing for an empty
// text or one holding a byte a header line cannot carry as it is (a space,
// a control character, a byte outside ASCII).
std::optional<std::string> ReadAccessToken(std::string_view text);

struct TokenCheck {
  // kFound: Bangumi takes the token; kFailed: it did not (a refused token
  // is kHttpError with 401) or could not say.
  LookUp lookUp;
  std::string username;
  std::string nickname;
};

// GET /v0/me with the token.
TokenCheck CheckToken(const std::string& token, Settings settings);

}  // namespace tvcheck::bangumi

#endif  // TVCHECK_BANGUMI_ACCOUNT_H_
