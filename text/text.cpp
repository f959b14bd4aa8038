#include "text/text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/cpu_features.h"
#include "text/fatal_error.h"
#include "text/fatal_error_internal.h"
#include "text/text_internal.h"

namespace tvcheck {
namespace internal {

int searchVectorWidthCap = 32;

}  // namespace internal
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

using Byte = unsigned char;

// Folds "A" to "Z" onto "a" to "z" and nothing else.
constexpr std::array<Byte, 256> kFold = [] {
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

bool HasLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

bool EqualFolded(const Byte* a, const Byte* folded, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (kFold[a[i]] != folded[i]) return false;
  }
  return true;
}

// Whether `pos` starts a character of the walk that passes through `known`
// (a character start at or before `pos`). Only the run of lead-range bytes
// right before `pos` decides: the byte before that run, being below 0x80,
// always ends a character, so the run starts a character and its bytes pair
// up. The run is scanned back no further than `known`, and `known` moves on
// to a character start at or after `pos`, so candidates visited in
// increasing order cost linear time in total.
bool AtCharStart(const Byte* d, std::size_t& known, std::size_t pos) {
  std::size_t q = pos;
  while (q > known && IsLead(d[q - 1])) --q;
  const bool start = (pos - q) % 2 == 0;
  known = start ? pos : pos + 1;
  return start;
}

// The plain walk: compares at every character start from `from` on. Used
// for short texts, where the faster searches do not pay.
std::size_t WalkFind(const Byte* d, std::size_t n, const Byte* sought,
                     std::size_t s, std::size_t from, bool fold) {
  for (std::size_t p = from; p + s <= n; p += CharLength(d[p])) {
    if (fold ? EqualFolded(d + p, sought, s)
             : std::memcmp(d + p, sought, s) == 0) {
      return p;
    }
  }
  return kNotFound;
}

// Exact search: glibc's memmem finds the candidates.
std::size_t ExactFind(const Byte* d, std::size_t n, const Byte* sought,
                      std::size_t s, std::size_t from) {
  std::size_t known = from;
  std::size_t cur = from;
  while (cur + s <= n) {
    const void* hit = memmem(d + cur, n - cur, sought, s);
    if (hit == nullptr) return kNotFound;
    const std::size_t p =
        static_cast<std::size_t>(static_cast<const Byte*>(hit) - d);
    if (AtCharStart(d, known, p)) return p;
    cur = p + 1;
  }
  return kNotFound;
}

// One folded letter: both of its cases are candidates. Each case keeps
// its own next hit so that no stretch is scanned twice.
std::size_t FoldedFindByte(const Byte* d, std::size_t n, Byte lower,
                           std::size_t from) {
  const Byte upper = static_cast<Byte>(lower - 0x20);
  auto next = [&](Byte b, std::size_t at) -> std::size_t {
    if (at >= n) return kNotFound;
    const void* hit = std::memchr(d + at, b, n - at);
    return hit == nullptr
               ? kNotFound
               : static_cast<std::size_t>(static_cast<const Byte*>(hit) - d);
  };
  std::size_t known = from;
  std::size_t nextLower = next(lower, from);
  std::size_t nextUpper = next(upper, from);
  while (nextLower != kNotFound || nextUpper != kNotFound) {
    const std::size_t p = std::min(nextLower, nextUpper);
    if (AtCharStart(d, known, p)) return p;
    if (p == nextLower) nextLower = next(lower, p + 1);
    if (p == nextUpper) nextUpper = next(upper, p + 1);
  }
  return kNotFound;
}

inline bool IsLowerLetter(Byte b) { return b >= 'a' && b <= 'z'; }

// The folded search below looks for the first, the middle and the last byte
// of the sought text (already folded) at their distances, many positions at a
// time, and compares the rest only where all three agree. (With only the
// first and the last, page markers that share a long prefix with the sought
// text and end in the same byte at the same distance make many candidates.) A
// byte folds to a lower-case letter exactly when the byte with 0x20 set is
// that letter; any other folded byte is matched only by itself.
std::size_t FoldedFindScalar(const Byte* d, std::size_t n, const Byte* sought,
                             std::size_t s, std::size_t from,
                             std::size_t& known) {
  const std::size_t m1 = s - 1;
  const std::size_t mid = m1 / 2;
  for (std::size_t q = from; q + s <= n; ++q) {
    if (kFold[d[q]] == sought[0] && kFold[d[q + m1]] == sought[m1] &&
        kFold[d[q + mid]] == sought[mid] &&
        EqualFolded(d + q + 1, sought + 1, m1 - 1) &&
        AtCharStart(d, known, q)) {
      return q;
    }
  }
  return kNotFound;
}

// Checks the candidates of one block, lowest position first.
inline std::size_t CheckCandidates(const Byte* d, const Byte* sought,
                                   std::size_t s, std::size_t blockStart,
                                   std::uint32_t mask, std::size_t& known) {
  while (mask != 0) {
    const std::size_t q =
        blockStart + static_cast<std::size_t>(__builtin_ctz(mask));
    if (EqualFolded(d + q + 1, sought + 1, s - 2) && AtCharStart(d, known, q)) {
      return q;
    }
    mask &= mask - 1;
  }
  return kNotFound;
}

#if defined(__x86_64__)

std::size_t FoldedFindSse2(const Byte* d, std::size_t n, const Byte* sought,
                           std::size_t s, std::size_t from,
                           std::size_t& known) {
  const std::size_t m1 = s - 1;
  const std::size_t mid = m1 / 2;
  auto orMask = [](Byte b) {
    return _mm_set1_epi8(IsLowerLetter(b) ? 0x20 : 0);
  };
  auto splat = [](Byte b) { return _mm_set1_epi8(static_cast<char>(b)); };
  const __m128i firstOr = orMask(sought[0]);
  const __m128i midOr = orMask(sought[mid]);
  const __m128i lastOr = orMask(sought[m1]);
  const __m128i first = splat(sought[0]);
  const __m128i middle = splat(sought[mid]);
  const __m128i last = splat(sought[m1]);
  auto at = [d](std::size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
  };
  std::size_t p = from;
  for (; p + m1 + 16 <= n; p += 16) {
    const __m128i all = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(at(p), firstOr), first),
                      _mm_cmpeq_epi8(_mm_or_si128(at(p + m1), lastOr), last)),
        _mm_cmpeq_epi8(_mm_or_si128(at(p + mid), midOr), middle));
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(all));
    if (mask != 0) {
      const std::size_t q = CheckCandidates(d, sought, s, p, mask, known);
      if (q != kNotFound) return q;
    }
  }
  return FoldedFindScalar(d, n, sought, s, p, known);
}

