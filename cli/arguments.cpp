#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace tvcheck::cli {
namespace {

constexpr std::string_view kSourceChoices[] = {"search", "bangumi"};

constexpr OptionInfo kOptions[] = {
    {Option::kJson,
     "--json",
     "",
     {},
     "每行输出一个 JSON 对象（title、outcome、status、episode、\n"
     "message、source、subject、nextEpisode、nextAirDate）"},
    {Option::kInterval,
     "--interval",
     "秒",
     {},
     "两次请求之间的间隔（默认 1 秒，可为 0）"},
    {Option::kSource, "--source", "", kSourceChoices,
     "（check）只询问这一个来源：search 为网页搜索，bangumi 为\n"
     "Bangumi；不看设置文件中的 sources"},
    {Option::kNotify,
     "--notify",
     "",
     {},
     "（watch run）结果有变化时发送桌面通知"},
};

constexpr Option kCheckOptions[] = {Option::kJson, Option::kInterval,
                                    Option::kSource};
constexpr Option kListOptions[] = {Option::kJson};
constexpr Option kRunOptions[] = {Option::kNotify, Option::kJson,
                                  Option::kInterval};

constexpr CommandInfo kCommands[] = {
    {Command::kCheck, "check", kCheckOptions, Titles::kRequired, true,
     "逐个检测，每个剧名输出一行：“剧名<TAB>结果”，结果与窗口\n"
     "显示的相同（更新至：第12集、已完结：全25集，或提示信息）。\n"
     "唯一的剧名为“-”时，从标准输入逐行读取剧名，跳过空行。"},
    {Command::kWatchAdd,
     "watch add",
     {},
     Titles::kRequired,
     false,
     "把剧名加入追剧列表"},
    {Command::kWatchRemove,
     "watch remove",
     {},
     Titles::kRequired,
     false,
     "把剧名移出追剧列表"},
    {Command::kWatchList, "watch list", kListOptions, Titles::kNone, false,
     "列出追剧列表及上次检测的结果"},
    {Command::kWatchRun, "watch run", kRunOptions, Titles::kNone, false,
     "检测追剧列表中的每一部，列出与上次相比的变化并保存结果"},
    {Command::kWatchCalendar,
     "watch calendar",
     {},
     Titles::kNone,
     false,
     "以 iCalendar 格式输出追剧列表中已知的下一集播出日期\n"
     "（不发出请求）"},
    {Command::kWatchPin,
     "watch pin",
     {},
     Titles::kTitleAndSubject,
     false,
     "把剧名关联到 Bangumi 条目（编号，或 https://bgm.tv/subject/编号\n"
     "这样的地址），以后只问这个条目；剧名不在列表中时先加入"},
    {Command::kWatchUnpin,
     "watch unpin",
     {},
     Titles::kOne,
     false,
     "取消剧名与 Bangumi 条目的关联"},
};

constexpr FlagInfo kFlags[] = {
    {Command::kHelp, "-h", "--help", "显示本帮助并退出"},
    {Command::kVersion, "-V", "--version", "显示版本并退出"},
};

constexpr std::string_view kTitlesInUsage = "剧名…";
constexpr std::string_view kTitleInUsage = "剧名";
constexpr std::string_view kSubjectInUsage = "条目";

// The words of a command name: "watch add" -> {"watch", "add"}.
std::vector<std::string_view> Words(std::string_view name) {
  std::vector<std::string_view> words;
  while (!name.empty()) {
    const std::size_t space = std::min(name.find(' '), name.size());
    words.push_back(name.substr(0, space));
    name.remove_prefix(std::min(space + 1, name.size()));
  }
  return words;
}

// "a、b、c 或 d", for messages that name the choices.
std::string ChoiceList(const std::vector<std::string_view>& choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += i + 1 == choices.size() ? " 或 " : "、";
    text += choices[i];
  }
  return text;
}

// The commands whose first word is `first`, by their second word.
std::vector<std::string_view> SubcommandsOf(std::string_view first) {
  std::vector<std::string_view> subs;
  for (const CommandInfo& info : kCommands) {
    const std::vector<std::string_view> words = Words(info.words);
    if (words.size() == 2 && words[0] == first) subs.push_back(words[1]);
  }
  return subs;
}

