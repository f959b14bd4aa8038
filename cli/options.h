// The options that commands take, in one table that the parser, --help, the
// manuals and the shell completions all follow.
#ifndef TVCHECK_CLI_OPTIONS_H_
#define TVCHECK_CLI_OPTIONS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvcheck::cli {

// The options that commands take.
enum class Option { kJson, kInterval, kSource, kNotify, kUnseen, kBangumi };

struct OptionInfo {
  Option option;
  std::string_view name;  // "--interval"; "--name=value" is taken too
  // A value that is free text: its name in the usage ("秒"); empty for a
  // flag or an option with fixed choices.
  std::string_view valueName;
  std::span<const std::string_view> choices;  // the only values it takes
  std::string_view help;  // Chinese; "\n" where --help breaks the line
  bool required = false;  // the commands that take it cannot go without it
  // The option may stand without its free-text value ("--bangumi" alone),
  // shown as "[用户名]"; "--name=" with nothing after it is still an error.
  bool valueOptional = false;
};

std::span<const OptionInfo> Options();
const OptionInfo& InfoOf(Option option);

// The value of an option as the usage shows it: "秒", "[用户名]" when it may
// be left out, "search|bangumi", or empty for a flag.
std::string ValueInUsage(const OptionInfo& option);

// "a、b、c 或 d", for messages that name the choices.
std::string ChoiceList(const std::vector<std::string_view>& choices);

}  // namespace tvcheck::cli

#endif  // TVCHECK_CLI_OPTIONS_H_
