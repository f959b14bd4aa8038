// Whether the search service answered with its safety-verification page:
// it refuses to answer until a person proves they are one.
#ifndef TVCHECK_CHECK_VERIFICATION_PAGE_H_
#define TVCHECK_CHECK_VERIFICATION_PAGE_H_

#include <string_view>

namespace tvcheck {

// True when the address of the last response (after redirects) has a path
// holding "/static/captcha/" or a host starting with "wappass.", or when
// the page's <title> element (GBK) holds "百度安全验证". Only the title
// counts, so that a results page merely mentioning the phrase is not one.
bool IsVerificationPage(std::string_view finalUrl, std::string_view gbkPage);

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_VERIFICATION_PAGE_H_
