// Merging cookie lists the way a browser keeps them.
#include "web/cookies.h"

namespace tvcheck {
namespace {

constexpr std::string_view kDeletedSuffix = "=deleted";
constexpr std::string_view kListSeparator = "; ";

}  // namespace

Text MergeCookies(Text& oldCookies, Text& newCookies) {
  oldCookies = RemoveAllSpaces(oldCookies);
  newCookies = RemoveAllSpaces(newCookies);

  const TextArray oldItems = SplitText(oldCookies, ";");
  TextArray merged = SplitText(newCookies, ";");
  // merged grows while this runs: of several old items with one name only
  // the first can join, and none when a new item has that name.
  for (const Text& item : oldItems.Items()) {
    if (!CookieListHas(merged, CookieName(item))) merged.Append(item);
  }

  oldCookies.clear();
  for (const Text& item : merged.Items()) {
    if (!TextEquals(TextRight(item, TextLength(kDeletedSuffix)),
                    kDeletedSuffix)) {
      oldCookies += JoinText(item, kListSeparator);
    }
  }
  oldCookies = TextLeft(oldCookies, TextLength(oldCookies) - 2);
  oldCookies = RemoveDuplicates(oldCookies, kListSeparator);
  return oldCookies;
}

Text CookieName(std::string_view item) {
  const int equals = FindText(item, "=", false);
  if (equals != -1) return TrimBoth(TextLeft(item, equals - 1));
  return TrimBoth(item);
}

bool CookieListHas(const TextArray& items, std::string_view name) {
  for (const Text& item : items.Items()) {
    if (TextEquals(CookieName(item), name)) return true;
  }
  return false;
}

Text RemoveDuplicates(std::string_view text, std::string_view delimiter) {
  const TextArray items = SplitText(text, delimiter);
  TextArray seen;
  Text kept;
  for (const Text& item : items.Items()) {
    if (IndexOfText(seen, item) == -1) {
      seen.Append(item);
      kept += JoinText(item, delimiter);
    }
  }
  return TextLeft(kept, TextLength(kept) - TextLength(delimiter));
}

int IndexOfText(const TextArray& items, std::string_view text) {
  for (int i = 1; i <= items.Size(); ++i) {
    if (TextEquals(items.Item(i), text)) return i;
  }
  return -1;
}

}  // namespace tvcheck
