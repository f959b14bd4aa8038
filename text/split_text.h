// Splitting GBK text at a delimiter, and joining texts and byte buffers.
#ifndef TVCHECK_TEXT_SPLIT_TEXT_H_
#define TVCHECK_TEXT_SPLIT_TEXT_H_

#include <concepts>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace tvcheck {

// Limit omitted: unlimited; a negative limit counts as 0.
TextArray SplitText(std::string_view text, std::string_view delimiter = ",",
                    std::optional<int> limit = std::nullopt);

template <typename... Parts>
  requires(std::convertible_to<const Parts&, std::string_view> && ...)
Text JoinText(const Parts&... parts) {
  Text joined;
  joined.reserve((std::string_view(parts).size() + ... + 0));
  (joined.append(std::string_view(parts)), ...);
  return joined;
}

template <typename... Parts>
  requires(std::same_as<Parts, Bytes> && ...)
Bytes JoinBytes(const Parts&... parts) {
  Bytes joined;
  joined.data.reserve((parts.data.size() + ... + 0));
  (joined.data.append(parts.data), ...);
  return joined;
}

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_SPLIT_TEXT_H_
