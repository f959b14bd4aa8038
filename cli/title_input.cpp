// Titles as the command line takes them.
#include "cli/title_input.h"

#include <QString>
#include <iostream>

namespace tvcheck::cli {

std::string ValidUtf8(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
      .toStdString();
}

std::optional<std::string> TitleSource::Next() {
  if (!args_.titlesFromStdin) {
    if (next_ >= args_.titles.size()) return std::nullopt;
    return args_.titles[next_++];
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) return ValidUtf8(line);
  }
  return std::nullopt;
}

}  // namespace tvcheck::cli
