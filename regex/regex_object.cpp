#include "regex/regex_object.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "regex/regex_object_internal.h"
#include "text/code_page.h"
#include "text/cpu_features.h"
#include "text/text.h"
#include "text/text_between.h"

namespace tvcheck {
namespace {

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

// Bounds that make a pathological pattern end quietly with no (further) match
// instead of running for ages or exhausting memory. The match-limit bounds are
// settings (regex_object_internal.h).
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr PCRE2_SIZE kHeapLimitKib = 256 * 1024;
// Tries of single places found by the leading-literal search, per run (plus
// one per 32 units of subject).
constexpr std::size_t kMaxAnchoredTries = 256;
// How the matcher paces its tries (see Matcher::Match): the match limit per
// start place it begins with and the factor by which a try that runs out
// raises it; how many places a search's first stretch covers, and the most
// units a stretch below the per-call limit may be charged, which shortens
// the stretches of larger limits.
constexpr std::uint64_t kFirstTryLimit = 64;
constexpr std::uint64_t kTryLimitGrowth = 8;
constexpr std::uint64_t kFirstStretch = 64;
constexpr std::uint64_t kStretchUnits = std::uint64_t{1} << 22;

constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 16 * 1024 * 1024;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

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

// The literal text every match begins with: the pattern's leading run of
// plain ASCII characters (no metacharacter, none quantified). With case
// ignored its letters are kept in lower case and match either ASCII case;
// "s" and "k" count only where PatternForEngine pinned them to their ASCII
// cases, since PCRE2's own folding also lets them match U+017F and U+212A.
// Empty (nothing to skip to) when the pattern has an alternative anywhere,
// or \G, whose meaning depends on where matching starts.
struct LeadingLiteral {
  std::u16string units;
  bool foldCase = false;
};

bool IsLowerAscii(char16_t unit) { return unit >= u'a' && unit <= u'z'; }

LeadingLiteral FindLeadingLiteral(std::u16string_view pattern, bool ignoreCase,
                                  bool sAndKPinned) {
  LeadingLiteral literal;
  literal.foldCase = ignoreCase;
  if (pattern.find(u'|') != std::u16string_view::npos ||
      pattern.find(u"\\G") != std::u16string_view::npos) {
    return literal;
  }
  constexpr std::u16string_view kSpecial = u"\\^$.|?*+()[]{}";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    if (c < 0x20 || c > 0x7E || kSpecial.find(c) != std::u16string_view::npos) {
      break;
    }
    // A quantified character may be absent or repeated.
    if (i + 1 < pattern.size() &&
        std::u16string_view(u"?*+{").find(pattern[i + 1]) !=
            std::u16string_view::npos) {
      break;
    }
    if (ignoreCase) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
      if ((c == u's' || c == u'k') && !sAndKPinned) break;
    }
    literal.units.push_back(c);
  }
  return literal;
}

bool UnitMatches(char16_t unit, char16_t literal, bool fold) {
  if (fold && IsLowerAscii(literal)) unit = static_cast<char16_t>(unit | 0x20);
  return unit == literal;
}

bool LiteralAt(const char16_t* text, const LeadingLiteral& literal) {
  for (std::size_t k = 0; k < literal.units.size(); ++k) {
    if (!UnitMatches(text[k], literal.units[k], literal.foldCase)) return false;
  }
  return true;
}

std::size_t FindLiteralScalar(const char16_t* text, std::size_t length,
                              const LeadingLiteral& literal, std::size_t from) {
  const std::size_t m = literal.units.size();
  for (std::size_t p = from; p + m <= length; ++p) {
    if (LiteralAt(text + p, literal)) return p;
  }
  return std::u16string::npos;
}

#if defined(__x86_64__)

// The literal's first and last units, and the bits that fold their case,
// each spread over a vector.
struct LiteralEnds {
  __m256i first;
  __m256i last;
  __m256i firstFold;
  __m256i lastFold;
};

