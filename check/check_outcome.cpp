// What one check found out, as plain data in UTF-8.
#include "check/check_outcome.h"

#include <array>

namespace tvcheck {
namespace {

// Names sit in the enums' declaration order, so a value cast to size_t indexes its name; a new
// kind or result needs its name at the same position.
constexpr std::array<std::string_view, 5> kOutcomeNames = {
    "airing", "finished", "no_card", "failed", "blocked"};
constexpr std::array<std::string_view, 4> kSourceResultNames = {
    "answered", "unknown", "failed", "blocked"};

}  // namespace

std::string_view OutcomeName(CheckOutcomeKind kind) {
  return kOutcomeNames[static_cast<std::size_t>(kind)];
}

// Compares against each name in turn and casts the matching index back, e.g. "failed" at index 3
// gives kFailed; a case or spacing difference finds nothing.
std::optional<CheckOutcomeKind> OutcomeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kOutcomeNames.size(); ++i) {
    if (kOutcomeNames[i] == name) return static_cast<CheckOutcomeKind>(i);
  }
  return std::nullopt;
}

std::string_view SourceResultName(SourceResult result) {
  return kSourceResultNames[static_cast<std::size_t>(result)];
}

}  // namespace tvcheck
