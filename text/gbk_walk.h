// How the text functions walk GBK bytes: lead bytes and character lengths,
// ASCII case folding, and the search at character starts that the finding,
// replacing and splitting share. Internal to the text library.
#ifndef TVCHECK_TEXT_GBK_WALK_H_
#define TVCHECK_TEXT_GBK_WALK_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace tvcheck::internal {

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

using Byte = unsigned char;

// Folds "A" to "Z" onto "a" to "z" and nothing else.
inline constexpr std::array<Byte, 256> kFold = [] {
  std::array<Byte, 256> fold{};
  for (int i = 0; i < 256; ++i) {
    fold[i] = static_cast<Byte>(i >= 'A' && i <= 'Z' ? i + 0x20 : i);
  }
  return fold;
}();

inline bool IsLead(Byte b) { return b >= 0x80; }
inline std::size_t CharLength(Byte b) { return IsLead(b) ? 2 : 1; }

inline const Byte* Data(std::string_view s) {
  return reinterpret_cast<const Byte*>(s.data());
}

// The first occurrence of `sought` at a character start of the walk that
// begins at byte offset `from` of d[0, n), or kNotFound. With fold, ASCII
// case is ignored.
std::size_t FindFrom(std::string_view text, std::size_t n,
                     std::string_view sought, std::size_t from, bool fold);

}  // namespace tvcheck::internal

#endif  // TVCHECK_TEXT_GBK_WALK_H_
