// The RegexObject: Create runs a pattern over a GBK subject, and the queries
// answer from the match collection in GBK text with byte positions.
#include "regex/regex_object.h"

#include <memory>
#include <string>

#include "regex/compiled_pattern.h"
#include "regex/match_collection.h"
#include "regex/regex_object_internal.h"
#include "regex/replacement.h"
#include "text/code_page.h"
#include "text/text.h"
#include "text/text_between.h"

namespace tvcheck {
namespace {

using internal::AppendReplacement;
using internal::CompiledPattern;
using internal::MatchCollection;

// The engine made by one Create: its flags, the pattern as written, and the
// compiled form (absent when the pattern was rejected).
struct Engine {
  bool ignoreCase = true;
  bool multiLine = true;
  bool global = true;
  Text pattern;
  std::shared_ptr<const CompiledPattern> compiled;
};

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

int RegexObjectInternals::FirstIndex(const RegexObject& regex, int matchIndex) {
  if (!regex.state_->HasMatch(matchIndex)) return -1;
  return static_cast<int>(regex.state_->matches->Span(matchIndex, 0)->first);
}

}  // namespace tvcheck
