// MergeCookies with fuzzed lists. The merged list has no spaces inside its
// items, no repeated item and no "=deleted" item; every item comes from the
// new or the old list; every new item that is not deleted is kept; the old
// variable receives the result and the new one its input without spaces.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "text/text.h"
#include "web/cookies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tvcheck;
  fuzz::FuzzInput input(data, size);
  const std::string oldIn = input.TextPart(1024);
  const std::string newIn = input.RestText();
  Text oldCookies = oldIn;
  Text newCookies = newIn;
  const Text merged = MergeCookies(oldCookies, newCookies);

  FUZZ_CHECK(merged == oldCookies);
  FUZZ_CHECK(newCookies == RemoveAllSpaces(newIn));
  const TextArray newItems = SplitText(newCookies, ";");
  const TextArray oldItems = SplitText(RemoveAllSpaces(oldIn), ";");
  const TextArray items = SplitText(merged, "; ");
  TextArray seen;
  for (const Text& item : items.Items()) {
    FUZZ_CHECK(RemoveAllSpaces(item) == item);
    FUZZ_CHECK(IndexOfText(seen, item) == -1);
    seen.Append(item);
    FUZZ_CHECK(!item.ends_with("=deleted"));
    FUZZ_CHECK(IndexOfText(newItems, item) != -1 ||
               IndexOfText(oldItems, item) != -1);
  }
  for (const Text& item : newItems.Items()) {
    if (!item.empty() && !item.ends_with("=deleted")) {
      FUZZ_CHECK(IndexOfText(items, item) != -1);
    }
  }
  // An old item survives unless a new item or an earlier old item has its
  // name.
  TextArray earlier;
  for (const Text& item : oldItems.Items()) {
    const bool named = CookieListHas(newItems, CookieName(item)) ||
                       CookieListHas(earlier, CookieName(item));
    earlier.Append(item);
    if (named || item.empty() || item.ends_with("=deleted")) continue;
    FUZZ_CHECK(IndexOfText(items, item) != -1);
  }
  return 0;
}
