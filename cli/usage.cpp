// The usage the command line shows.
#include "cli/usage.h"

#include <algorithm>

#include "cli/commands.h"

namespace tvcheck::cli {
namespace {

// The placeholders the synopsis lines show for what a command takes after its options.
constexpr std::string_view kTitlesInUsage = "剧名…";
constexpr std::string_view kTitleInUsage = "剧名";
constexpr std::string_view kSubjectInUsage = "条目";
constexpr std::string_view kEpisodeInUsage = "集数";
constexpr std::string_view kServiceInUsage = "服务";

}  // namespace

namespace {

// "[--json] [--interval 秒] ", a required option without brackets
std::string OptionsInUsage(const CommandInfo& info) {
  // Each option ends with a space, and only a non-required one is bracketed: {kJson, kInterval}
  // gives "[--json] [--interval 秒] ", while --bangumi gives "--bangumi [用户名] ".
  std::string usage;
  for (const Option option : info.options) {
    const OptionInfo& optionInfo = InfoOf(option);
    const std::string value = ValueInUsage(optionInfo);
    const std::string written =
        std::string(optionInfo.name) + (value.empty() ? "" : " " + value);
    usage += optionInfo.required ? written + " " : "[" + written + "] ";
  }
  return usage;
}

// Terminal columns: the names in the table hold ASCII and CJK only, and a
// CJK character takes two.
std::size_t DisplayWidth(std::string_view text) {
  // ASCII bytes count one column and UTF-8 lead bytes (0xC0 and up) two; continuation bytes count
  // none. "--interval 秒" is 11 + 2 = 13 columns.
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
  // The two-space indent counts in width, and +2 keeps at least two spaces before the text: "watch
  // calendar" is 16 wide, so 5 spaces pad it to column 21, while "--bangumi [用户名]" is 2 + 18 = 20
  // wide, 22 > 21, so its text goes on the next line.
  const std::size_t width = 2 + DisplayWidth(name);
  std::string row = "  " + std::string(name);
  row += width + 2 > kTextColumn ? "\n" + std::string(kTextColumn, ' ')
                                 : std::string(kTextColumn - width, ' ');
  // Each line break of the help is followed by kTextColumn spaces, so that its later lines start
  // at the same column.
  for (const char c : text) {
    row += c;
    if (c == '\n') row += std::string(kTextColumn, ' ');
  }
  return row + "\n";
}

// The raw string starts with a line break, which leaves a blank line after the flags.
constexpr std::string_view kHelpAfterLists = R"(
追剧列表保存在 $XDG_DATA_HOME/tvcheck/watchlist.json
（默认 ~/.local/share/tvcheck/watchlist.json）。

设置文件 $XDG_CONFIG_HOME/tvcheck/tvcheck.conf
（默认 ~/.config/tvcheck/tvcheck.conf）决定检测时按什么顺序询问哪些来源，
前一个没有结果时才问下一个：
  [check]
  sources=search,bangumi,tmdb  先问网页搜索，再问 Bangumi，最后问 TMDB
                               （默认；TMDB 只在 tvcheck login tmdb 之后）
  sources=search               只用网页搜索
以及 tvcheck tray 检测追剧列表的间隔（整数加 m、h 或 d，至少 30m）：
  [watch]
  interval=6h              每 6 小时检测一次（默认）

服务的密钥（tvcheck login）保存在系统密钥库中，没有时保存在
$XDG_CONFIG_HOME/tvcheck/credentials（仅本用户可读写）；环境变量
TVCHECK_TMDB_TOKEN、TVCHECK_BANGUMI_TOKEN 不为空时优先。

退出状态：
  0   每个剧名都检测到了结果（剧集卡片，或 Bangumi、TMDB 的回答）
  1   有剧名没有检测到结果（既无剧集卡片也无其他来源的回答），且没有
      检测失败；服务拒绝了 login 给出的密钥
  2   有检测失败：无法连接到搜索服务，搜索服务返回错误或要求安全验证
  3   追剧列表无法读取、写入或锁定
  64  命令行有误
  74  无法写入标准输出（例如磁盘已满）；读取输出的一方提前退出（如 | head）
      不算错误

诊断信息：QT_LOGGING_RULES="tvcheck.*.debug=true" tvcheck …
)";

}  // namespace

