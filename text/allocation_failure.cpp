// The allocation-failure report. A new-handler cannot know how many bytes
// were asked for, so the report comes from operator new itself: this file
// replaces the global allocation functions with ones that take memory from
// malloc, as the standard library's do, and report a request that cannot be
// met once InstallAllocationFailureReport has run. Until then, and on threads
// inside an AllocationFailureThrows, they behave as the standard ones do.
//
// AddressSanitizer brings its own allocation functions (which cannot be
// replaced) and reports a failed allocation itself, so under it there are
// none here and installing the report changes nothing.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "text/fatal_error.h"
#include "text/fatal_error_internal.h"

#if defined(__SANITIZE_ADDRESS__)
#define TVCHECK_ALLOCATOR_IS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVCHECK_ALLOCATOR_IS_SANITIZED 1
#endif
#endif

namespace tvcheck {
namespace {

std::atomic<bool> reportInstalled{false};
thread_local bool failureThrows = false;

#if !defined(TVCHECK_ALLOCATOR_IS_SANITIZED)

// Memory of at least one byte, aligned for any type (alignment 0) or to the
// given alignment, or nullptr once every new-handler has had its go.
void* TryAllocate(std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;
  for (;;) {
    void* memory = nullptr;
    if (alignment == 0) {
      memory = std::malloc(size);
    } else if (posix_memalign(&memory, std::max(alignment, sizeof(void*)),
                              size) != 0) {
      memory = nullptr;
    }
    if (memory != nullptr) return memory;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) return nullptr;
    handler();
  }
}

void* Allocate(std::size_t size, std::size_t alignment) {
  if (void* memory = TryAllocate(size, alignment)) return memory;
  if (reportInstalled.load(std::memory_order_relaxed) && !failureThrows) {
    FatalOutOfMemory(size);
  }
  throw std::bad_alloc();
}

#endif

}  // namespace

void InstallAllocationFailureReport() { reportInstalled.store(true); }

namespace internal {

AllocationFailureThrows::AllocationFailureThrows() : previous_(failureThrows) {
  failureThrows = true;
}

AllocationFailureThrows::~AllocationFailureThrows() {
  failureThrows = previous_;
}

}  // namespace internal
}  // namespace tvcheck

#if !defined(TVCHECK_ALLOCATOR_IS_SANITIZED)

void* operator new(std::size_t size) { return tvcheck::Allocate(size, 0); }
void* operator new[](std::size_t size) { return tvcheck::Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return tvcheck::Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return tvcheck::Allocate(size, static_cast<std::size_t>(alignment));
}

// The non-throwing forms give nullptr, report or not.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return tvcheck::TryAllocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return tvcheck::TryAllocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t&) noexcept {
  return tvcheck::TryAllocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return tvcheck::TryAllocate(size, static_cast<std::size_t>(alignment));
}

// Everything above came from malloc or posix_memalign.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  std::free(memory);
}

#endif
