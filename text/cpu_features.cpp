// What the processor offers: AVX2, asked once per process.
#include "text/cpu_features.h"

namespace tvcheck::internal {

bool HasAvx2() {
#if defined(__x86_64__)
  static const bool hasAvx2 = [] {
    __builtin_cpu_init();  // may run before the library's own initialisers
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return hasAvx2;
#else
  return false;
#endif
}

}  // namespace tvcheck::internal
