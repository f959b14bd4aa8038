// The text library with fuzzed texts, positions and counts. Each result is
// checked against what the character walk allows: positions in range and at
// character starts holding the sought bytes, the first (or last) such place,
// splits that join back to the text, lengths kept where they must be.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "tests/text/search_reference.h"
#include "text/code_page.h"
#include "text/text.h"

namespace tvcheck::fuzz {
namespace {

bool IsLead(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

char Fold(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 0x20) : byte;
}

// The character starts met walking from `from` (0-based) to the end.
template <typename Visit>
void Walk(std::string_view text, std::size_t from, Visit visit) {
  for (std::size_t i = from; i < text.size(); i += IsLead(text[i]) ? 2 : 1) {
    if (!visit(i)) return;
  }
}

bool IsCharStart(std::string_view text, std::size_t from, std::size_t at) {
  bool found = false;
  Walk(text, from, [&](std::size_t i) {
    found = i == at;
    return i < at;
  });
  return found;
}

void CheckFindText(std::string_view text, std::string_view sought,
                   std::optional<int> start, bool ignoreCase) {
  const int found = FindText(text, sought, start, ignoreCase);
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t from = 0;  // first byte of the window
  if (start && *start > 1) from = std::int64_t{*start} - 1;
  if (from >= length) {
    FUZZ_CHECK(found == -1);
    return;
  }
  if (sought.empty()) {
    FUZZ_CHECK(found == 1);
    return;
  }
  FUZZ_CHECK(found == -1 || (found - 1 >= from && found <= length));
  // The first character start of the window holding the sought bytes.
  const int expected = reference::Find(text, sought, start, ignoreCase);
  FUZZ_CHECK(found == expected);
  if (found != -1) {
    FUZZ_CHECK(IsCharStart(text, static_cast<std::size_t>(from),
                           static_cast<std::size_t>(found - 1)));
    FUZZ_CHECK(reference::Equal(
        text.substr(static_cast<std::size_t>(found - 1), sought.size()), sought,
        ignoreCase));
  }
}

void CheckFindTextReverse(std::string_view text, std::string_view sought,
                          std::optional<int> start, bool ignoreCase) {
  const int found = FindTextReverse(text, sought, start, ignoreCase);
  std::int64_t window = static_cast<std::int64_t>(text.size());
  if (start) window = std::min(std::int64_t{*start} - 1, window);
  if (window <= 0) {
    FUZZ_CHECK(found == -1);
    return;
  }
  if (sought.empty()) {
    FUZZ_CHECK(found == 1);
    return;
  }
  const int expected = reference::FindReverse(text, sought, start, ignoreCase);
  FUZZ_CHECK(found == expected);
  if (found != -1) {
    // Wholly before start, at a character start, holding the sought bytes.
    FUZZ_CHECK(found - 1 + static_cast<std::int64_t>(sought.size()) <= window);
    FUZZ_CHECK(IsCharStart(text, 0, static_cast<std::size_t>(found - 1)));
    FUZZ_CHECK(reference::Equal(
        text.substr(static_cast<std::size_t>(found - 1), sought.size()), sought,
        ignoreCase));
  }
}

void CheckReplaceText(std::string_view text, std::string_view sought,
                      std::string_view replacement, std::optional<int> start,
                      std::optional<int> count, bool caseSensitive) {
  const Text replaced =
      ReplaceText(text, sought, replacement, start, count, caseSensitive);
  const std::int64_t from =
      start ? std::max<std::int64_t>(std::int64_t{*start} - 1, 0) : 0;
  const auto length = static_cast<std::int64_t>(text.size());
  if (text.empty() || sought.empty() || from >= length ||
      (count && *count == 0)) {
    FUZZ_CHECK(replaced == text);
    return;
  }
  // The walk: copy the bytes before the start, then occurrence by
  // occurrence, never rescanning a replacement.
  const std::string expected = reference::Replace(text, sought, replacement,
                                                  start, count, caseSensitive);
  FUZZ_CHECK(replaced == expected);
}

void CheckSplitText(std::string_view text, std::string_view delimiter,
                    std::optional<int> limit) {
  const TextArray items = SplitText(text, delimiter, limit);
  if (text.empty() || (limit && *limit <= 0)) {
    FUZZ_CHECK(items.Size() == 0);
    return;
  }
  if (delimiter.empty()) {
    FUZZ_CHECK(items.Size() == 1 && items.Item(1) == text);
    return;
  }
  FUZZ_CHECK(items.Items() == reference::Split(text, delimiter, limit));
  FUZZ_CHECK(items.Size() >= 1);
  if (limit) FUZZ_CHECK(items.Size() <= *limit);
  std::string joined;
  for (int i = 1; i <= items.Size(); ++i) {
    // No item holds the delimiter where a character starts.
    FUZZ_CHECK(FindText(items.Item(i), delimiter, false) == -1);
    if (i > 1) joined.append(delimiter);
    joined.append(items.Item(i));
  }
  // Joined back, the items give the text, less a trailing delimiter or the
  // rest dropped at the limit (which follows a delimiter).
  if (joined != text) {
    const std::string withDelimiter = joined + std::string(delimiter);
    FUZZ_CHECK(text.starts_with(withDelimiter));
    if (!limit || items.Size() < *limit) FUZZ_CHECK(text == withDelimiter);
  }
}

// Length of the space character at offset i (walk position), or 0.
std::size_t SpaceAt(std::string_view text, std::size_t i) {
  if (text[i] == ' ') return 1;
  if (text.substr(i, 2) == "\xA1\xA1") return 2;
  return 0;
}

void CheckTrimBoth(std::string_view text) {
  const Text trimmed = TrimBoth(text);
  std::size_t lead = 0;
  while (lead < text.size() && SpaceAt(text, lead) != 0) {
    lead += SpaceAt(text, lead);
  }
  FUZZ_CHECK(text.substr(lead).starts_with(trimmed));
  if (!trimmed.empty()) FUZZ_CHECK(SpaceAt(trimmed, 0) == 0);
  // What was cut at the end: spaces only, character by character, or one
  // dangling lead byte.
  const std::size_t end = lead + trimmed.size();
  const std::string_view tail = text.substr(end);
  const bool danglingCut = tail.size() == 1 && IsLead(tail[0]);
  if (!danglingCut) {
    FUZZ_CHECK(IsCharStart(text, lead, end) || tail.empty());
    for (std::size_t i = 0; i < tail.size();) {
      const std::size_t space = SpaceAt(tail, i);
      FUZZ_CHECK(space != 0);
      i += space;
    }
    // The result does not end in a space character.
    std::size_t last = std::string::npos;
    Walk(trimmed, 0, [&](std::size_t i) {
      last = i;
      return true;
    });
    if (last != std::string::npos) FUZZ_CHECK(SpaceAt(trimmed, last) == 0);
  } else {
    FUZZ_CHECK(IsCharStart(text, lead, end));
  }
}

void CheckRemoveAllSpaces(std::string_view text) {
  std::string expected;
  Walk(text, 0, [&](std::size_t i) {
    if (IsLead(text[i])) {
      // A dangling lead byte and the full-width space are not copied.
      if (i + 1 < text.size() && text.substr(i, 2) != "\xA1\xA1") {
        expected.append(text.substr(i, 2));
      }
    } else if (text[i] != ' ') {
      expected.push_back(text[i]);
    }
    return true;
  });
  FUZZ_CHECK(RemoveAllSpaces(text) == expected);
}

void CheckToLower(std::string_view text) {
  const Text lowered = ToLower(text);
  FUZZ_CHECK(lowered.size() == text.size());
  std::size_t next = 0;  // next character start
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == next) {
      FUZZ_CHECK(lowered[i] == Fold(text[i]));
      next += IsLead(text[i]) ? 2 : 1;
    } else {
      FUZZ_CHECK(lowered[i] == text[i]);
    }
  }
}