std::vector<std::string> SynopsisLines() {
  // The bare "tvcheck", which opens the window, comes first.
  std::vector<std::string> lines = {"tvcheck"};
  for (const CommandInfo& info : Commands()) {
    // start always ends with a space, from OptionsInUsage or from the literal before it when there
    // are no options.
    const std::string start =
        "tvcheck " + std::string(info.words) + " " + OptionsInUsage(info);
    switch (info.titles) {
      case Titles::kRequired:
        lines.push_back(start + "[--] " + std::string(kTitlesInUsage));
        break;
      case Titles::kOne:
        lines.push_back(start + "[--] " + std::string(kTitleInUsage));
        break;
      case Titles::kTitleAndEpisode:
        lines.push_back(start + "[--] " + std::string(kTitleInUsage) + " [" +
                        std::string(kEpisodeInUsage) + "]");
        break;
      case Titles::kTitleAndSubject:
        lines.push_back(start + "[--] " + std::string(kTitleInUsage) + " " +
                        std::string(kSubjectInUsage));
        break;
      case Titles::kService:
        lines.push_back(start + std::string(kServiceInUsage));
        break;
      case Titles::kServiceIfAny:
        lines.push_back(start + "[" + std::string(kServiceInUsage) + "]");
        break;
      case Titles::kNone:
        // With nothing taken, the trailing space is cut: "tvcheck tray ".
        lines.push_back(start.substr(0, start.size() - 1));
        break;
    }
    // A command that reads titles from standard input gets a second line ending in "-".
    if (info.titlesFromStdin) lines.push_back(start + "-");
  }
  std::string flags = "tvcheck";
  for (const FlagInfo& flag : Flags()) {
    // Only the first flag follows a plain space: "tvcheck --help | --version".
    flags += (flags == "tvcheck" ? " " : " | ") + std::string(flag.name);
  }
  lines.push_back(flags);
  return lines;
}

std::string UsageLine() {
  std::string usage = "用法：tvcheck [";
  // Commands that share a first word form one group, written where the first of them stands in the
  // table.
  std::vector<std::string_view> groupsDone;
  for (const CommandInfo& info : Commands()) {
    const std::string_view first = Words(info.words)[0];
    if (std::ranges::find(groupsDone, first) != groupsDone.end()) continue;
    groupsDone.push_back(first);
    const std::vector<std::string_view> subs = SubcommandsOf(first);
    if (subs.empty()) {
      // A one-word command shows its options and what it takes; one that takes nothing shows its
      // name alone.
      const std::string_view taken = info.titles == Titles::kService ? "服务"
                                     : info.titles == Titles::kServiceIfAny
                                         ? "[服务]"
                                         : kTitlesInUsage;
      usage += std::string(info.words) +
               (info.titles == Titles::kNone
                    ? std::string()
                    : " " + OptionsInUsage(info) + std::string(taken)) +
               " | ";
      continue;
    }
    usage += std::string(first) + " ";
    for (const std::string_view sub : subs) {
      // Subcommands are joined by "|", and the last one is followed by " … | ": "watch
      // add|remove|…|import … | ".
      usage += std::string(sub) + (sub == subs.back() ? " … | " : "|");
    }
  }
  for (const FlagInfo& flag : Flags()) usage += std::string(flag.name) + " | ";
  // Flags is not empty, so the text always ends with " | ", and those 3 bytes give way to the
  // closing bracket.
  return usage.substr(0, usage.size() - 3) + "]";
}

std::string HelpText() {
  std::string help;
  for (const std::string& line : SynopsisLines()) {
    // Only the first synopsis line gets "用法："; its 3 CJK characters take 6 columns, so the six
    // spaces before the other lines keep them aligned.
    help += (help.empty() ? "用法：" : "      ") + line + "\n";
  }
  help +=
      "\n检测电视剧/"
      "动漫是否已完结，或更新至哪一集：向网页搜索询问剧名，从结果页"
      "的剧集\n卡片中读出状态和集数；也可以询问 Bangumi 和 TMDB。\n\n"
      "不带参数时打开窗口“电视/动漫检测更新”。\n\n命令：\n";
  // Commands, then options, then the flags as "-h, --help", each through Row, in table order.
  for (const CommandInfo& info : Commands()) help += Row(info.words, info.help);
  help += "\n选项：\n";
  for (const OptionInfo& option : Options()) {
    const std::string value = ValueInUsage(option);
    help += Row(std::string(option.name) + (value.empty() ? "" : " " + value),
                option.help);
  }
  for (const FlagInfo& flag : Flags()) {
    help += Row(std::string(flag.shortName) + ", " + std::string(flag.name),
                flag.help);
  }
  return help + std::string(kHelpAfterLists);
}

}  // namespace tvcheck::cli
