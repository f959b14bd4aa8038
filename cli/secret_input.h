// A secret typed by the user or piped in: one line of standard input, with a
// prompt on a terminal that does not echo what is typed.
#ifndef TVCHECK_CLI_SECRET_INPUT_H_
#define TVCHECK_CLI_SECRET_INPUT_H_

#include <optional>
#include <string>

namespace tvcheck::cli {

// The longest line taken; a key or a token is far shorter.
inline constexpr std::size_t kLongestSecretLine = 8192;

// The first line of standard input, without its line break; nothing at its
// end or past kLongestSecretLine bytes. On a terminal, prompt is written to
// stderr first and the line is read with echo off.
std::optional<std::string> ReadSecretLine(const std::string& prompt);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_SECRET_INPUT_H_
