// Text from outside made safe to print: a terminal acts on control
// characters (ESC sequences set titles and colours), and a TAB or a line
// break would add a column or a line to the program's own output.
#ifndef TVCHECK_TEXT_INERT_TEXT_H_
#define TVCHECK_TEXT_INERT_TEXT_H_

#include <string>
#include <string_view>

namespace tvcheck {

// The UTF-8 text with every C0 control (U+0000-U+001F: TAB, LF, CR and ESC
// among them), DEL (U+007F) and C1 control (U+0080-U+009F) replaced by one
// space each. Everything else, ill-formed bytes included, is kept as it is.
std::string InertText(std::string_view utf8);

// The same for a text that may hold several lines on purpose: line feeds
// stay, every other control becomes a space.
std::string InertLines(std::string_view utf8);

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_INERT_TEXT_H_
