// UTF-8 to GBK, checking the UTF-8 on the way: well-formed stretches without
// combining marks go straight through ICU. Internal to the text library.
#ifndef TVCHECK_TEXT_UTF8_TO_GBK_H_
#define TVCHECK_TEXT_UTF8_TO_GBK_H_

#include <string>
#include <string_view>

namespace tvcheck::internal {

// UTF-8 to GBK. ASCII runs are copied as they are (both encodings agree on
// them); everything else goes to ICU a stretch at a time, through UTF-16 of
// our own only when it holds a combining mark or malformed bytes.
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace tvcheck::internal

#endif  // TVCHECK_TEXT_UTF8_TO_GBK_H_
