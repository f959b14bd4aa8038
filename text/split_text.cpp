// Splitting GBK text at a delimiter.
#include "text/split_text.h"

#include <algorithm>

#include "text/gbk_walk.h"

namespace tvcheck {

using internal::FindFrom;
using internal::kNotFound;

TextArray SplitText(std::string_view text, std::string_view delimiter,
                    std::optional<int> limit) {
  TextArray items;
  const bool unlimited = !limit.has_value();
  const int maxItems = unlimited ? 0 : std::max(*limit, 0);
  // A negative limit is clamped to 0 by std::max, so a limit of 0 or -3 returns an empty array,
  // just as empty text does.
  if (text.empty() || (!unlimited && maxItems == 0)) return items;
  if (delimiter.empty()) {
    items.Append(Text(text));
    return items;
  }
  std::size_t itemStart = 0;
  int produced = 0;
  for (;;) {
    const std::size_t p =
        FindFrom(text, text.size(), delimiter, itemStart, false);
    if (p == kNotFound) break;
    items.Append(Text(text.substr(itemStart, p - itemStart)));
    itemStart = p + delimiter.size();
    // With limit 2, "a,b,c" gives "a" and "b" and returns at once: the rest, "c", is dropped and
    // not added as a last item.
    if (!unlimited && ++produced == maxItems) return items;
  }
  // A trailing delimiter adds no empty last item, so "a,b," gives two items, while "a,,b" keeps
  // its empty middle item.
  if (itemStart < text.size()) items.Append(Text(text.substr(itemStart)));
  return items;
}

}  // namespace tvcheck
