// Titles as the command line takes them.
#include "cli/title_input.h"

#include <QString>
#include <optional>

namespace tvcheck::cli {

std::string ValidUtf8(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
      .toStdString();
}

std::variant<std::vector<std::string>, TitleInputError> ReadTitleLines(
    std::FILE* in) {
  std::vector<std::string> titles;
  std::string line;
  std::size_t number = 1;
  // Ends the line read so far; an error when it makes one title too many.
  const auto endLine = [&]() -> std::optional<TitleInputError> {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      if (titles.size() == kMostInputTitles) {
        return TitleInputError{"标准输入第 " + std::to_string(number) +
                               " 行：剧名超过 " +
                               std::to_string(kMostInputTitles) + " 个"};
      }
      titles.push_back(ValidUtf8(line));
    }
    line.clear();
    ++number;
    return std::nullopt;
  };
  char buffer[8192];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        if (auto error = endLine()) return *error;
        continue;
      }
      line += buffer[i];
      // One more byte than the limit: the CR of a CRLF line end.
      if (line.size() > kLongestTitleLine + 1 ||
          (line.size() == kLongestTitleLine + 1 && line.back() != '\r')) {
        return TitleInputError{"标准输入第 " + std::to_string(number) +
                               " 行超过 " + std::to_string(kLongestTitleLine) +
                               " 字节"};
      }
    }
  }
  if (!line.empty()) {
    if (auto error = endLine()) return *error;
  }
  return titles;
}

std::variant<std::vector<std::string>, TitleInputError> ReadTitles(
    const Arguments& args) {
  if (args.titlesFromStdin) return ReadTitleLines(stdin);
  return args.titles;
}

}  // namespace tvcheck::cli
