// What the processor offers beyond the x86-64 baseline, asked once per
// process. Internal to the libraries: the vector searches pick their width
// from it.
#ifndef TVCHECK_TEXT_CPU_FEATURES_H_
#define TVCHECK_TEXT_CPU_FEATURES_H_

namespace tvcheck::internal {

// Whether AVX2 code may run here; always false off x86-64.
bool HasAvx2();

}  // namespace tvcheck::internal

#endif  // TVCHECK_TEXT_CPU_FEATURES_H_
