// Titles as the command line takes them: from the arguments, or one a line
// from standard input, always as valid UTF-8.
#ifndef TVCHECK_CLI_TITLE_INPUT_H_
#define TVCHECK_CLI_TITLE_INPUT_H_

#include <cstddef>
#include <optional>
#include <string>

#include "cli/arguments.h"

namespace tvcheck::cli {

// Any bytes as valid UTF-8: what is not becomes U+FFFD.
std::string ValidUtf8(const std::string& bytes);

// The titles one at a time: from the arguments, or lines of stdin with
// empty lines (and a CR before the line feed) left out.
class TitleSource {
 public:
  explicit TitleSource(const Arguments& args) : args_(args) {}

  std::optional<std::string> Next();

 private:
  const Arguments& args_;
  std::size_t next_ = 0;
};

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_TITLE_INPUT_H_
