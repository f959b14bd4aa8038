#include "regex/regex_object.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "regex/regex_object_internal.h"
#include "text/code_page.h"
#include "text/text.h"

namespace tvcheck {
namespace {

// "#引号": the stand-in for a double quote that patterns may carry.
constexpr std::string_view kQuotePlaceholder = "#\xD2\xFD\xBA\xC5";

// How PCRE2 is set up to read patterns the way JavaScript (ES3/ES5) does:
//   PCRE2_UTF                the pattern and subject are UTF-16; a
//                            surrogate pair is one character.
//   PCRE2_ALT_BSUX           \uhhhh is a code unit, \xhh takes exactly two
//                            digits, and \u, \x, \U without them are the
//                            letters themselves. PCRE2_EXTRA_ALT_BSUX stays
//                            off: \u{...} is not ES5.
//   PCRE2_MATCH_UNSET_BACKREF  a back-reference to a group that has not taken
//                            part matches the empty string.
//   PCRE2_DOLLAR_ENDONLY     $ without multi-line matches only at the very
//                            end, not before a final line feed.
//   PCRE2_ALLOW_EMPTY_CLASS  [] matches nothing and [^] any character.
//   PCRE2_CASELESS           case-insensitive (Unicode simple folding for
//                            letters beyond ASCII, as UTF mode gives).
//   PCRE2_MULTILINE          ^ and $ also at line feeds.
//   PCRE2_ALT_CIRCUMFLEX     multi-line ^ also after a line feed that ends
//                            the subject.
//   newline LF               "." refuses only a line feed (it takes a CR), and
//                            multi-line ^/$ see only line feeds.
// Left off on purpose: PCRE2_UCP (\w \d \s \b stay ASCII as in JavaScript)
// and PCRE2_DOTALL (nothing turns on dot-all).
constexpr std::uint32_t kBaseOptions =
    PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
    PCRE2_DOLLAR_ENDONLY | PCRE2_ALLOW_EMPTY_CLASS;

// Bounds that make a pathological pattern end quietly with no match instead
// of running for ages or exhausting memory.
constexpr std::uint32_t kMatchLimit = 5'000'000;
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr PCRE2_SIZE kHeapLimitKib = 256 * 1024;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 16 * 1024 * 1024;

// One JIT stack per thread, reused by every match on it (matching never
// nests). Absent when it cannot be made; PCRE2 then uses its small default.
pcre2_jit_stack_16* ThreadJitStack() {
  struct Holder {
    pcre2_jit_stack_16* stack =
        pcre2_jit_stack_create_16(kJitStackStart, kJitStackMax, nullptr);
    ~Holder() { pcre2_jit_stack_free_16(stack); }
  };
  thread_local Holder holder;
  return holder.stack;
}

// The UTF-16 form of a GBK subject, and whether it holds no lone surrogate.
struct Utf16Subject {
  std::u16string units;
  bool valid = true;
};

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// GbkToUtf16's answer for every two-byte character that it decodes to one
// code unit on its own (0 for the others), asked once per process. Subjects
// are hundreds of KiB of mostly ASCII markup, and decoding them through
// these answers is several times faster than converting the whole text.
const std::vector<char16_t>& PairTable() {
  static const std::vector<char16_t> table = [] {
    std::vector<char16_t> built(128 * 256, 0);
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
      for (int trail = 0x40; trail <= 0xFF; ++trail) {
        const char pair[2] = {static_cast<char>(lead),
                              static_cast<char>(trail)};
        const std::u16string unit = GbkToUtf16(std::string_view(pair, 2));
        if (unit.size() == 1 && unit[0] != 0xFFFD && !IsSurrogate(unit[0])) {
          built[static_cast<std::size_t>((lead - 0x80) * 256 + trail)] =
              unit[0];
        }
      }
    }
    return built;
  }();
  return table;
}

// The same units as GbkToUtf16(gbk). ASCII bytes and two-byte characters with
// a single-unit answer are decoded directly; wherever else a byte of 0x80 or
// more stands, the stretch up to the next ASCII byte that follows an ASCII
// byte (where any decoder is back at a character start) goes to GbkToUtf16.
Utf16Subject DecodeGbk(std::string_view gbk) {
  const std::vector<char16_t>& table = PairTable();
  const auto* bytes = reinterpret_cast<const unsigned char*>(gbk.data());
  const std::size_t length = gbk.size();
  Utf16Subject result;
  result.units.resize(length);
  char16_t* out = result.units.data();
  std::size_t written = 0;
  std::size_t i = 0;
  while (i < length) {
    const unsigned char byte = bytes[i];
    if (byte < 0x80) {
#if defined(__SSE2__)
      // Runs of ASCII, sixteen bytes at a time. The output always has room
      // for one unit per remaining byte.
      while (i + 16 <= length) {
        const __m128i chunk =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written),
                         _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written + 8),
                         _mm_unpackhi_epi8(chunk, zero));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
        const std::size_t ascii =
            high == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(high));
        i += ascii;
        written += ascii;
        if (ascii < 16) break;
      }
