// The text primitives: lengths, pieces, spaces, numbers, single characters,
// blank texts, and counted bytes.
#include "text/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "text/fatal_error.h"
#include "text/fatal_error_internal.h"
#include "text/gbk_walk.h"

namespace tvcheck {
namespace {

using internal::Byte;
using internal::CharLength;
using internal::Data;
using internal::IsLead;
using internal::kFold;
using internal::kNotFound;

// Builds a result of a size that the caller chose; a request that cannot be
// met ends the program.
std::string Filled(int count, char byte) {
  if (count <= 0) return {};
  try {
    const internal::AllocationFailureThrows reportedHere;
    return std::string(static_cast<std::size_t>(count), byte);
  } catch (const std::bad_alloc&) {
    // Reports the byte count that could not be allocated.
    FatalOutOfMemory(static_cast<std::size_t>(count));
  }
}

// A space is the ASCII byte 0x20 or the two-byte full-width space A1 A1. i must be below the
// text's size and at a character start; the second byte is read only when it exists.
bool IsSpaceAt(std::string_view text, std::size_t i) {
  const Byte* d = Data(text);
  if (d[i] == 0x20) return true;
  return d[i] == 0xA1 && i + 1 < text.size() && d[i + 1] == 0xA1;
}

}  // namespace

// Positions are 1-based, so index 1 reads items_[0]. An index of 0, a negative index or Size()+1
// ends the program.
const Text& TextArray::Item(int index) const {
  if (index < 1) FatalIndexTooSmall();
  if (index > Size()) FatalIndexTooLarge();
  return items_[static_cast<std::size_t>(index - 1)];
}

// Counts bytes, not characters: a two-byte GBK character counts 2.
int TextLength(std::string_view text) { return static_cast<int>(text.size()); }

Text TextLeft(std::string_view text, int count) {
  if (count <= 0) return {};
  // substr clamps the count to the end, so TextLeft("abc", 10) is "abc".
  return Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text TextRight(std::string_view text, int count) {
  if (count <= 0) return {};
  // The count is clamped to the size: TextRight("abcd", 2) takes substr(2), "cd", and
  // TextRight("abc", 5) gives "abc".
  const std::size_t n = std::min(static_cast<std::size_t>(count), text.size());
  return Text(text.substr(text.size() - n));
}

Text TextMid(std::string_view text, int start, int count) {
  // start is 1-based: TextMid("abcdef", 2, 3) takes substr(1, 3), "bcd". A count that runs past
  // the end is clamped by substr.
  if (start < 1 || count <= 0 ||
      static_cast<std::size_t>(start) > text.size()) {
    return {};
  }
  return Text(text.substr(static_cast<std::size_t>(start - 1),
                          static_cast<std::size_t>(count)));
}

Text TrimBoth(std::string_view text) {
  const Byte* d = Data(text);
  const std::size_t n = text.size();
  std::size_t first = 0;
  while (first < n && IsSpaceAt(text, first)) first += d[first] == 0x20 ? 1 : 2;
  std::size_t end = n;
  // runStart holds where the current run of trailing spaces began. Any non-space resets it, so
  // after the loop it marks the start of the final run.
  std::size_t runStart = kNotFound;
  for (std::size_t i = first; i < n; i += CharLength(d[i])) {
    // A lead byte in the last position has no trail byte, so the result ends just before it.
    if (IsLead(d[i]) && i + 1 == n) {  // dangling lead byte
      end = i;
      runStart = kNotFound;
      break;
    }
    if (IsSpaceAt(text, i)) {
      if (runStart == kNotFound) runStart = i;
    } else {
      runStart = kNotFound;
    }
  }
  // Example: for "ab  " (n=4) the run starts at 2, so end is 2 and the result is "ab". An
  // all-space text leaves first == n and returns "".
  if (runStart != kNotFound) end = runStart;
  if (end <= first) return {};
  return Text(text.substr(first, end - first));
}

Text RemoveAllSpaces(std::string_view text) {
  const Byte* d = Data(text);
  const std::size_t n = text.size();
  Text out;
  out.reserve(n);
  for (std::size_t i = 0; i < n;) {
    if (IsLead(d[i])) {
      if (i + 1 == n) break;  // dangling lead byte
      // Full-width spaces are dropped. Any other pair is copied whole, so its trail byte is never
      // tested as a space on its own.
      if (!(d[i] == 0xA1 && d[i + 1] == 0xA1)) out.append(text.substr(i, 2));
      i += 2;
    } else {
      if (d[i] != 0x20) out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

Text ToLower(std::string_view text) {
  Text out(text);
  for (std::size_t i = 0; i < out.size();) {
    const Byte b = static_cast<Byte>(out[i]);
    if (IsLead(b)) {
      // Two-byte characters are skipped whole. A GBK trail byte in 0x40–0x7E that looks like an
      // ASCII letter is therefore never folded.
      i += 2;
    } else {
      out[i] = static_cast<char>(kFold[b]);
      ++i;
    }
  }
  return out;
}

int TextToInt(std::string_view text) {
  // Half-width form first, so that full-width digits and signs read as ASCII.
  const Byte* d = Data(text);
  const std::size_t n = text.size();
  std::string half;
  half.reserve(n);
  for (std::size_t i = 0; i < n;) {
    if (!IsLead(d[i])) {
      half.push_back(static_cast<char>(d[i]));
      ++i;
      continue;
    }
    if (i + 1 == n) break;  // a dangling lead byte is dropped
    const Byte lead = d[i];
    const Byte trail = d[i + 1];
    // Full-width forms A3 A1–A3 FE become ASCII by subtracting 0x80 from the trail byte:
    // full-width "1" (A3 B1) gives 0x31, and full-width "-" (A3 AD) gives 0x2D.
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      half.push_back(static_cast<char>(trail - 0x80));
    } else if (lead == 0xA1 && trail == 0xA1) {
      half.push_back(' ');
    } else if (lead == 0xA1 && trail == 0xAB) {
      half.push_back('~');
    } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
      half.push_back('*');
    } else {
      // Other pairs stay as two bytes; their lead byte stops the digit scan below.
      half.push_back(static_cast<char>(lead));
      half.push_back(static_cast<char>(trail));
    }
    i += 2;
  }
  std::size_t i = 0;
  // Skips leading white space: ' ' and '\t' through '\r'.
  while (i < half.size() &&
         (half[i] == ' ' || (half[i] >= '\t' && half[i] <= '\r'))) {
    ++i;
  }
  bool negative = false;
  if (i < half.size() && (half[i] == '+' || half[i] == '-')) {
    negative = half[i] == '-';
    ++i;
  }
  // Unsigned arithmetic wraps modulo 2^32 without undefined behaviour.
  std::uint32_t value = 0;
  // Digits are read up to the first non-digit and the rest is ignored: "12abc" gives 12, and text
  // with no digits gives 0.
  for (; i < half.size() && half[i] >= '0' && half[i] <= '9'; ++i) {
    // Overflow wraps modulo 2^32: "4294967297" gives 1.
    value = value * 10u + static_cast<std::uint32_t>(half[i] - '0');
  }
  // "-5" makes value 5, then 0u-5 is 4294967291, which converts to the int -5.
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

Text ToHexText(int value) {
  char buffer[16];
  // Negative values print as unsigned hexadecimal with upper-case digits; with a 32-bit int, -1
  // gives "FFFFFFFF", which fits the 16-byte buffer.
  const int written = std::snprintf(buffer, sizeof buffer, "%X",
                                    static_cast<unsigned int>(value));
  return Text(buffer, static_cast<std::size_t>(written));
}

Text CharFromCode(int code) {
  // Only the low byte counts: 0x141 gives "A". Codes 0 and 256 give "" because a Text holds no
  // zero byte.
  const char byte = static_cast<char>(static_cast<Byte>(code));
  if (byte == 0) return {};
  return Text(1, byte);
}

Text BlankText(int count) { return Filled(count, ' '); }

bool TextEquals(std::string_view a, std::string_view b) { return a == b; }

Bytes TextToBytes(std::string_view text) { return Bytes(std::string(text)); }

Text BytesToText(const Bytes& bytes) {
  // With no zero byte, find returns npos and substr keeps the whole buffer.
  const std::size_t zero = bytes.data.find('\0');
  return bytes.data.substr(0, zero);
}

int BytesLength(const Bytes& bytes) {
  return static_cast<int>(bytes.data.size());
}

Bytes BytesLeft(const Bytes& bytes, int count) {
  if (count <= 0) return {};
  // A count beyond the size is clamped by substr.
  return Bytes(bytes.data.substr(0, static_cast<std::size_t>(count)));
}

std::uint8_t ByteAt(const Bytes& bytes, int position) {
  if (position < 1) FatalIndexTooSmall();
  if (static_cast<std::size_t>(position) > bytes.data.size()) {
    FatalIndexTooLarge();
  }
  return static_cast<std::uint8_t>(
      bytes.data[static_cast<std::size_t>(position - 1)]);
}

int FindBytes(const Bytes& bytes, const Bytes& sought,
              std::optional<int> start) {
  std::size_t from = 0;
  // An absent start, 0 or 1 all search from the first byte; start 3 searches from offset 2.
  if (start.has_value() && *start > 1) {
    from = static_cast<std::size_t>(*start - 1);
  }
  const std::size_t n = bytes.data.size();
  // A start past the end, or an empty sought value, gives -1 before memmem is called.
  if (from >= n || sought.data.empty()) return -1;
  const void* hit = memmem(bytes.data.data() + from, n - from,
                           sought.data.data(), sought.data.size());
  if (hit == nullptr) return -1;
  // Turns the hit pointer back into a 1-based position: a match at offset 4 returns 5.
  return static_cast<int>(static_cast<const char*>(hit) - bytes.data.data() +
                          1);
}

// count zero bytes; a count of 0 or less gives empty Bytes.
Bytes BlankBytes(int count) { return Bytes(Filled(count, '\0')); }

bool BytesEquals(const Bytes& a, const Bytes& b) { return a.data == b.data; }

}  // namespace tvcheck