// Finds the command that args name from args[next] on, and moves next past
// its words.
std::variant<const CommandInfo*, UsageError> ParseCommand(
    const std::vector<std::string>& args, std::size_t& next) {
  const std::string& first = args[next];
  for (const CommandInfo& info : kCommands) {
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
  const std::vector<std::string_view> subs = SubcommandsOf(first);
  if (subs.empty()) return UsageError{"未知的命令“" + first + "”"};
  if (next + 1 >= args.size()) {
    return UsageError{first + " 之后需要 " + ChoiceList(subs)};
  }
  return UsageError{"未知的 " + first + " 命令“" + args[next + 1] + "”"};
}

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
  const std::string name(info.name);
  switch (info.option) {
    case Option::kJson:
      parsed.json = true;
      return std::nullopt;
    case Option::kNotify:
      parsed.notify = true;
      return std::nullopt;
    case Option::kInterval:
      if (const std::optional<double> seconds = ParseSeconds(value)) {
        parsed.intervalSeconds = *seconds;
        return std::nullopt;
      }
      return UsageError{name + " 需要 0 到 86400 之间的秒数，而不是“" + value +
                        "”"};
    case Option::kSource:
      if (std::ranges::find(info.choices, value) != info.choices.end()) {
        parsed.source = value;
        return std::nullopt;
      }
      return UsageError{name + " 只能是 " +
                        ChoiceList({info.choices.begin(), info.choices.end()}) +
                        "，而不是“" + value + "”"};
  }
  return std::nullopt;
}

// Reads the option at args[next], with its value ("--name value" or
// "--name=value"), for a command that takes the given options.
std::optional<UsageError> ParseOption(const std::vector<std::string>& args,
                                      std::size_t& next,
                                      std::span<const Option> takes,
                                      Arguments& parsed) {
  const std::string& arg = args[next];
  for (const Option option : takes) {
    const OptionInfo& info = InfoOf(option);
    const std::string value = ValueInUsage(info);
    if (arg == info.name) {
      if (value.empty()) return SetOption(info, {}, parsed);
      if (next + 1 >= args.size()) {
        return UsageError{
            arg + " 需要一个值：" +
            (info.choices.empty()
                 ? value
                 : ChoiceList({info.choices.begin(), info.choices.end()}))};
      }
      return SetOption(info, args[++next], parsed);
    }
    if (!value.empty() && arg.starts_with(std::string(info.name) + "=")) {
      return SetOption(info, arg.substr(info.name.size() + 1), parsed);
    }
  }
  return UsageError{"未知的选项“" + arg + "”"};
}

// Reads the options and titles after the command's words into parsed.
std::optional<UsageError> ParseOptionsAndTitles(
    const std::vector<std::string>& args, std::size_t next,
    const CommandInfo& info, Arguments& parsed) {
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
      parsed = Arguments{};
      parsed.command = Command::kHelp;
      return std::nullopt;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (auto error = ParseOption(args, next, info.options, parsed)) {
      return error;
    }
  }
  return std::nullopt;
}

std::optional<UsageError> FinishTitles(const CommandInfo& info,
                                       Arguments& parsed) {
  if (info.titles != Titles::kNone && parsed.titles.empty()) {
    return UsageError{"没有给出剧名"};
  }
  if (info.titles == Titles::kTitleAndSubject && parsed.titles.size() == 1) {
    return UsageError{"剧名之后需要 Bangumi 条目的编号或地址"};
  }
  const std::size_t most = info.titles == Titles::kOne               ? 1
                           : info.titles == Titles::kTitleAndSubject ? 2
                                                                     : 0;
  if (most != 0 && parsed.titles.size() > most) {
    return UsageError{"多余的参数“" + parsed.titles[most] + "”"};
  }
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
  if (args.size() <= 1) return parsed;
  for (const FlagInfo& flag : kFlags) {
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
  if (auto error = ParseOptionsAndTitles(args, next, info, parsed)) {
    return *error;
  }
  if (parsed.command == Command::kHelp) return parsed;
  if (auto error = FinishTitles(info, parsed)) return *error;
  return parsed;
}

std::span<const CommandInfo> Commands() { return kCommands; }
std::span<const OptionInfo> Options() { return kOptions; }
std::span<const FlagInfo> Flags() { return kFlags; }

const OptionInfo& InfoOf(Option option) {
  return *std::ranges::find(kOptions, option, &OptionInfo::option);
}

std::string ValueInUsage(const OptionInfo& option) {
  if (!option.valueName.empty()) return std::string(option.valueName);
  std::string value;
  for (const std::string_view choice : option.choices) {
    if (!value.empty()) value += "|";
    value += choice;
  }
  return value;
}

namespace {

// "[--json] [--interval 秒] "
std::string OptionsInUsage(const CommandInfo& info) {
  std::string usage;
  for (const Option option : info.options) {
    const OptionInfo& optionInfo = InfoOf(option);
    const std::string value = ValueInUsage(optionInfo);
    usage += "[" + std::string(optionInfo.name) +
             (value.empty() ? "" : " " + value) + "] ";
  }
  return usage;
}

// Terminal columns: the names in the table hold ASCII and CJK only, and a
// CJK character takes two.
std::size_t DisplayWidth(std::string_view text) {
  return std::ranges::count_if(
             text,
             [](char c) { return static_cast<unsigned char>(c) < 0x80; }) +
         2 * static_cast<std::size_t>(std::ranges::count_if(text, [](char c) {
           return static_cast<unsigned char>(c) >= 0xC0;
         }));
}

// One entry of --help's lists: the name indented by two, its text from
// column kTextColumn (below the name when the name is too wide), each "\n"
// of the text a new line at that column.
constexpr std::size_t kTextColumn = 21;
std::string Row(std::string_view name, std::string_view text) {
  const std::size_t width = 2 + DisplayWidth(name);
  std::string row = "  " + std::string(name);
  row += width + 2 > kTextColumn ? "\n" + std::string(kTextColumn, ' ')
                                 : std::string(kTextColumn - width, ' ');
  for (const char c : text) {
    row += c;
    if (c == '\n') row += std::string(kTextColumn, ' ');
  }
  return row + "\n";
}

constexpr std::string_view kHelpAfterLists = R"(
追剧列表保存在 $XDG_DATA_HOME/tvcheck/watchlist.json
（默认 ~/.local/share/tvcheck/watchlist.json）。

设置文件 $XDG_CONFIG_HOME/tvcheck/tvcheck.conf
（默认 ~/.config/tvcheck/tvcheck.conf）决定检测时按什么顺序询问哪些来源，
前一个没有结果时才问下一个：
  [check]
  sources=search,bangumi   先问网页搜索，再问 Bangumi（默认）
  sources=search           只用网页搜索

退出状态：
  0   每个剧名都检测到了结果（剧集卡片，或 Bangumi 的回答）
  1   有剧名没有检测到结果（既无剧集卡片也无 Bangumi 的回答），且没有
      检测失败
  2   有检测失败：无法连接到搜索服务，搜索服务返回错误或要求安全验证
  3   追剧列表无法读取、写入或锁定
  64  命令行有误
  74  无法写入标准输出（例如磁盘已满）；读取输出的一方提前退出（如 | head）
      不算错误

诊断信息：QT_LOGGING_RULES="tvcheck.*.debug=true" tvcheck …
)";

}  // namespace

