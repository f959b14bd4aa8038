// The command line as plain data.
#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "cli/commands.h"
#include "frontend/key_store.h"

namespace tvcheck::cli {
namespace {

// Finds the command that args name from args[next] on, and moves next past
// its words.
std::variant<const CommandInfo*, UsageError> ParseCommand(
    const std::vector<std::string>& args, std::size_t& next) {
  // ParseArguments calls this only with next == 1 and more than one argument, so args[next]
  // exists. A one-word command consumes one argument. A two-word command consumes two, but only
  // when the next argument matches: "watch add X" moves next from 1 to 3.
  const std::string& first = args[next];
  for (const CommandInfo& info : Commands()) {
    const std::vector<std::string_view> words = Words(info.words);
    if (words[0] != first) continue;
    if (words.size() == 1) {
      next += 1;
      return &info;
    }
    if (next + 1 < args.size() && words[1] == args[next + 1]) {
      next += 2;
      return &info;
    }
  }
  // When no command matches, the words decide which error is given. If first starts no
  // subcommands, the command is unknown. If it does but nothing follows, the user is told the
  // choices. Otherwise the following word is named as an unknown subcommand.
  const std::vector<std::string_view> subs = SubcommandsOf(first);
  if (subs.empty()) return UsageError{"未知的命令“" + first + "”"};
  if (next + 1 >= args.size()) {
    return UsageError{first + " 之后需要 " + ChoiceList(subs)};
  }
  return UsageError{"未知的 " + first + " 命令“" + args[next + 1] + "”"};
}

// from_chars must consume the whole text, so "5s" is refused while "1.5" gives 1.5. Empty text,
// infinities, NaN, negatives and anything above 86400 give nullopt.
std::optional<double> ParseSeconds(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end ||
      !std::isfinite(value) || value < 0 || value > 86400) {
    return std::nullopt;
  }
  return value;
}

// Checks an option's value and stores it.
std::optional<UsageError> SetOption(const OptionInfo& info,
                                    const std::string& value,
                                    Arguments& parsed) {
  // Flag options ignore value. Options that take a value validate it before storing, and the error
  // names the option as the user would type it.
  const std::string name(info.name);
  switch (info.option) {
    case Option::kJson:
      parsed.json = true;
      return std::nullopt;
    case Option::kNotify:
      parsed.notify = true;
      return std::nullopt;
    case Option::kUnseen:
      parsed.unseen = true;
      return std::nullopt;
    case Option::kInterval:
      if (const std::optional<double> seconds = ParseSeconds(value)) {
        parsed.intervalSeconds = *seconds;
        return std::nullopt;
      }
      return UsageError{name + " 需要 0 到 86400 之间的秒数，而不是“" + value +
                        "”"};
    case Option::kSource:
      // The value must equal one of the option's choices exactly.
      if (std::ranges::find(info.choices, value) != info.choices.end()) {
        parsed.source = value;
        return std::nullopt;
      }
      return UsageError{name + " 只能是 " +
                        ChoiceList({info.choices.begin(), info.choices.end()}) +
                        "，而不是“" + value + "”"};
    case Option::kBangumi:
      // An empty value such as "--bangumi=" is refused. Leaving the value out altogether is
      // handled by LeaveValueOut.
      if (value.empty()) return UsageError{name + " 需要 Bangumi 用户名"};
      parsed.bangumiUser = value;
      return std::nullopt;
  }
  return std::nullopt;
}

// An option whose value may be left out, given without it.
std::optional<UsageError> LeaveValueOut(const OptionInfo& info,
                                        Arguments& parsed) {
  // The logged-in user's own collection.
  if (info.option == Option::kBangumi) parsed.bangumiUser = std::string();
  // For any other option, leaving the value out stores nothing and is not an error.
  return std::nullopt;
}

// Reads the option at args[next], with its value ("--name value" or
// "--name=value"), for a command that takes the given options.
std::optional<UsageError> ParseOption(const std::vector<std::string>& args,
                                      std::size_t& next,
                                      std::span<const Option> takes,
                                      Arguments& parsed,
                                      std::vector<Option>& given) {
  // Each option the command takes is tried against arg. An option is added to given as soon as its
  // name matches, before its value is checked, and ParseArguments later reads given for required
  // options.
  const std::string& arg = args[next];
  for (const Option option : takes) {
    const OptionInfo& info = InfoOf(option);
    const std::string value = ValueInUsage(info);
    if (arg == info.name || arg.starts_with(std::string(info.name) + "=")) {
      given.push_back(option);
    }
    if (arg == info.name) {
      // An option whose usage shows no value is a flag: "--json" sets it. "--json=x" fails the
      // test below and ends as an unknown option.
      if (value.empty()) return SetOption(info, {}, parsed);
      // Only a command without titles takes such an option: its value can
      // be left out only at the end.
      if (info.valueOptional && next + 1 >= args.size()) {
        return LeaveValueOut(info, parsed);
      }
      if (next + 1 >= args.size()) {
        return UsageError{
            arg + " 需要一个值：" +
            (info.choices.empty()
                 ? value
                 : ChoiceList({info.choices.begin(), info.choices.end()}))};
      }
      // The next argument is taken as the value even when it starts with "-": "--interval -1"
      // passes "-1", which ParseSeconds then refuses.
      return SetOption(info, args[++next], parsed);
    }
    if (!value.empty() && arg.starts_with(std::string(info.name) + "=")) {
      // "--interval=2" passes "2", the text after the name and its "=".
      return SetOption(info, arg.substr(info.name.size() + 1), parsed);
    }
  }
  return UsageError{"未知的选项“" + arg + "”"};
}

// Reads the options and titles after the command's words into parsed.
std::optional<UsageError> ParseOptionsAndTitles(
    const std::vector<std::string>& args, std::size_t next,
    const CommandInfo& info, Arguments& parsed, std::vector<Option>& given) {
  // The first title ends the options, so a later "-x" is a title. A lone "-" is always a title,
  // the one that can ask for standard input.
  bool optionsEnded = false;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      if (info.titles == Titles::kNone) {
        return UsageError{"多余的参数“" + arg + "”"};
      }
      parsed.titles.push_back(arg);
      optionsEnded = true;  // options come before the titles
    } else if (arg == "--help" || arg == "-h") {
      // "--help" or "-h" among the options throws away everything read so far and asks for help.
      // After a title they are read as titles.
      parsed = Arguments{};
      parsed.command = Command::kHelp;
      return std::nullopt;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (auto error =
                   ParseOption(args, next, info.options, parsed, given)) {
      return error;
    }
  }
  return std::nullopt;
}