__attribute__((target("avx2"))) std::size_t FoldedFindAvx2(
    const Byte* d, std::size_t n, const Byte* sought, std::size_t s,
    std::size_t from, std::size_t& known) {
  const std::size_t m1 = s - 1;
  const std::size_t mid = m1 / 2;
  const __m256i firstOr = _mm256_set1_epi8(IsLowerLetter(sought[0]) ? 0x20 : 0);
  const __m256i midOr = _mm256_set1_epi8(IsLowerLetter(sought[mid]) ? 0x20 : 0);
  const __m256i lastOr = _mm256_set1_epi8(IsLowerLetter(sought[m1]) ? 0x20 : 0);
  const __m256i first = _mm256_set1_epi8(static_cast<char>(sought[0]));
  const __m256i middle = _mm256_set1_epi8(static_cast<char>(sought[mid]));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(sought[m1]));
  std::size_t p = from;
  for (; p + m1 + 32 <= n; p += 32) {
    const __m256i a =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p));
    const __m256i b =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p + m1));
    const __m256i c =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p + mid));
    const __m256i all = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, firstOr), first),
                         _mm256_cmpeq_epi8(_mm256_or_si256(b, lastOr), last)),
        _mm256_cmpeq_epi8(_mm256_or_si256(c, midOr), middle));
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(all));
    if (mask != 0) {
      const std::size_t q = CheckCandidates(d, sought, s, p, mask, known);
      if (q != kNotFound) return q;
    }
  }
  return FoldedFindSse2(d, n, sought, s, p, known);
}

#endif

// The sought text is folded and at least 2 bytes long.
std::size_t FoldedFind(const Byte* d, std::size_t n, const Byte* sought,
                       std::size_t s, std::size_t from) {
  std::size_t known = from;
#if defined(__x86_64__)
  if (internal::HasAvx2() && internal::searchVectorWidthCap >= 32) {
    return FoldedFindAvx2(d, n, sought, s, from, known);
  }
  if (internal::searchVectorWidthCap >= 16) {
    return FoldedFindSse2(d, n, sought, s, from, known);
  }
#endif
  return FoldedFindScalar(d, n, sought, s, from, known);
}

