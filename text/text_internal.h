// Settings of the text library that the program itself never changes. Not
// part of the public interface; the defaults are what every user gets.
#ifndef TVCHECK_TEXT_TEXT_INTERNAL_H_
#define TVCHECK_TEXT_TEXT_INTERNAL_H_

#include <cstddef>

namespace tvcheck::internal {

// The widest vector the folded search may use: 32 (AVX2, where the machine
// has it), 16 (SSE2) or 0 (byte by byte); lower, it runs the narrower paths
// on a machine that has the wider. Change it only while no search runs.
extern int searchVectorWidthCap;

// GBK texts shorter than this are decoded by the converter itself rather
// than through the table of every two-byte character, which takes longer to
// build than a short text takes to decode; a process that only decodes a
// card and a pattern never builds it.
extern std::size_t gbkPairTableFrom;

}  // namespace tvcheck::internal

#endif  // TVCHECK_TEXT_TEXT_INTERNAL_H_
