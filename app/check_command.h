// The check behind the button: ask the web search about the title, cut the
// series card out of the results page and show its status and episode.
#ifndef TVCHECK_APP_CHECK_COMMAND_H_
#define TVCHECK_APP_CHECK_COMMAND_H_

#include <string_view>

#include "app/check_view.h"
#include "text/text.h"

namespace tvcheck {

// "http://" + host + "/s?wd=". The host may carry a port ("127.0.0.1:8080").
Text SearchAddressPrefix(std::string_view host);

// One check, start to end: reads the title from the view, fetches
// searchPrefix + the UTF-8 percent-encoded title, and writes the outcome to the
// view's labels, or shows the not-found message when the page has no card.
void CheckCommand(CheckView& view, std::string_view searchPrefix);

}  // namespace tvcheck

#endif  // TVCHECK_APP_CHECK_COMMAND_H_
