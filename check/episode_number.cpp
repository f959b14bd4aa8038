// The number of the latest episode out in an episode label.
#include "check/episode_number.h"

#include <charconv>

namespace tvcheck {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> FirstEpisodeNumber(std::string_view label) {
  std::size_t start = 0;
  while (start < label.size() && !IsDigit(label[start])) ++start;
  if (start == label.size()) return std::nullopt;
  std::size_t end = start;
  while (end < label.size() && IsDigit(label[end])) ++end;
  if (end + 1 < label.size() && label[end] == '.' && IsDigit(label[end + 1])) {
    ++end;
    while (end < label.size() && IsDigit(label[end])) ++end;
  }
  // Far beyond any series; a longer run of digits is not an episode.
  if (end - start > 15) return std::nullopt;
  double value = 0;
  const auto [stop, error] =
      std::from_chars(label.data() + start, label.data() + end, value,
                      std::chars_format::fixed);
  if (error != std::errc() || stop != label.data() + end) return std::nullopt;
  return value;
}

}  // namespace tvcheck
