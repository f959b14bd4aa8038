// The budgeted matcher: paced pcre2_match calls, anchored tries at the
// leading literal's places, and the bounds every run keeps to.
#include "regex/matcher.h"

#include <algorithm>

namespace tvcheck::internal {
namespace {

// Bounds that make a pathological pattern end quietly with no (further) match
// instead of running for ages or exhausting memory. The match-limit bounds are
// settings (regex_object_internal.h).
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr PCRE2_SIZE kHeapLimitKib = 256 * 1024;
// Tries of single places found by the leading-literal search, per run (plus
// one per 32 units of subject).
constexpr std::size_t kMaxAnchoredTries = 256;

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

}  // namespace

RegexLimits& RegexSettings() {
  static RegexLimits settings;
  return settings;
}

Matcher::Matcher(const CompiledPattern& compiled, std::u16string_view subject)
    : compiled_(compiled),
      subject_(subject),
      limits_(internal::RegexSettings()),
      budgetLeft_(limits_.runBudget),
      tryEachPlace_(compiled.anchored() != nullptr),
      placesLeft_(kMaxAnchoredTries + subject.size() / 32),
      data_(pcre2_match_data_create_from_pattern_16(compiled.code(), nullptr)),
      context_(pcre2_match_context_create_16(nullptr)) {
  if (context_ == nullptr) return;
  pcre2_set_depth_limit_16(context_, kDepthLimit);
  pcre2_set_heap_limit_16(context_, kHeapLimitKib);
  if (pcre2_jit_stack_16* stack = ThreadJitStack()) {
    pcre2_jit_stack_assign_16(context_, nullptr, stack);
  }
}

Matcher::~Matcher() {
  pcre2_match_context_free_16(context_);
  pcre2_match_data_free_16(data_);
}

int Matcher::FirstMatchFrom(std::size_t from) {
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

int Matcher::Match(const pcre2_code_16* code, std::size_t from,
                   std::uint64_t callLimit) {
  const std::size_t length = subject_.size();
  const bool anchored = code != compiled_.code();
  const bool inStretches = !anchored && compiled_.searchesInStretches();
  Pace& pace = anchored ? anchoredPace_ : searchPace_;
  for (;;) {
    const std::uint64_t limit = std::min({pace.limit, callLimit, budgetLeft_});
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
    if (rc == PCRE2_ERROR_MATCHLIMIT && limit < callLimit && budgetLeft_ > 0) {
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

}  // namespace tvcheck::internal
