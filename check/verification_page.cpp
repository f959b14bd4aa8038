// Whether the search service answered with its safety-verification page.
#include "check/verification_page.h"

#include "text/code_page.h"
#include "text/text_between.h"
#include "web/url_parts.h"

namespace tvcheck {
namespace {

bool AddressIsVerification(std::string_view finalUrl) {
  if (finalUrl.empty()) return false;
  const Text path = UrlPath(finalUrl);
  const std::string_view beforeQuery =
      std::string_view(path).substr(0, path.find_first_of("?#"));
  return beforeQuery.find("/static/captcha/") != std::string_view::npos ||
         UrlHost(finalUrl).starts_with("wappass.");
}

bool TitleIsVerification(std::string_view gbkPage) {
  static const Text phrase = FromUtf8("百度安全验证");
  // "<title" up to "</title>": the element's attributes and its text.
  const Text title = TextBetween(gbkPage, "<title", "</title>");
  return !title.empty() && FindText(title, phrase, false) != -1;
}

}  // namespace

bool IsVerificationPage(std::string_view finalUrl, std::string_view gbkPage) {
  return AddressIsVerification(finalUrl) || TitleIsVerification(gbkPage);
}

}  // namespace tvcheck
