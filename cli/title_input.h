// Titles as the command line takes them: from the arguments, or one a line
// from standard input, always as valid UTF-8, read whole and bounded before
// anything is checked or written.
#ifndef TVCHECK_CLI_TITLE_INPUT_H_
#define TVCHECK_CLI_TITLE_INPUT_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "cli/arguments.h"

namespace tvcheck::cli {

// The longest line of standard input taken as a title, its line end not
// counted, and the most titles taken from it: far beyond any list, near
// enough that a stream of anything else ends soon and in little memory.
inline constexpr std::size_t kLongestTitleLine = 4096;
inline constexpr std::size_t kMostInputTitles = 10000;

// Any bytes as valid UTF-8: what is not becomes U+FFFD.
std::string ValidUtf8(const std::string& bytes);

// Why standard input was refused: a usage error naming the line, in
// Chinese.
struct TitleInputError {
  std::string message;
};

// Lines of in, empty lines (and a CR before the line feed) left out, read
// to the end; an error as soon as a line is longer than kLongestTitleLine
// or there are more than kMostInputTitles titles.
std::variant<std::vector<std::string>, TitleInputError> ReadTitleLines(
    std::FILE* in);

// The command's titles: its arguments, or standard input's lines when its
// one title was "-".
std::variant<std::vector<std::string>, TitleInputError> ReadTitles(
    const Arguments& args);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_TITLE_INPUT_H_
