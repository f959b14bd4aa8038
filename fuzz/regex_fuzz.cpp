// RegexObject with a fuzzed pattern, subject, replacement and options. The
// engine's match, depth and heap limits must end every run quietly (the
// fuzzer's time-out catches a hang). What it answers must be consistent:
// no match collection without a compiled pattern, match texts that stand in
// the subject where the reported position says (that search folds case
// exactly when the expression itself respects case), "" past the last match or
// group, and an unchanged subject when nothing matched. The bounds are much
// smaller than the defaults, so that a run that reaches them ends in moments
// and the fuzzer keeps its pace; a bound ends a run the same way whatever its
// size, and tests/regex covers runs that come near the default ones.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "regex/regex_object.h"
#include "regex/regex_object_internal.h"
#include "text/text.h"

namespace tvcheck::fuzz {
namespace {

char Fold(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 0x20) : byte;
}

// ASCII only, so that every byte is one character both ways.
bool Ascii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void CheckAt(const std::string& subject, const Text& text, int position,
             bool ignoreCase) {
  FUZZ_CHECK(position == -2 || position >= 0);
  if (position < 0) return;
  FUZZ_CHECK(static_cast<std::size_t>(position) + text.size() <=
             subject.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char a = subject[static_cast<std::size_t>(position) + i];
    FUZZ_CHECK(ignoreCase ? Fold(a) == Fold(text[i]) : a == text[i]);
  }
}

}  // namespace
}  // namespace tvcheck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tvcheck;
  using fuzz::FuzzInput;
  static const bool limited = [] {
    internal::RegexLimits& limits = internal::RegexSettings();
    limits.matchLimit = 5'000;
    limits.anchoredMatchLimit = 1'000;
    limits.runBudget = 100'000;
    return true;
  }();
  (void)limited;
  FuzzInput input(data, size);
  const std::uint8_t flags = input.Byte();
  const std::string pattern = input.TextPart(256);
  const std::string replacement = input.TextPart(64);
  const std::string subject = input.RestText();
  const bool caseSensitive = (flags & 1) != 0;
  const bool multiLine = (flags & 2) != 0;
  const bool global = (flags & 4) != 0;
  const bool quote = (flags & 8) != 0;

  RegexObject regex;
  const bool created =
      regex.Create(pattern, subject, caseSensitive, multiLine, global, quote);
  const int count = regex.MatchCount();
  FUZZ_CHECK(count >= 0);
  if (!created) FUZZ_CHECK(count == 0);
  if (!global) FUZZ_CHECK(count <= 1);
  if (created && !quote && fuzz::Ascii(pattern)) {
    FUZZ_CHECK(regex.GetPattern() == pattern);
  }
  const int groups = regex.SubmatchCount();
  FUZZ_CHECK(groups >= 0);
  if (count == 0) FUZZ_CHECK(groups == 0);

  const bool ascii = fuzz::Ascii(subject);
  for (int i = 1; i <= count && i <= 64; ++i) {
    int position = -3;
    const Text match = regex.MatchText(i, &position);
    FUZZ_CHECK(position != -3);
    fuzz::CheckAt(subject, match, position, caseSensitive);
    if (ascii) FUZZ_CHECK(subject.find(match) != std::string::npos);
    for (int group = 1; group <= groups + 1 && group <= 16; ++group) {
      int groupPosition = -3;
      const Text text = regex.SubmatchText(i, group, &groupPosition);
      FUZZ_CHECK(groupPosition != -3);
      fuzz::CheckAt(subject, text, groupPosition, caseSensitive);
      if (group > groups) FUZZ_CHECK(text.empty());
      if (ascii) FUZZ_CHECK(subject.find(text) != std::string::npos);
    }
  }
  FUZZ_CHECK(regex.MatchText(0).empty() && regex.MatchText(count + 1).empty());
  FUZZ_CHECK(regex.SubmatchText(count + 1, 1).empty());

  const Text replaced = regex.ReplaceMatches(replacement);
  if (created && count == 0 && ascii) FUZZ_CHECK(replaced == subject);

  // A copy answers the same.
  const RegexObject copy = regex;
  FUZZ_CHECK(copy.MatchCount() == count);
  if (count > 0) FUZZ_CHECK(copy.MatchText(1) == regex.MatchText(1));
  return 0;
}