// The places among the sixteen from `at` on whose first and last units fit
// the literal (m units long), two mask bits per unit.
__attribute__((target("avx2"))) inline __m256i LiteralCandidates(
    const char16_t* at, std::size_t m, const LiteralEnds& ends) {
  const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i tail =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + m - 1));
  return _mm256_and_si256(
      _mm256_cmpeq_epi16(_mm256_or_si256(head, ends.firstFold), ends.first),
      _mm256_cmpeq_epi16(_mm256_or_si256(tail, ends.lastFold), ends.last));
}

// Compares the literal's first and last units at thirty-two places at once
// and checks the candidates in full.
__attribute__((target("avx2"))) std::size_t FindLiteralAvx2(
    const char16_t* text, std::size_t length, const LeadingLiteral& literal,
    std::size_t from) {
  const std::size_t m = literal.units.size();
  const char16_t first = literal.units.front();
  const char16_t last = literal.units.back();
  const LiteralEnds ends = {
      _mm256_set1_epi16(static_cast<short>(first)),
      _mm256_set1_epi16(static_cast<short>(last)),
      _mm256_set1_epi16(literal.foldCase && IsLowerAscii(first) ? 0x20 : 0),
      _mm256_set1_epi16(literal.foldCase && IsLowerAscii(last) ? 0x20 : 0)};
  std::size_t p = from;
  // Thirty-two places per round and one test for them all: in markup the
  // literal's first and last units rarely stand at the right distance.
  for (; p + m - 1 + 32 <= length; p += 32) {
    const __m256i low = LiteralCandidates(text + p, m, ends);
    const __m256i high = LiteralCandidates(text + p + 16, m, ends);
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any) != 0) continue;
    std::uint64_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                         static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                             _mm256_movemask_epi8(high)))
                             << 32;
    while (mask != 0) {
      const std::size_t q =
          p + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
      if (LiteralAt(text + q, literal)) return q;
      mask &= mask - 1;
      mask &= mask - 1;
    }
  }
  return FindLiteralScalar(text, length, literal, p);
}

#endif

// The first position at or after `from` where the literal stands, or npos.
std::size_t FindLiteral(const char16_t* text, std::size_t length,
                        const LeadingLiteral& literal, std::size_t from) {
#if defined(__x86_64__)
  if (internal::HasAvx2()) return FindLiteralAvx2(text, length, literal, from);
#endif
  return FindLiteralScalar(text, length, literal, from);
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
    static constexpr char16_t kEmpty[] = u"";
    const std::u16string written = PatternForEngine(pattern, ignoreCase);
    // The search may go through the subject a stretch at a time (see
    // Matcher::Match), except where the pattern can tell: \G asserts the
    // place where matching started, and verbs such as (*COMMIT) or (*SKIP)
    // steer the search from place to place.
    const bool inStretches = written.find(u"\\G") == std::u16string::npos &&
                             written.find(u"(*") == std::u16string::npos;
    if (inStretches) options |= PCRE2_USE_OFFSET_LIMIT;
    auto compile = [&](std::uint32_t extra) {
      int error = 0;
      PCRE2_SIZE errorOffset = 0;
      pcre2_code_16* code = pcre2_compile_16(
          reinterpret_cast<PCRE2_SPTR16>(written.empty() ? kEmpty
                                                         : written.data()),
          written.size(), options | extra, &error, &errorOffset, context);
      // The interpreter stays in use where the JIT is unavailable.
      if (code != nullptr) pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE);
      return code;
    };
    pcre2_code_16* code = compile(0);
    if (code == nullptr) {
      pcre2_compile_context_free_16(context);
      return nullptr;
    }
    std::uint32_t groups = 0;
    pcre2_pattern_info_16(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    auto compiled = std::shared_ptr<CompiledPattern>(
        new CompiledPattern(code, static_cast<int>(groups)));
    compiled->searchesInStretches_ = inStretches;
    compiled->literal_ = FindLeadingLiteral(
        pattern, ignoreCase, /*sAndKPinned=*/!ignoreCase || written != pattern);
    // With a leading literal, the places worth trying are found by a vector
    // search and tried one at a time by an anchored copy of the pattern;
    // left to itself the engine would stop at every "s" of a page. The JIT
    // takes anchoring only at compile time.
    if (!compiled->literal_.units.empty()) {
      compiled->anchored_ = compile(PCRE2_ANCHORED);
    }
    pcre2_compile_context_free_16(context);
    return compiled;
  }

  ~CompiledPattern() {
    pcre2_code_free_16(anchored_);
    pcre2_code_free_16(code_);
  }
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;

  const pcre2_code_16* code() const { return code_; }
  int groups() const { return groups_; }
  const LeadingLiteral& literal() const { return literal_; }
  // The pattern anchored at the start offset; absent without a literal.
  const pcre2_code_16* anchored() const { return anchored_; }
  // Whether code() may search a stretch of start places at a time.
  bool searchesInStretches() const { return searchesInStretches_; }

 private:
  CompiledPattern(pcre2_code_16* code, int groups)
      : code_(code), groups_(groups) {}

  pcre2_code_16* code_;
  int groups_;
  LeadingLiteral literal_;
  pcre2_code_16* anchored_ = nullptr;
  bool searchesInStretches_ = false;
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