// The number a text reads as, from the rule rather than the walk of
// text.cpp: the text decoded to Unicode, where a full-width form is its ASCII
// character plus 0xFEE0 and U+3000 is the full-width space; then white space,
// an optional sign and the longest run of decimal digits, whose value counts
// modulo 2^32 (read nine digits at a time by std::from_chars).
int ExpectedInt(std::string_view text) {
  std::string half;
  for (const char16_t unit : GbkToUtf16(text)) {
    if (unit < 0x80) {
      half.push_back(static_cast<char>(unit));
    } else if (unit >= 0xFF01 && unit <= 0xFF5E) {
      half.push_back(static_cast<char>(unit - 0xFEE0));
    } else {
      // Any other character ends the number; U+3000 only counts as space.
      half.push_back(unit == 0x3000 ? ' ' : '\x01');
    }
  }
  std::string_view rest = half;
  const std::size_t first = rest.find_first_not_of(" \t\n\v\f\r");
  rest.remove_prefix(first == std::string_view::npos ? rest.size() : first);
  const bool negative = rest.starts_with('-');
  if (negative || rest.starts_with('+')) rest.remove_prefix(1);
  rest = rest.substr(0, rest.find_first_not_of("0123456789"));
  std::uint64_t value = 0;  // kept below 2^32
  while (!rest.empty()) {
    const std::size_t take = std::min<std::size_t>(rest.size(), 9);
    std::uint64_t chunk = 0;
    std::from_chars(rest.data(), rest.data() + take, chunk);
    std::uint64_t scale = 1;
    for (std::size_t i = 0; i < take; ++i) scale *= 10;
    value = (value * scale + chunk) % (std::uint64_t{1} << 32);
    rest.remove_prefix(take);
  }
  if (negative)
    value = ((std::uint64_t{1} << 32) - value) % (std::uint64_t{1} << 32);
  return static_cast<int>(static_cast<std::uint32_t>(value));
}