#endif
      while (i < length && bytes[i] < 0x80) out[written++] = bytes[i++];
      continue;
    }
    if (i + 1 < length) {
      const char16_t unit =
          table[static_cast<std::size_t>((byte - 0x80) * 256 + bytes[i + 1])];
      if (unit != 0) {
        out[written++] = unit;
        i += 2;
        continue;
      }
    }
    std::size_t end = i + 1;
    while (end < length && !(bytes[end] < 0x80 && bytes[end - 1] < 0x80)) {
      ++end;
    }
    const std::u16string piece = GbkToUtf16(gbk.substr(i, end - i));
    for (std::size_t k = 0; k < piece.size(); ++k) {
      const char16_t unit = piece[k];
      if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < piece.size() &&
          piece[k + 1] >= 0xDC00 && piece[k + 1] <= 0xDFFF) {
        ++k;
      } else if (IsSurrogate(unit)) {
        result.valid = false;
      }
    }
    // Keep room for one unit per byte still to come, even if a stretch
    // decodes to more units than it has bytes.
    const std::size_t needed = written + piece.size() + (length - end);
    if (needed > result.units.size()) {
      result.units.resize(needed);
      out = result.units.data();
    }
    std::copy(piece.begin(), piece.end(), out + written);
    written += piece.size();
    i = end;
  }
  result.units.resize(written);
  return result;
}

