// The text primitives: GBK byte text with 1-based positions, counted bytes,
// and arrays of texts; finding and splitting are offered here too. Operations
// never fail on their arguments: out-of-range counts and positions give "",
// empty Bytes or -1.
#ifndef TVCHECK_TEXT_TEXT_H_
#define TVCHECK_TEXT_TEXT_H_

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvcheck {

// GBK (code page 936) bytes holding no zero byte. std::string keeps the
// terminator for platform calls; the absent text and "" are one value.
using Text = std::string;

// A counted byte buffer that may hold zero bytes; absent == empty.
struct Bytes {
  std::string data;

  Bytes() = default;
  explicit Bytes(std::string bytes) : data(std::move(bytes)) {}
  Bytes(const void* bytes, std::size_t count)
      : data(static_cast<const char*>(bytes), count) {}

  std::string_view view() const { return data; }
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

// Texts addressed 1 to Size(); an index outside that range is fatal.
class TextArray {
 public:
  TextArray() = default;

  int Size() const { return static_cast<int>(items_.size()); }
  const Text& Item(int index) const;
  void Append(Text item) { items_.push_back(std::move(item)); }

  // For range-for.
  const std::vector<Text>& Items() const { return items_; }
  friend bool operator==(const TextArray&, const TextArray&) = default;

 private:
  std::vector<Text> items_;
};

int TextLength(std::string_view text);
Text TextLeft(std::string_view text, int count);
Text TextRight(std::string_view text, int count);
Text TextMid(std::string_view text, int start, int count);

Text TrimBoth(std::string_view text);
Text RemoveAllSpaces(std::string_view text);
Text ToLower(std::string_view text);
int TextToInt(std::string_view text);
Text ToHexText(int value);
Text CharFromCode(int code);
Text BlankText(int count);
bool TextEquals(std::string_view a, std::string_view b);

Bytes TextToBytes(std::string_view text);
// The bytes before the first zero byte.
Text BytesToText(const Bytes& bytes);
inline Text BytesToText(const Text& text) { return text; }
int BytesLength(const Bytes& bytes);
Bytes BytesLeft(const Bytes& bytes, int count);
// Byte at a 1-based position; outside 1..length is fatal.
std::uint8_t ByteAt(const Bytes& bytes, int position);
// Exact search, no character walk; an empty sought value gives -1.
int FindBytes(const Bytes& bytes, const Bytes& sought,
              std::optional<int> start = std::nullopt);
Bytes BlankBytes(int count);
bool BytesEquals(const Bytes& a, const Bytes& b);

template <typename... Ints>
  requires(std::same_as<Ints, int> && ...)
int BitwiseOr(int first, Ints... rest) {
  return static_cast<int>((static_cast<std::uint32_t>(first) | ... |
                           static_cast<std::uint32_t>(rest)));
}

}  // namespace tvcheck

// Finding and splitting, declared beside their sources and offered here with
// the rest of the library.
#include "text/find_text.h"   // IWYU pragma: export
#include "text/split_text.h"  // IWYU pragma: export

#endif  // TVCHECK_TEXT_TEXT_H_
