// The options that commands take, in one table that the parser, --help, the
// manuals and the shell completions all follow.
#include "cli/options.h"

#include <algorithm>

namespace tvcheck::cli {
namespace {

// The only values --source takes; ValueInUsage shows them as "search|bangumi|tmdb".
constexpr std::string_view kSourceChoices[] = {"search", "bangumi", "tmdb"};

// Options() and --help list the options in this order; each of the six Option values has exactly
// one row here.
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
     "Bangumi，tmdb 为 TMDB（需先 tvcheck login tmdb）；不看设置\n"
     "文件中的 sources"},
    {Option::kNotify,
     "--notify",
     "",
     {},
     "（watch run）结果有变化或找到续集时发送桌面通知"},
    {Option::kUnseen,
     "--unseen",
     "",
     {},
     "（watch list）只列出还有没看的集的剧"},
    {Option::kBangumi,
     "--bangumi",
     "用户名",
     {},
     "（watch import）从这位 Bangumi 用户公开的“在看”收藏导入；\n"
     "登录 Bangumi 后可不给出用户名，导入你自己的（含私有收藏）",
     /*required=*/true,
     /*valueOptional=*/true},
};

}  // namespace

std::span<const OptionInfo> Options() { return kOptions; }

const OptionInfo& InfoOf(Option option) {
  // The find always lands on a row, since every Option value has one, so the result is
  // dereferenced unchecked.
  return *std::ranges::find(kOptions, option, &OptionInfo::option);
}

// A free-text name wins over choices: --bangumi gives "[用户名]", --interval "秒", --source
// "search|bangumi|tmdb", and --json, which has neither, gives "".
std::string ValueInUsage(const OptionInfo& option) {
  if (!option.valueName.empty()) {
    return option.valueOptional ? "[" + std::string(option.valueName) + "]"
                                : std::string(option.valueName);
  }
  std::string value;
  for (const std::string_view choice : option.choices) {
    if (!value.empty()) value += "|";
    value += choice;
  }
  return value;
}

std::string ChoiceList(const std::vector<std::string_view>& choices) {
  std::string text;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // Before the last item the separator is " 或 ", before any other "、": {a, b, c} gives "a、b 或
    // c", one item gives just itself, none gives "".
    if (i > 0) text += i + 1 == choices.size() ? " 或 " : "、";
    text += choices[i];
  }
  return text;
}

}  // namespace tvcheck::cli