// Case-insensitive UTF-mode PCRE2 lets "s" also match U+017F (long s) and "k"
// the Kelvin sign, which JavaScript does not, and the third case costs PCRE2
// its fast search for the first character. A literal s or k outside classes
// becomes a case-sensitive class of its two ASCII cases; GBK has neither
// exotic character, so matches over GBK subjects cannot change. Patterns with
// syntax that this scan does not follow (inline options, named groups,
// \Q..\E, Unicode properties, POSIX classes, verbs) are left as they are.
std::u16string PatternForEngine(std::u16string_view pattern, bool ignoreCase) {
  std::u16string original(pattern);
  if (!ignoreCase) return original;
  std::u16string out;
  out.reserve(pattern.size() + 16);
  bool inClass = false;
  const std::size_t n = pattern.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = pattern[i];
    const char16_t next = i + 1 < n ? pattern[i + 1] : u'\0';
    if (c == u'\\') {
      if (next == u'Q' || next == u'E' || next == u'k' || next == u'g' ||
          next == u'p' || next == u'P') {
        return original;
      }
      out.push_back(c);
      if (i + 1 < n) out.push_back(pattern[++i]);
      // \cX: the letter belongs to the escape.
      if (next == u'c' && i + 1 < n) out.push_back(pattern[++i]);
      continue;
    }
    if (inClass) {
      if (c == u'[' && (next == u':' || next == u'.' || next == u'=')) {
        return original;
      }
      if (c == u']') inClass = false;
      out.push_back(c);
      continue;
    }
    if (c == u'[') {
      inClass = true;
      out.push_back(c);
      if (next == u'^') out.push_back(pattern[++i]);
      continue;
    }
    if (c == u'(' && next == u'*') return original;
    if (c == u'(' && next == u'?') {
      const char16_t kind = i + 2 < n ? pattern[i + 2] : u'\0';
      const char16_t after = i + 3 < n ? pattern[i + 3] : u'\0';
      const bool plain = kind == u':' || kind == u'=' || kind == u'!' ||
                         (kind == u'<' && (after == u'=' || after == u'!'));
      if (!plain) return original;
    }
    if (c == u's' || c == u'S') {
      out += u"(?-i:[sS])";
    } else if (c == u'k' || c == u'K') {
      out += u"(?-i:[kK])";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A compiled pattern; immutable once built, so engines and their copies may
// share it.
class CompiledPattern {
 public:
  static std::shared_ptr<const CompiledPattern> Compile(
      std::u16string_view pattern, bool ignoreCase, bool multiLine) {
    pcre2_compile_context_16* context =
        pcre2_compile_context_create_16(nullptr);
    if (context == nullptr) return nullptr;
    pcre2_set_newline_16(context, PCRE2_NEWLINE_LF);
    std::uint32_t options = kBaseOptions;
    if (ignoreCase) options |= PCRE2_CASELESS;
    if (multiLine) options |= PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    static constexpr char16_t kEmpty[] = u"";
    const std::u16string written = PatternForEngine(pattern, ignoreCase);
    pcre2_code_16* code = pcre2_compile_16(
        reinterpret_cast<PCRE2_SPTR16>(written.empty() ? kEmpty
                                                       : written.data()),
        written.size(), options, &error, &errorOffset, context);
    pcre2_compile_context_free_16(context);
    if (code == nullptr) return nullptr;
    // The interpreter stays in use where the JIT is unavailable.
    pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE);
    std::uint32_t groups = 0;
    pcre2_pattern_info_16(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    return std::shared_ptr<const CompiledPattern>(
        new CompiledPattern(code, static_cast<int>(groups)));
  }

  ~CompiledPattern() { pcre2_code_free_16(code_); }
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;

  const pcre2_code_16* code() const { return code_; }
  int groups() const { return groups_; }

 private:
  CompiledPattern(pcre2_code_16* code, int groups)
      : code_(code), groups_(groups) {}

  pcre2_code_16* code_;
  int groups_;
};

// The engine made by one Create: its flags, the pattern as written, and the
// compiled form (absent when the pattern was rejected).
struct Engine {
  bool ignoreCase = true;
  bool multiLine = true;
  bool global = true;
  Text pattern;
  std::shared_ptr<const CompiledPattern> compiled;
};

// Every match of one run, over the UTF-16 form of the subject. Offsets are in
// UTF-16 code units; a group that took no part holds PCRE2_UNSET.
class MatchCollection {
 public:
  // Runs the pattern over the subject: with global every non-overlapping
  // match from left to right, else the first. After an empty match the next
  // attempt starts one code unit on (two across a surrogate pair), as
  // JavaScript's lastIndex does. Hitting a match, depth or heap limit ends the
  // run with the matches found so far.
  static MatchCollection Run(const CompiledPattern& compiled,
                             Utf16Subject subject, bool global) {
    MatchCollection result;
    result.subject_ = std::move(subject.units);
    result.groups_ = compiled.groups();
    const std::u16string& text = result.subject_;
    const auto* units = reinterpret_cast<PCRE2_SPTR16>(text.c_str());
    const std::size_t length = text.size();
    const std::size_t slots = result.SlotsPerMatch();

    pcre2_match_data_16* data =
        pcre2_match_data_create_from_pattern_16(compiled.code(), nullptr);
    pcre2_match_context_16* context = pcre2_match_context_create_16(nullptr);
    if (data == nullptr || context == nullptr) {
      pcre2_match_context_free_16(context);
      pcre2_match_data_free_16(data);
      return result;
    }
    pcre2_set_match_limit_16(context, kMatchLimit);
    pcre2_set_depth_limit_16(context, kDepthLimit);
    pcre2_set_heap_limit_16(context, kHeapLimitKib);
    if (pcre2_jit_stack_16* stack = ThreadJitStack()) {
      pcre2_jit_stack_assign_16(context, nullptr, stack);
    }

    // A subject known to be valid UTF-16 is not checked again on every call;
    // an invalid one is left to PCRE2, which refuses it (no match).
    const std::uint32_t options = subject.valid ? PCRE2_NO_UTF_CHECK : 0;
    std::size_t start = 0;
    while (start <= length) {
      const int rc = pcre2_match_16(compiled.code(), units, length, start,
                                    options, data, context);
      // No match, a limit reached or a subject that is not valid UTF-16: no
      // (further) match.
      if (rc <= 0) break;
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(data);
      result.offsets_.insert(result.offsets_.end(), ovector, ovector + slots);
      // Unreported groups past the highest that matched.
      for (std::size_t i = static_cast<std::size_t>(rc) * 2; i < slots; ++i) {
        result.offsets_[result.offsets_.size() - slots + i] = PCRE2_UNSET;
      }
      if (!global) break;
      std::size_t next = ovector[1];
      if (ovector[1] <= ovector[0]) {
        next = ovector[1] + 1;
        if (ovector[1] + 1 < length && IsHighSurrogate(text[ovector[1]]) &&
            IsLowSurrogate(text[ovector[1] + 1])) {
          next = ovector[1] + 2;
        }
      }
      start = next > start ? next : start + 1;
    }

    pcre2_match_context_free_16(context);
    pcre2_match_data_free_16(data);
    return result;
  }

  int Count() const {
    return static_cast<int>(offsets_.size() / SlotsPerMatch());
  }
  int Groups() const { return groups_; }
  const std::u16string& Subject() const { return subject_; }

  // Group 0 is the whole match; 1 <= matchIndex <= Count().
  std::optional<std::pair<std::size_t, std::size_t>> Span(int matchIndex,
                                                          int group) const {
    const std::size_t base =
        static_cast<std::size_t>(matchIndex - 1) * SlotsPerMatch() +
        static_cast<std::size_t>(group) * 2;
    const PCRE2_SIZE begin = offsets_[base];
    const PCRE2_SIZE end = offsets_[base + 1];
    if (begin == PCRE2_UNSET || end == PCRE2_UNSET) return std::nullopt;
    // \K may report an end before the start; such a match is empty.
    return std::make_pair(begin, end > begin ? end - begin : 0);
  }

  std::u16string_view Piece(int matchIndex, int group) const {
    const auto span = Span(matchIndex, group);
    if (!span) return {};
    return std::u16string_view(subject_).substr(span->first, span->second);
  }

 private:
  static bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
  }
  static bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
  }
  std::size_t SlotsPerMatch() const {
    return (static_cast<std::size_t>(groups_) + 1) * 2;
  }

  std::u16string subject_;
  int groups_ = 0;
  std::vector<PCRE2_SIZE> offsets_;
};

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// JavaScript's replacement syntax: $$, $&, $`, $', $n and $nn (two digits
// only when that group exists, else one digit and a literal one); a $ that
// starts none of these stays as it is.
void AppendReplacement(const MatchCollection& matches, int matchIndex,
                       std::u16string_view replacement, std::u16string& out) {
  const std::u16string_view subject = matches.Subject();
  const auto whole = matches.Span(matchIndex, 0);
  const std::size_t begin = whole ? whole->first : 0;
  const std::size_t end = whole ? whole->first + whole->second : 0;
  const int groups = matches.Groups();
  std::size_t i = 0;
  while (i < replacement.size()) {
    const char16_t unit = replacement[i];
    if (unit != u'$' || i + 1 == replacement.size()) {
      out.push_back(unit);
      ++i;
      continue;
    }
    const char16_t next = replacement[i + 1];
    if (next == u'$') {
      out.push_back(u'$');
      i += 2;
    } else if (next == u'&') {
      out.append(subject.substr(begin, end - begin));
      i += 2;
    } else if (next == u'`') {
      out.append(subject.substr(0, begin));
      i += 2;
    } else if (next == u'\'') {
      out.append(subject.substr(end));
      i += 2;
    } else if (IsDigit(next)) {
      int group = next - u'0';
      std::size_t digits = 1;
      if (i + 2 < replacement.size() && IsDigit(replacement[i + 2])) {
        const int twoDigit = group * 10 + (replacement[i + 2] - u'0');
        if (twoDigit >= 1 && twoDigit <= groups) {
          group = twoDigit;
          digits = 2;
        }
      }
      if (group == 0 || group > groups) {
        out.push_back(u'$');
        ++i;
      } else {
        out.append(matches.Piece(matchIndex, group));
        i += 1 + digits;
      }
    } else {
      out.push_back(u'$');
      ++i;
    }
  }
}

}  // namespace

