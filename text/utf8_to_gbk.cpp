// UTF-8 to GBK: ASCII copied, stretches checked for well-formed UTF-8 and
// combining marks, and each converted by the shortest path that is safe.
#include "text/utf8_to_gbk.h"

#include <unicode/utf8.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "text/gbk_encode.h"
#include "text/icu_converters.h"

namespace tvcheck::internal {
namespace {

// An ASCII run this long ends a stretch handed to ICU; shorter runs between
// Chinese characters ride along with it.
constexpr std::size_t kMinAsciiRun = 48;
// Stretches longer than this are cut at the next ASCII byte, which keeps the
// UTF-16 scratch buffer small on pages that are mostly Chinese.
constexpr std::size_t kMaxStretch = 16 * 1024;

std::size_t SkipAscii(const char* p, std::size_t i, std::size_t n) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const std::uint64_t high = word & kHighBits;
    if (high != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + static_cast<std::size_t>(std::countr_zero(high) / 8);
      } else {
        break;
      }
    }
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

struct Stretch {
  std::size_t end;
  // Well-formed UTF-8 without combining marks: ICU may convert it straight
  // to GBK, with nothing to compose and no malformed bytes to replace.
  bool plain;
};

// The stretch that starts with the non-ASCII byte at `first` ends at the
// start of the next long ASCII run, at an ASCII byte once the stretch is
// long, or at the end of the input. Cutting before an ASCII byte is safe both
// for UTF-8 decoding (an ASCII byte ends any partial sequence) and for
// composing (a mark after it belongs to it).
Stretch ScanStretch(const char* text, std::size_t first, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  bool plain = true;
  for (std::size_t k = first; k < n;) {
    if (p[k] < 0x80) {
      const std::size_t runEnd = SkipAscii(text, k, n);
      if (runEnd - k >= kMinAsciiRun || k - first >= kMaxStretch) {
        return {k, plain};
      }
      k = runEnd;
      continue;
    }
    if (!plain) {
      ++k;
      continue;
    }
    // Leads 0xE4 to 0xE9 start U+4000 to U+9FFF: ideographs and symbols,
    // never marks. They make up most of a Chinese page.
    if (p[k] >= 0xE4 && p[k] <= 0xE9 && k + 2 < n &&
        (p[k + 1] & 0xC0) == 0x80 && (p[k + 2] & 0xC0) == 0x80) {
      k += 3;
      continue;
    }
    // ICU's walk takes only well-formed sequences; anything else gives a
    // negative code point.
    UChar32 c = 0;
    std::size_t next = k;
    U8_NEXT(p, next, n, c);
    if (c < 0 || IsCombiningMark(c)) {
      plain = false;
      ++k;
    } else {
      k = next;
    }
  }
  return {n, plain};
}

// Plain UTF-8 straight to GBK: ICU's direct path, much faster than going
// through UTF-16 ourselves.
std::size_t ConvertPlainInto(const char* src, std::size_t size,
                             std::string& out, std::size_t written) {
  UConverter* gbk = Converters().Gbk();
  UConverter* utf8 = Converters().Utf8();
  UChar pivot[1024];
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  const char* source = src;
  return ConvertGrowing(
      out, written, [&](char*& target, char* targetLimit, UErrorCode& status) {
        ucnv_convertEx(gbk, utf8, &target, targetLimit, &source, src + size,
                       pivot, &pivotSource, &pivotTarget,
                       pivot + std::size(pivot), false, true, &status);
      });
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  const char* p = utf8.data();
  const std::size_t n = utf8.size();
  // GBK never needs more bytes than UTF-8 for the same characters, and
  // malformed input turns into one "?" for at least one byte.
  std::string out(n, '\0');
  std::size_t written = 0;
  thread_local std::u16string scratch;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t j = SkipAscii(p, i, n);
    if (j == n) {
      if (written + (n - i) > out.size()) out.resize(written + (n - i));
      std::memcpy(out.data() + written, p + i, n - i);
      written += n - i;
      break;
    }
    // The ASCII byte just before a non-ASCII one may be the base of a
    // combining mark, so it goes along with the stretch.
    const std::size_t start = j > i ? j - 1 : i;
    if (written + (start - i) > out.size()) out.resize(written + (start - i));
    std::memcpy(out.data() + written, p + i, start - i);
    written += start - i;
    const Stretch stretch = ScanStretch(p, j, n);
    if (stretch.plain) {
      written = ConvertPlainInto(p + start, stretch.end - start, out, written);
    } else {
      scratch.clear();
      AppendDecoded(Converters().Utf8(), p + start, stretch.end - start,
                    scratch);
      written = EncodeGbkInto(scratch, out, written);
    }
    i = stretch.end;
  }
  out.resize(written);
  if (scratch.capacity() > 4 * kMaxStretch) scratch = std::u16string();
  return out;
}

}  // namespace tvcheck::internal
