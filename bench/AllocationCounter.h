#pragma once

// Counts every allocation of the program by replacing the global allocation functions, so that a
// benchmark can report allocations per frame or per step and a regression shows. Include it in
// exactly one source file of a benchmark program: the replacements are defined here.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

inline std::atomic<std::uint64_t> g_allocationCount{0};

// Allocations made so far by the whole program.
inline std::uint64_t AllocationCount() { return g_allocationCount.load(std::memory_order_relaxed); }

// malloc and free underneath, which GCC cannot tell from a mismatched pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