struct RegexObject::State {
  std::shared_ptr<const Engine> engine;
  std::shared_ptr<const MatchCollection> matches;
  Text subject;

  bool HasMatch(int matchIndex) const {
    return matches != nullptr && matchIndex >= 1 &&
           matchIndex <= matches->Count();
  }

  // The byte position of text in the subject, sought from the match's UTF-16
  // offset taken as a 1-based byte position. Case is ignored only when the
  // engine itself respects it, and an absent engine counts as ignoring it.
  int Position(int firstIndex, const Text& text) const {
    const bool ignoreCase = engine != nullptr && !engine->ignoreCase;
    return FindText(subject, text, firstIndex, ignoreCase) - 1;
  }
};

RegexObject::RegexObject() : state_(std::make_unique<State>()) {}

RegexObject::~RegexObject() = default;

RegexObject::RegexObject(const RegexObject& other)
    : state_(std::make_unique<State>(*other.state_)) {}

RegexObject& RegexObject::operator=(const RegexObject& other) {
  if (this != &other) *state_ = *other.state_;
  return *this;
}

bool RegexObject::Create(std::string_view pattern, std::string_view subject,
                         bool caseSensitive, bool multiLine, bool global,
                         bool quotePlaceholder) {
  auto engine = std::make_shared<Engine>();
  engine->ignoreCase = !caseSensitive;
  engine->multiLine = multiLine;
  // Asking for single-line (dot-all) mode is deliberately not honoured: "."
  // never takes a line feed.
  engine->global = global;

  // A new engine replaces the old one and its matches; only a compiled form of
  // the very same pattern and flags is kept, since it would come out the same.
  std::shared_ptr<const Engine> previous = std::move(state_->engine);
  state_->engine.reset();
  state_->matches.reset();

  engine->pattern = quotePlaceholder
                        ? ReplaceText(pattern, kQuotePlaceholder, "\"",
                                      std::nullopt, std::nullopt, true)
                        : Text(pattern);
  if (previous != nullptr && previous->compiled != nullptr &&
      previous->pattern == engine->pattern &&
      previous->ignoreCase == engine->ignoreCase &&
      previous->multiLine == engine->multiLine) {
    engine->compiled = previous->compiled;
  } else {
    engine->compiled = CompiledPattern::Compile(
        GbkToUtf16(engine->pattern), engine->ignoreCase, engine->multiLine);
  }
  previous.reset();
  state_->engine = engine;

  if (engine->compiled != nullptr) {
    state_->matches = std::make_shared<const MatchCollection>(
        MatchCollection::Run(*engine->compiled, DecodeGbk(subject), global));
  }
  state_->subject = Text(subject);
  return state_->matches != nullptr;
}

