// The number in an episode label, for comparing results and counting what is
// left to watch.
#include "frontend/episode_value.h"

#include <charconv>

namespace tvcheck {

std::optional<double> EpisodeValue(std::string_view label) {
  constexpr std::string_view kEnd = "集";
  std::string_view number;
  // The lengths are counted in UTF-8 bytes; the size check leaves at least one byte between prefix
  // and suffix, so "第集" yields no number.
  for (std::string_view start : {"第", "全"}) {
    if (label.starts_with(start) && label.ends_with(kEnd) &&
        label.size() > start.size() + kEnd.size()) {
      number =
          label.substr(start.size(), label.size() - start.size() - kEnd.size());
    }
  }
  // A second dot, as in "1.2.3", passes this check but stops from_chars short of the end, and the
  // check at 156 refuses it.
  if (number.empty() ||
      number.find_first_not_of("0123456789.") != std::string_view::npos ||
      number.front() == '.' || number.back() == '.') {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), value,
                      std::chars_format::fixed);
  if (error != std::errc() || end != number.data() + number.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tvcheck