// Finds match after match of one compiled pattern over one subject, the
// calls together within the run's budget of match-limit units.
class Matcher {
 public:
  Matcher(const CompiledPattern& compiled, std::u16string_view subject)
      : compiled_(compiled),
        subject_(subject),
        limits_(internal::RegexSettings()),
        budgetLeft_(limits_.runBudget),
        tryEachPlace_(compiled.anchored() != nullptr),
        placesLeft_(kMaxAnchoredTries + subject.size() / 32),
        data_(
            pcre2_match_data_create_from_pattern_16(compiled.code(), nullptr)),
        context_(pcre2_match_context_create_16(nullptr)) {
    if (context_ == nullptr) return;
    pcre2_set_depth_limit_16(context_, kDepthLimit);
    pcre2_set_heap_limit_16(context_, kHeapLimitKib);
    if (pcre2_jit_stack_16* stack = ThreadJitStack()) {
      pcre2_jit_stack_assign_16(context_, nullptr, stack);
    }
  }
  ~Matcher() {
    pcre2_match_context_free_16(context_);
    pcre2_match_data_free_16(data_);
  }
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  bool Ready() const { return data_ != nullptr && context_ != nullptr; }

  // The first match at or after `from`, as pcre2_match gives it (its
  // offsets in Ovector()). No match begins before the pattern's leading
  // literal, so with one the engine starts where the literal is next found
  // (earlier text stays visible to lookbehind). While the literal's places
  // are few, each is tried anchored, with a small step limit; a place that
  // needs more steps, or places found too often, go back to the engine's own
  // search from there on, which finds the same matches.
  int FirstMatchFrom(std::size_t from) {
    const LeadingLiteral& literal = compiled_.literal();
    if (literal.units.empty()) {
      return Match(compiled_.code(), from, limits_.matchLimit);
    }
    std::size_t place =
        FindLiteral(subject_.data(), subject_.size(), literal, from);
    while (place != std::u16string::npos) {
      if (tryEachPlace_ && placesLeft_ > 0) {
        --placesLeft_;
        const int rc =
            Match(compiled_.anchored(), place, limits_.anchoredMatchLimit);
        if (rc > 0) return rc;
        if (rc == PCRE2_ERROR_NOMATCH) {
          place =
              FindLiteral(subject_.data(), subject_.size(), literal, place + 1);
          continue;
        }
      }
      tryEachPlace_ = false;
      return Match(compiled_.code(), place, limits_.matchLimit);
    }
    return PCRE2_ERROR_NOMATCH;
  }

  const PCRE2_SIZE* Ovector() const {
    return pcre2_get_ovector_pointer_16(data_);
  }

