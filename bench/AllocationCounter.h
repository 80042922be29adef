#pragma once

// Counts every allocation of the program by replacing the global allocation functions, so that a
// benchmark can report allocations per frame or per step and a regression shows. Include it in
// exactly one source file of a benchmark program: the replacements are defined here.
//
// To find where they come from, a benchmark wraps what it measures in an AllocationTrace: with the
// environment variable BIKERACE_ALLOCATION_TRACE set, every allocation inside prints its call
// stack to standard error (symbolise the addresses with addr2line or run under gdb).
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <new>

inline std::atomic<std::uint64_t> g_allocationCount{0};
inline std::atomic<bool> g_allocationTracing{false};

// Allocations made so far by the whole program.
inline std::uint64_t AllocationCount() { return g_allocationCount.load(std::memory_order_relaxed); }

// Tracing while alive, when BIKERACE_ALLOCATION_TRACE is set.
class AllocationTrace {
 public:
  AllocationTrace() {
    if (!std::getenv("BIKERACE_ALLOCATION_TRACE")) return;
    void* frames[1];
    backtrace(frames, 1);  // loads the unwinder now, not inside the first traced allocation
    g_allocationTracing.store(true, std::memory_order_relaxed);
  }
  ~AllocationTrace() { g_allocationTracing.store(false, std::memory_order_relaxed); }
  AllocationTrace(const AllocationTrace&) = delete;
  AllocationTrace& operator=(const AllocationTrace&) = delete;
};

inline void TraceAllocation(std::size_t size) {
  thread_local bool inside = false;  // backtrace_symbols_fd must not recurse into itself
  if (inside) return;
  inside = true;
  char line[64];
  const int length = std::snprintf(line, sizeof line, "allocation of %zu bytes:\n", size);
  if (write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0) {}
  void* frames[32];
  backtrace_symbols_fd(frames, backtrace(frames, 32), STDERR_FILENO);
  inside = false;
}

// malloc and free underneath, which GCC cannot tell from a mismatched pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (g_allocationTracing.load(std::memory_order_relaxed)) TraceAllocation(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
