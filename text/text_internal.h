// Settings of the text library that only tests change. Not part of the
// public interface; the defaults are what every user gets.
#ifndef TVCHECK_TEXT_TEXT_INTERNAL_H_
#define TVCHECK_TEXT_TEXT_INTERNAL_H_

namespace tvcheck::internal {

// The widest vector the folded search may use: 32 (AVX2, where the machine
// has it), 16 (SSE2) or 0 (byte by byte). Lets tests run every width the
// machine has. Change it only while no search runs.
extern int searchVectorWidthCap;

}  // namespace tvcheck::internal

#endif  // TVCHECK_TEXT_TEXT_INTERNAL_H_