 private:
  // How a sequence of tries is paced: the match limit per place to try
  // with next, and how many places a try of the engine's own search covers.
  struct Pace {
    std::uint64_t limit = kFirstTryLimit;
    std::uint64_t places = kFirstStretch;
  };

  // One pcre2_match from `from` on, within callLimit for each start place
  // and within what is left of the budget; a spent budget gives
  // PCRE2_ERROR_MATCHLIMIT, as a place's own limit does.
  //
  // PCRE2 counts its match limit afresh at each start place and does not
  // tell what a call spent. So the engine's own search goes through its start
  // places a stretch at a time (an offset limit), and every try is charged
  // its limit for each place it may have tried, which bounds the work done.
  // To keep the charge near the work, a try starts with a limit near what
  // the last ones needed; one that runs out is made again with a larger
  // limit over fewer places, up to callLimit for a single place. Stretches
  // with nothing in them grow longer, and each finished try lets the next
  // start a step lower. A place that runs through under a smaller limit runs
  // exactly as under callLimit, so within the budget nothing changes.
  int Match(const pcre2_code_16* code, std::size_t from,
            std::uint64_t callLimit) {
    const std::size_t length = subject_.size();
    const bool anchored = code != compiled_.code();
    const bool inStretches = !anchored && compiled_.searchesInStretches();
    Pace& pace = anchored ? anchoredPace_ : searchPace_;
    for (;;) {
      const std::uint64_t limit =
          std::min({pace.limit, callLimit, budgetLeft_});
      if (limit == 0) return PCRE2_ERROR_MATCHLIMIT;
      const std::uint64_t places =
          inStretches ? std::max<std::uint64_t>(
                            1, std::min({pace.places, kStretchUnits / limit,
                                         budgetLeft_ / limit}))
                      : 1;
      // The try covers the places from `from` to lastPlace.
      const std::size_t lastPlace = from + (places - 1);
      const bool toTheEnd = !inStretches || lastPlace >= length;
      pcre2_set_offset_limit_16(context_, toTheEnd ? PCRE2_UNSET : lastPlace);
      pcre2_set_match_limit_16(context_, static_cast<std::uint32_t>(limit));
      // GbkToUtf16 gives well-formed UTF-16 only, so PCRE2 need not check it.
      const int rc =
          pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(subject_.data()),
                         length, from, PCRE2_NO_UTF_CHECK, data_, context_);
      std::uint64_t tried = anchored   ? 1
                            : toTheEnd ? length - from + 1
                                       : lastPlace - from + 1;
      if (rc > 0 && Ovector()[0] >= from) {
        tried = std::min<std::uint64_t>(tried, Ovector()[0] - from + 1);
      }
      budgetLeft_ -= std::min(budgetLeft_, limit * tried);
      if (rc == PCRE2_ERROR_MATCHLIMIT && limit < callLimit &&
          budgetLeft_ > 0) {
        pace.limit = limit * kTryLimitGrowth;
        continue;
      }
      pace.limit = std::max(kFirstTryLimit, limit / kTryLimitGrowth);
      if (rc != PCRE2_ERROR_NOMATCH || toTheEnd) {
        if (rc > 0) pace.places = kFirstStretch;
        return rc;
      }
      // Nothing in the stretch: on from the next place (never between the
      // halves of a pair), with a longer stretch.
      from = lastPlace + 1;
      if (from < length && IsLowSurrogate(subject_[from]) &&
          IsHighSurrogate(subject_[from - 1])) {
        ++from;
      }
      pace.places = std::min(pace.places * 2, kStretchUnits / kFirstTryLimit);
    }
  }

  const CompiledPattern& compiled_;
  std::u16string_view subject_;
  const internal::RegexLimits limits_;
  std::uint64_t budgetLeft_;
  bool tryEachPlace_;
  std::size_t placesLeft_;
  Pace searchPace_;
  Pace anchoredPace_;
  pcre2_match_data_16* data_;
  pcre2_match_context_16* context_;
};