std::vector<std::string> SynopsisLines() {
  std::vector<std::string> lines = {"tvcheck"};
  for (const CommandInfo& info : kCommands) {
    const std::string start =
        "tvcheck " + std::string(info.words) + " " + OptionsInUsage(info);
    switch (info.titles) {
      case Titles::kRequired:
        lines.push_back(start + "[--] " + std::string(kTitlesInUsage));
        break;
      case Titles::kOne:
        lines.push_back(start + "[--] " + std::string(kTitleInUsage));
        break;
      case Titles::kTitleAndSubject:
        lines.push_back(start + "[--] " + std::string(kTitleInUsage) + " " +
                        std::string(kSubjectInUsage));
        break;
      case Titles::kNone:
        lines.push_back(start.substr(0, start.size() - 1));
        break;
    }
    if (info.titlesFromStdin) lines.push_back(start + "-");
  }
  std::string flags = "tvcheck";
  for (const FlagInfo& flag : kFlags) {
    flags += (flags == "tvcheck" ? " " : " | ") + std::string(flag.name);
  }
  lines.push_back(flags);
  return lines;
}

std::string UsageLine() {
  std::string usage = "用法：tvcheck [";
  std::vector<std::string_view> groupsDone;
  for (const CommandInfo& info : kCommands) {
    const std::string_view first = Words(info.words)[0];
    if (std::ranges::find(groupsDone, first) != groupsDone.end()) continue;
    groupsDone.push_back(first);
    const std::vector<std::string_view> subs = SubcommandsOf(first);
    if (subs.empty()) {
      usage += std::string(info.words) + " " + OptionsInUsage(info) +
               std::string(kTitlesInUsage) + " | ";
      continue;
    }
    usage += std::string(first) + " ";
    for (const std::string_view sub : subs) {
      usage += std::string(sub) + (sub == subs.back() ? " … | " : "|");
    }
  }
  for (const FlagInfo& flag : kFlags) usage += std::string(flag.name) + " | ";
  return usage.substr(0, usage.size() - 3) + "]";
}

std::string HelpText() {
  std::string help;
  for (const std::string& line : SynopsisLines()) {
    help += (help.empty() ? "用法：" : "      ") + line + "\n";
  }
  help +=
      "\n检测电视剧/"
      "动漫是否已完结，或更新至哪一集：向网页搜索询问剧名，从结果页"
      "的剧集\n卡片中读出状态和集数；也可以询问 Bangumi。\n\n"
      "不带参数时打开窗口“电视/动漫检测更新”。\n\n命令：\n";
  for (const CommandInfo& info : kCommands) help += Row(info.words, info.help);
  help += "\n选项：\n";
  for (const OptionInfo& option : kOptions) {
    const std::string value = ValueInUsage(option);
    help += Row(std::string(option.name) + (value.empty() ? "" : " " + value),
                option.help);
  }
  for (const FlagInfo& flag : kFlags) {
    help += Row(std::string(flag.shortName) + ", " + std::string(flag.name),
                flag.help);
  }
  return help + std::string(kHelpAfterLists);
}

}  // namespace tvcheck::cli