// The first occurrence of `sought` at a character start of the walk that
// begins at byte offset `from` of d[0, n), or kNotFound.
std::size_t FindFrom(std::string_view text, std::size_t n,
                     std::string_view sought, std::size_t from, bool fold) {
  const std::size_t s = sought.size();
  if (s == 0 || from >= n || n - from < s) return kNotFound;
  const Byte* d = Data(text);
  if (!fold || !HasLetter(sought)) {
    // Without letters in the sought text folding changes no comparison.
    if (n - from < 64) return WalkFind(d, n, Data(sought), s, from, false);
    return ExactFind(d, n, Data(sought), s, from);
  }
  std::string folded(sought);
  for (char& c : folded) c = static_cast<char>(kFold[static_cast<Byte>(c)]);
  if (n - from < 64) return WalkFind(d, n, Data(folded), s, from, true);
  if (s == 1) return FoldedFindByte(d, n, Data(folded)[0], from);
  return FoldedFind(d, n, Data(folded), s, from);
}

// Builds a result of a size that the caller chose; a request that cannot be
// met ends the program.
std::string Filled(int count, char byte) {
  if (count <= 0) return {};
  try {
    const internal::AllocationFailureThrows reportedHere;
    return std::string(static_cast<std::size_t>(count), byte);
  } catch (const std::bad_alloc&) {
    FatalOutOfMemory(static_cast<std::size_t>(count));
  }
}

bool IsSpaceAt(std::string_view text, std::size_t i) {
  const Byte* d = Data(text);
  if (d[i] == 0x20) return true;
  return d[i] == 0xA1 && i + 1 < text.size() && d[i + 1] == 0xA1;
}

}  // namespace

const Text& TextArray::Item(int index) const {
  if (index < 1) FatalIndexTooSmall();
  if (index > Size()) FatalIndexTooLarge();
  return items_[static_cast<std::size_t>(index - 1)];
}

int TextLength(std::string_view text) { return static_cast<int>(text.size()); }

Text TextLeft(std::string_view text, int count) {
  if (count <= 0) return {};
  return Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text TextRight(std::string_view text, int count) {
  if (count <= 0) return {};
  const std::size_t n = std::min(static_cast<std::size_t>(count), text.size());
  return Text(text.substr(text.size() - n));
}

Text TextMid(std::string_view text, int start, int count) {
  if (start < 1 || count <= 0 ||
      static_cast<std::size_t>(start) > text.size()) {
    return {};
  }
  return Text(text.substr(static_cast<std::size_t>(start - 1),
                          static_cast<std::size_t>(count)));
}

int FindText(std::string_view text, std::string_view sought,
             std::optional<int> start, bool ignoreCase) {
  std::size_t from = 0;
  if (start.has_value() && *start > 1) {
    from = static_cast<std::size_t>(*start - 1);
  }
  const bool windowHasByte = from < text.size();
  if (sought.empty()) return windowHasByte ? 1 : -1;
  if (!windowHasByte) return -1;
  const std::size_t p = FindFrom(text, text.size(), sought, from, ignoreCase);
  return p == kNotFound ? -1 : static_cast<int>(p + 1);
}

int FindTextReverse(std::string_view text, std::string_view sought,
                    std::optional<int> start, bool ignoreCase) {
  std::size_t n = text.size();
  if (start.has_value()) {
    if (*start <= 1) return -1;
    n = std::min(n, static_cast<std::size_t>(*start - 1));
  }
  if (sought.empty()) return n > 0 ? 1 : -1;
  const Byte* d = Data(text);
  std::size_t lastFound = kNotFound;
  std::size_t from = 0;
  while (from < n) {
    const std::size_t p = FindFrom(text, n, sought, from, ignoreCase);
    if (p == kNotFound) break;
    lastFound = p;
    from = p + CharLength(d[p]);
  }
  return lastFound == kNotFound ? -1 : static_cast<int>(lastFound + 1);
}

Text ReplaceText(std::string_view text, std::string_view sought,
                 std::string_view replacement, std::optional<int> start,
                 std::optional<int> count, bool caseSensitive) {
  std::size_t from = 0;
  if (start.has_value() && *start > 1) {
    from = static_cast<std::size_t>(*start - 1);
  }
  const bool unlimited = !count.has_value() || *count < 0;
  if (text.empty() || sought.empty() || from >= text.size() ||
      (!unlimited && *count == 0)) {
    return Text(text);
  }
  const Byte* d = Data(text);
  const std::size_t n = text.size();
  Text out(text.substr(0, from));
  std::size_t cur = from;
  int replaced = 0;
  for (;;) {
    const std::size_t p = FindFrom(text, n, sought, cur, !caseSensitive);
    if (p == kNotFound) break;
    out.append(text.substr(cur, p - cur));
    out.append(replacement);
    cur = p + sought.size();
    ++replaced;
    if (!unlimited && replaced == *count) {
      out.append(text.substr(cur));
      return out;
    }
  }
  // A one-byte sought text is compared even at a dangling lead byte; when the
  // walk reaches one there and it does not match, it is dropped.
  std::size_t end = n;
  if (sought.size() == 1 && cur < n && IsLead(d[n - 1])) {
    std::size_t known = cur;
    if (AtCharStart(d, known, n - 1)) end = n - 1;
  }
  out.append(text.substr(cur, end - cur));
  return out;
}

TextArray SplitText(std::string_view text, std::string_view delimiter,
                    std::optional<int> limit) {
  TextArray items;
  const bool unlimited = !limit.has_value();
  const int maxItems = unlimited ? 0 : std::max(*limit, 0);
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
    if (!unlimited && ++produced == maxItems) return items;
  }
  if (itemStart < text.size()) items.Append(Text(text.substr(itemStart)));
  return items;
}