void CheckTextToInt(std::string_view text) {
  FUZZ_CHECK(TextToInt(text) == ExpectedInt(text));
}

void CheckTextMid(std::string_view text, int start, int count) {
  const Text mid = TextMid(text, start, count);
  const auto length = static_cast<std::int64_t>(text.size());
  if (start < 1 || start > length || count <= 0) {
    FUZZ_CHECK(mid.empty());
    return;
  }
  const auto from = static_cast<std::size_t>(start - 1);
  FUZZ_CHECK(mid == text.substr(from, static_cast<std::size_t>(count)));
}

}  // namespace
}  // namespace tvcheck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tvcheck::fuzz;
  FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const int start = input.Int(64);
  const int count = input.Int(16);
  const std::string text = input.TextPart();
  std::string sought = input.TextPart(64);
  const std::string replacement = input.TextPart(64);
  // Often look for a piece of the text itself, so that searches succeed.
  if ((flags & 0x80) != 0 && !text.empty()) {
    const std::size_t at = static_cast<std::size_t>(start) % text.size();
    sought = text.substr(at, 1 + static_cast<std::size_t>(count) % 8);
  }
  const bool ignoreCase = (flags & 1) != 0;
  const std::optional<int> maybeStart =
      (flags & 2) != 0 ? std::optional<int>(start) : std::nullopt;
  const std::optional<int> maybeCount =
      (flags & 4) != 0 ? std::optional<int>(count) : std::nullopt;

  CheckFindText(text, sought, maybeStart, ignoreCase);
  CheckFindTextReverse(text, sought, maybeStart, ignoreCase);
  CheckReplaceText(text, sought, replacement, maybeStart, maybeCount,
                   ignoreCase);
  CheckSplitText(text, sought, maybeCount);
  CheckTrimBoth(text);
  CheckRemoveAllSpaces(text);
  CheckToLower(text);
  CheckTextToInt(text);
  CheckTextMid(text, start, count);
  return 0;
}
