// TextBetween and HeaderValue with fuzzed texts and markers. The piece cut
// out stands right after the first start marker (from the start position)
// and right before the first end marker after it; the header value is what
// follows the first colon, with no space left at either end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "text/code_page.h"
#include "text/text.h"
#include "text/text_between.h"

namespace tvcheck::fuzz {
namespace {

char Fold(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 0x20) : byte;
}

bool SameText(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ignoreCase ? Fold(a[i]) != Fold(b[i]) : a[i] != b[i]) return false;
  }
  return true;
}

void CheckTextBetween(const std::string& text, const std::string& startMarker,
                      const std::string& endMarker, int start,
                      bool caseSensitive) {
  const Text piece =
      TextBetween(text, startMarker, endMarker, start, caseSensitive);
  const Text quote = "\"";
  const Text placeholder = FromUtf8("#引号");
  const Text s = ReplaceText(startMarker, placeholder, quote);
  const Text e = ReplaceText(endMarker, placeholder, quote);
  const bool ignoreCase = !caseSensitive;
  if (e.empty()) {
    // Found at 1 whatever the start, so never after the start marker.
    FUZZ_CHECK(piece.empty());
    return;
  }
  const int found = FindText(text, s, start, ignoreCase);
  if (found == -1) {
    FUZZ_CHECK(piece.empty());
    return;
  }
  // The start marker stands at `found`, the piece right after it, and an
  // end marker right after the piece, unless the piece is empty for lack of
  // an end marker.
  const auto after = static_cast<std::size_t>(found - 1) + s.size();
  FUZZ_CHECK(SameText(std::string_view(text).substr(found - 1, s.size()), s,
                      ignoreCase));
  const int end = FindText(text, e, static_cast<int>(after) + 1, ignoreCase);
  if (end == -1) {
    FUZZ_CHECK(piece.empty());
    return;
  }
  FUZZ_CHECK(static_cast<std::size_t>(end - 1) >= after);
  FUZZ_CHECK(piece == text.substr(after, end - 1 - after));
  FUZZ_CHECK(
      SameText(std::string_view(text).substr(after + piece.size(), e.size()), e,
               ignoreCase));
}

void CheckHeaderValue(const std::string& line) {
  const Text value = HeaderValue(line);
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) {
    FUZZ_CHECK(value.empty());
    return;
  }
  // A colon inside a two-byte character does not count, so the value comes
  // from after some colon; with plain ASCII before it, after the first.
  const std::size_t at = line.find(value, colon + 1);
  FUZZ_CHECK(value.empty() || at != std::string::npos);
  if (!value.empty()) {
    FUZZ_CHECK(value.front() != ' ' && !value.starts_with("\xA1\xA1"));
  }
  bool ascii = true;
  for (const char c : line) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  }
  if (ascii) {
    FUZZ_CHECK(value.empty() || value.back() != ' ');
    FUZZ_CHECK(value == TrimBoth(line.substr(colon + 1)));
  }
}

}  // namespace
}  // namespace tvcheck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tvcheck::fuzz;
  FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const int start = input.Int(64);
  const std::string startMarker = input.TextPart(64);
  const std::string endMarker = input.TextPart(64);
  const std::string text = input.RestText();
  CheckTextBetween(text, startMarker, endMarker, (flags & 2) ? start : 0,
                   (flags & 1) != 0);
  CheckHeaderValue(text);
  return 0;
}