// Every match of one run, over the UTF-16 form of the subject. Offsets are in
// UTF-16 code units; a group that took no part holds PCRE2_UNSET.
class MatchCollection {
 public:
  // Runs the pattern over the subject: with global every non-overlapping
  // match from left to right, else the first. After an empty match the next
  // attempt starts one code unit on (two across a surrogate pair), as
  // JavaScript's lastIndex does. Hitting a match, depth or heap limit, or
  // the run's budget, ends the run with the matches found so far.
  static MatchCollection Run(const CompiledPattern& compiled,
                             std::u16string subject, bool global) {
    MatchCollection result;
    result.subject_ = std::move(subject);
    result.groups_ = compiled.groups();
    Matcher matcher(compiled, result.subject_);
    if (!matcher.Ready()) return result;
    std::size_t start = 0;
    while (start <= result.subject_.size()) {
      const int rc = matcher.FirstMatchFrom(start);
      // No match, a limit reached or a subject that is not valid UTF-16: no
      // (further) match.
      if (rc <= 0) break;
      result.Append(matcher.Ovector(), rc);
      if (!global) break;
      start = result.NextStart(start);
    }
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
  std::size_t SlotsPerMatch() const {
    return (static_cast<std::size_t>(groups_) + 1) * 2;
  }

  // Keeps the match in ovector, for which pcre2_match returned rc (> 0).
  void Append(const PCRE2_SIZE* ovector, int rc) {
    const std::size_t slots = SlotsPerMatch();
    offsets_.insert(offsets_.end(), ovector, ovector + slots);
    // Unreported groups past the highest that matched.
    const std::size_t reported =
        std::min(static_cast<std::size_t>(rc) * 2, slots);
    std::fill(offsets_.end() - static_cast<std::ptrdiff_t>(slots - reported),
              offsets_.end(), PCRE2_UNSET);
  }

  // Where the attempt after the last match starts, the one before having
  // started at `start`: the match's end, or one place on from an empty one.
  std::size_t NextStart(std::size_t start) const {
    const PCRE2_SIZE* last = &offsets_[offsets_.size() - SlotsPerMatch()];
    std::size_t next = last[1];
    if (last[1] <= last[0]) {
      next = last[1] + 1;
      if (last[1] + 1 < subject_.size() && IsHighSurrogate(subject_[last[1]]) &&
          IsLowSurrogate(subject_[last[1] + 1])) {
        next = last[1] + 2;
      }
    }
    return next > start ? next : start + 1;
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
    const bool engineRespectsCase = engine != nullptr && !engine->ignoreCase;
    return FindText(subject, text, firstIndex,
                    /*ignoreCase=*/engineRespectsCase) -
           1;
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

  engine->pattern =
      quotePlaceholder ? ReplaceQuotePlaceholders(pattern) : Text(pattern);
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
        MatchCollection::Run(*engine->compiled, GbkToUtf16(subject), global));
  }
  // Assigned rather than rebuilt: a RegexObject used for one check after
  // another keeps its buffer.
  state_->subject.assign(subject);
  return state_->matches != nullptr;
}

Text RegexObject::GetPattern() const {
  return state_->engine != nullptr ? state_->engine->pattern : Text();
}

Text RegexObject::ReplaceMatches(std::string_view replacement) const {
  const Engine* engine = state_->engine.get();
  if (engine == nullptr || engine->compiled == nullptr) return Text();
  const MatchCollection matches = MatchCollection::Run(
      *engine->compiled, GbkToUtf16(state_->subject), engine->global);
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

namespace internal {

RegexLimits& RegexSettings() {
  static RegexLimits settings;
  return settings;
}

}  // namespace internal

int RegexObjectInternals::FirstIndex(const RegexObject& regex, int matchIndex) {
  if (!regex.state_->HasMatch(matchIndex)) return -1;
  return static_cast<int>(regex.state_->matches->Span(matchIndex, 0)->first);
}

}  // namespace tvcheck