Text RegexObject::GetPattern() const {
  return state_->engine != nullptr ? state_->engine->pattern : Text();
}

Text RegexObject::ReplaceMatches(std::string_view replacement) const {
  const Engine* engine = state_->engine.get();
  if (engine == nullptr || engine->compiled == nullptr) return Text();
  const MatchCollection matches = MatchCollection::Run(
      *engine->compiled, DecodeGbk(state_->subject), engine->global);
  const std::u16string replacement16 = GbkToUtf16(replacement);
  const std::u16string_view subject = matches.Subject();
  std::u16string out;
  out.reserve(subject.size());
  std::size_t copied = 0;
  for (int i = 1; i <= matches.Count(); ++i) {
    const auto span = matches.Span(i, 0);
    if (!span || span->first < copied) continue;
    out.append(subject.substr(copied, span->first - copied));
    AppendReplacement(matches, i, replacement16, out);
    copied = span->first + span->second;
  }
  out.append(subject.substr(copied));
  return Utf16ToGbk(out);
}

int RegexObject::MatchCount() const {
  return state_->matches != nullptr ? state_->matches->Count() : 0;
}

Text RegexObject::MatchText(int matchIndex, int* position) const {
  Text text;
  int first = 0;
  if (state_->HasMatch(matchIndex)) {
    text = Utf16ToGbk(state_->matches->Piece(matchIndex, 0));
    first = static_cast<int>(state_->matches->Span(matchIndex, 0)->first);
  }
  if (position != nullptr) *position = state_->Position(first, text);
  return text;
}

Text RegexObject::SubmatchText(int matchIndex, int submatchIndex,
                               int* position) const {
  Text text;
  int first = 0;
  if (state_->HasMatch(matchIndex)) {
    const MatchCollection& matches = *state_->matches;
    if (submatchIndex >= 1 && submatchIndex <= matches.Groups()) {
      text = Utf16ToGbk(matches.Piece(matchIndex, submatchIndex));
    }
    first = static_cast<int>(matches.Span(matchIndex, 0)->first);
  }
  if (position != nullptr) *position = state_->Position(first, text);
  return text;
}

int RegexObject::SubmatchCount() const {
  return state_->HasMatch(1) ? state_->matches->Groups() : 0;
}

std::u16string RegexObjectInternals::SubjectToUtf16(std::string_view gbk) {
  return DecodeGbk(gbk).units;
}

int RegexObjectInternals::FirstIndex(const RegexObject& regex, int matchIndex) {
  if (!regex.state_->HasMatch(matchIndex)) return -1;
  return static_cast<int>(regex.state_->matches->Span(matchIndex, 0)->first);
}

}  // namespace tvcheck
