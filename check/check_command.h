// The check behind the button: ask the web search about the title, cut the
// series card out of the results page and show its status and episode.
#ifndef TVCHECK_CHECK_CHECK_COMMAND_H_
#define TVCHECK_CHECK_CHECK_COMMAND_H_

#include <string>
#include <string_view>

#include "check/check_outcome.h"
#include "check/check_view.h"

namespace tvcheck {

// "http://" + host + "/s?wd=". The host may carry a port ("127.0.0.1:8080").
std::string SearchAddressPrefix(std::string_view host);

// The messages a check can show.
inline constexpr std::string_view kNotFoundMessage =
    "请输入正确的电视剧/动漫名";
inline constexpr std::string_view kUnreachableMessage =
    "检测失败：无法连接到搜索服务，请检查网络连接。";
// Followed by a second line: the deadline or the size limit it went past.
inline constexpr std::string_view kIncompleteMessage =
    "检测失败：搜索服务的回答未能读完。";
// Followed by a second line: the verification page's address.
inline constexpr std::string_view kBlockedMessage =
    "检测失败：搜索服务要求安全验证，请稍后再试。";
// What a title left unasked after a blocked answer says.
inline constexpr std::string_view kNotCheckedBlockedMessage =
    "未检测：搜索服务要求安全验证";

// One check, start to end: reads the title from the view, fetches
// searchPrefix + the UTF-8 percent-encoded title, and writes the outcome to
// the view's labels. Without a card it shows a message instead: that the
// service asks for a safety verification (with the page's address), why the
// service could not be asked, that its answer could not be read whole (past
// the deadline or the size limit), the service's error status, or, when the
// service answered normally, that the title is not recognised. Returns what
// it did and found.
CheckOutcome CheckCommand(CheckView& view, std::string_view searchPrefix);

}  // namespace tvcheck

#endif  // TVCHECK_CHECK_CHECK_COMMAND_H_
