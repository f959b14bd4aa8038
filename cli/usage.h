// The usage the command line shows: the synopsis lines, the short line
// after a usage error, and the whole --help, all made from the tables.
#ifndef TVCHECK_CLI_USAGE_H_
#define TVCHECK_CLI_USAGE_H_

#include <string>
#include <vector>

namespace tvcheck::cli {

// One line per way of calling the program, without "用法：": "tvcheck",
// "tvcheck check [--json] … [--] 剧名…", …, "tvcheck --help | --version".
std::vector<std::string> SynopsisLines();

// The short usage line printed after a usage error, and the whole --help.
std::string UsageLine();
std::string HelpText();

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_USAGE_H_