// The services login and logout name: one that keeps a key.
std::optional<UsageError> CheckService(const CommandInfo& info,
                                       const Arguments& parsed) {
  std::vector<std::string_view> names;
  const std::vector<std::string> services = KeyedServices();
  for (const std::string& service : services) names.push_back(service);
  // With no service given, only kServiceIfAny is satisfied. Otherwise exactly one argument,
  // matching a keyed service exactly, is accepted.
  if (parsed.titles.empty()) {
    if (info.titles == Titles::kServiceIfAny) return std::nullopt;
    return UsageError{std::string(info.words) + " 之后需要服务：" +
                      ChoiceList(names)};
  }
  if (parsed.titles.size() > 1) {
    return UsageError{"多余的参数“" + parsed.titles[1] + "”"};
  }
  if (std::ranges::find(services, parsed.titles[0]) == services.end()) {
    return UsageError{"未知的服务“" + parsed.titles[0] + "”：应为 " +
                      ChoiceList(names)};
  }
  return std::nullopt;
}

std::optional<UsageError> FinishTitles(const CommandInfo& info,
                                       Arguments& parsed) {
  if (info.titles == Titles::kService || info.titles == Titles::kServiceIfAny) {
    return CheckService(info, parsed);
  }
  if (info.titles != Titles::kNone && parsed.titles.empty()) {
    return UsageError{"没有给出剧名"};
  }
  // A title and subject command needs both of its arguments, so a lone title is refused here,
  // before the upper limit is checked.
  if (info.titles == Titles::kTitleAndSubject && parsed.titles.size() == 1) {
    return UsageError{"剧名之后需要 Bangumi 条目的编号或地址"};
  }
  // Here 0 means no upper limit. This covers kRequired, whose any number of titles is allowed, and
  // kNone, whose extra arguments ParseOptionsAndTitles has already refused.
  const std::size_t most = info.titles == Titles::kOne               ? 1
                           : info.titles == Titles::kTitleAndSubject ? 2
                           : info.titles == Titles::kTitleAndEpisode ? 2
                                                                     : 0;
  if (most != 0 && parsed.titles.size() > most) {
    return UsageError{"多余的参数“" + parsed.titles[most] + "”"};
  }
  // Only a lone "-" switches to reading standard input. "-" given beside other titles stays a
  // literal title.
  if (info.titlesFromStdin && parsed.titles.size() == 1 &&
      parsed.titles[0] == "-") {
    parsed.titles.clear();
    parsed.titlesFromStdin = true;
  }
  return std::nullopt;
}

}  // namespace

std::variant<Arguments, UsageError> ParseArguments(
    const std::vector<std::string>& args) {
  Arguments parsed;
  // With nothing after the program name, the default command kWindow is returned.
  if (args.size() <= 1) return parsed;
  // A flag is recognized only as the first argument, and it ends parsing, whatever follows it.
  for (const FlagInfo& flag : Flags()) {
    if (args[1] == flag.name || args[1] == flag.shortName) {
      parsed.command = flag.command;
      return parsed;
    }
  }

  std::size_t next = 1;
  const auto command = ParseCommand(args, next);
  if (const auto* error = std::get_if<UsageError>(&command)) return *error;
  const CommandInfo& info = *std::get<const CommandInfo*>(command);
  parsed.command = info.command;
  std::vector<Option> given;
  if (auto error = ParseOptionsAndTitles(args, next, info, parsed, given)) {
    return *error;
  }
  // Help is returned before titles are checked, so "check --help" with no title succeeds.
  if (parsed.command == Command::kHelp) return parsed;
  if (auto error = FinishTitles(info, parsed)) return *error;
  // Required options are checked last, so a wrong title count is reported first. The error gives
  // the option's name and the value it expects.
  for (const Option option : info.options) {
    const OptionInfo& required = InfoOf(option);
    if (required.required && std::ranges::find(given, option) == given.end()) {
      return UsageError{std::string(info.words) + " 需要 " +
                        std::string(required.name) + " " +
                        ValueInUsage(required)};
    }
  }
  return parsed;
}

}  // namespace tvcheck::cli
