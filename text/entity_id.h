// What a service's id for a thing (a subject, a series) may be, for every
// reader of one: an answer, a user's argument, the watch list's file.
#ifndef TVCHECK_TEXT_ENTITY_ID_H_
#define TVCHECK_TEXT_ENTITY_ID_H_

namespace tvcheck {

// 2^53 - 1: the largest whole number that every JSON reader keeps exactly.
inline constexpr long long kMaxEntityId = 9007199254740991LL;

// A whole number from 1 to kMaxEntityId.
constexpr bool IsEntityId(long long id) {
  return id >= 1 && id <= kMaxEntityId;
}

}  // namespace tvcheck

#endif  // TVCHECK_TEXT_ENTITY_ID_H_
