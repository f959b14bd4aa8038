#include "cli/arguments.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace tvcheck::cli {
namespace {

// Which options a command takes.
struct Accepts {
  bool json = false;
  bool notify = false;
  bool interval = false;
  bool titles = false;  // takes titles; else no arguments after the options
  bool needsTitles = false;
};

Accepts AcceptsOf(Command command) {
  switch (command) {
    case Command::kCheck:
      return {
          .json = true, .interval = true, .titles = true, .needsTitles = true};
    case Command::kWatchAdd:
    case Command::kWatchRemove:
      return {.titles = true, .needsTitles = true};
    case Command::kWatchList:
      return {.json = true};
    case Command::kWatchRun:
      return {.json = true, .notify = true, .interval = true};
    default:
      return {};
  }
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

}  // namespace

std::variant<Arguments, UsageError> ParseArguments(
    const std::vector<std::string>& args) {
  Arguments parsed;
  if (args.size() <= 1) return parsed;

  std::size_t next = 1;
  const std::string_view first = args[next++];
  if (first == "--help" || first == "-h") {
    parsed.command = Command::kHelp;
  } else if (first == "--version" || first == "-V") {
    parsed.command = Command::kVersion;
  } else if (first == "check") {
    parsed.command = Command::kCheck;
  } else if (first == "watch") {
    if (next >= args.size()) {
      return UsageError{"watch 之后需要 add、remove、list 或 run"};
    }
    const std::string_view sub = args[next++];
    if (sub == "add") {
      parsed.command = Command::kWatchAdd;
    } else if (sub == "remove") {
      parsed.command = Command::kWatchRemove;
    } else if (sub == "list") {
      parsed.command = Command::kWatchList;
    } else if (sub == "run") {
      parsed.command = Command::kWatchRun;
    } else {
      return UsageError{"未知的 watch 命令“" + std::string(sub) + "”"};
    }
  } else {
    return UsageError{"未知的命令“" + std::string(first) + "”"};
  }
  const Accepts accepts = AcceptsOf(parsed.command);

  bool optionsEnded = false;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      if (!accepts.titles) {
        return UsageError{"多余的参数“" + arg + "”"};
      }
      parsed.titles.push_back(arg);
      optionsEnded = true;  // options come before the titles
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.command = Command::kHelp;
      return parsed;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json" && accepts.json) {
      parsed.json = true;
    } else if (arg == "--notify" && accepts.notify) {
      parsed.notify = true;
    } else if ((arg == "--interval" || arg.starts_with("--interval=")) &&
               accepts.interval) {
      std::string value;
      if (arg == "--interval") {
        if (next + 1 >= args.size()) {
          return UsageError{"--interval 需要秒数"};
        }
        value = args[++next];
      } else {
        value = arg.substr(std::string_view("--interval=").size());
      }
      const std::optional<double> seconds = ParseSeconds(value);
      if (!seconds) {
        return UsageError{
            "--interval needs a number of seconds from 0 to "
            "86400, not '" +
            value + "'"};
      }
      parsed.intervalSeconds = *seconds;
    } else {
      return UsageError{"未知的选项“" + arg + "”"};
    }
  }

  if (accepts.needsTitles && parsed.titles.empty()) {
    return UsageError{"没有给出剧名"};
  }
  if (parsed.command == Command::kCheck && parsed.titles.size() == 1 &&
      parsed.titles[0] == "-") {
    parsed.titles.clear();
    parsed.titlesFromStdin = true;
  }
  return parsed;
}

std::string UsageLine() {
  return "用法：tvcheck [check [--json] [--interval 秒] 剧名… | "
         "watch add|remove|list|run … | --help | --version]";
}

std::string HelpText() {
  return R"(用法：tvcheck
      tvcheck check [--json] [--interval 秒] [--] 剧名…
      tvcheck check [--json] [--interval 秒] -
      tvcheck watch add 剧名…
      tvcheck watch remove 剧名…
      tvcheck watch list [--json]
      tvcheck watch run [--notify] [--json] [--interval 秒]

检测电视剧/动漫是否已完结，或更新至哪一集：向网页搜索询问剧名，从结果页的剧集
卡片中读出状态和集数。

不带参数时打开窗口“电视/动漫检测更新”。

命令：
  check 剧名…        逐个检测，每个剧名输出一行：“剧名<TAB>结果”，结果与窗口
                     显示的相同（更新至：第12集、已完结：全25集，或提示信息）。
                     唯一的剧名为“-”时，从标准输入逐行读取剧名，跳过空行。
  watch add 剧名…    加入追剧列表
  watch remove 剧名…
                     移出追剧列表
  watch list         列出追剧列表及上次检测的结果
  watch run          检测追剧列表中的每一部，列出与上次相比的变化并保存结果

选项：
  --json             每行输出一个 JSON 对象（title、outcome、status、episode、
                     message）
  --interval 秒      两次请求之间的间隔（默认 1 秒，可为 0）
  --notify           （watch run）结果有变化时发送桌面通知
  -h, --help         显示本帮助并退出
  -V, --version      显示版本并退出

追剧列表保存在 $XDG_DATA_HOME/tvcheck/watchlist.json
（默认 ~/.local/share/tvcheck/watchlist.json）。

退出状态：
  0   每个剧名都检测到了结果（剧集卡片）
  1   有剧名没有检测到剧集卡片，且没有检测失败
  2   有检测失败：无法连接到搜索服务，或搜索服务返回错误
  3   追剧列表无法读取、写入或锁定
  64  命令行有误

诊断信息：QT_LOGGING_RULES="tvcheck.*.debug=true" tvcheck …
)";
}

}  // namespace tvcheck::cli