Text TrimBoth(std::string_view text) {
  const Byte* d = Data(text);
  const std::size_t n = text.size();
  std::size_t first = 0;
  while (first < n && IsSpaceAt(text, first)) first += d[first] == 0x20 ? 1 : 2;
  std::size_t end = n;
  std::size_t runStart = kNotFound;
  for (std::size_t i = first; i < n; i += CharLength(d[i])) {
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
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      half.push_back(static_cast<char>(trail - 0x80));
    } else if (lead == 0xA1 && trail == 0xA1) {
      half.push_back(' ');
    } else if (lead == 0xA1 && trail == 0xAB) {
      half.push_back('~');
    } else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF)) {
      half.push_back('*');
    } else {
      half.push_back(static_cast<char>(lead));
      half.push_back(static_cast<char>(trail));
    }
    i += 2;
  }
  std::size_t i = 0;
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
  for (; i < half.size() && half[i] >= '0' && half[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(half[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

Text ToHexText(int value) {
  char buffer[16];
  const int written = std::snprintf(buffer, sizeof buffer, "%X",
                                    static_cast<unsigned int>(value));
  return Text(buffer, static_cast<std::size_t>(written));
}

Text CharFromCode(int code) {
  const char byte = static_cast<char>(static_cast<Byte>(code));
  if (byte == 0) return {};
  return Text(1, byte);
}

Text BlankText(int count) { return Filled(count, ' '); }

bool TextEquals(std::string_view a, std::string_view b) { return a == b; }

Bytes TextToBytes(std::string_view text) { return Bytes(std::string(text)); }

Text BytesToText(const Bytes& bytes) {
  const std::size_t zero = bytes.data.find('\0');
  return bytes.data.substr(0, zero);
}

int BytesLength(const Bytes& bytes) {
  return static_cast<int>(bytes.data.size());
}

Bytes BytesLeft(const Bytes& bytes, int count) {
  if (count <= 0) return {};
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
  if (start.has_value() && *start > 1) {
    from = static_cast<std::size_t>(*start - 1);
  }
  const std::size_t n = bytes.data.size();
  if (from >= n || sought.data.empty()) return -1;
  const void* hit = memmem(bytes.data.data() + from, n - from,
                           sought.data.data(), sought.data.size());
  if (hit == nullptr) return -1;
  return static_cast<int>(static_cast<const char*>(hit) - bytes.data.data() +
                          1);
}

Bytes BlankBytes(int count) { return Bytes(Filled(count, '\0')); }

bool BytesEquals(const Bytes& a, const Bytes& b) { return a.data == b.data; }

}  // namespace tvcheck
