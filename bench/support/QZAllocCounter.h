#pragma once
// Counts heap allocations of a benchmark program: replaces the global
// operator new and delete (over malloc and free). Include it in exactly one
// source file of the program; read qzbench::allocations() before and after
// the measured loop. Release builds only (the sanitizers' own allocator
// reports the replaced functions as mismatched).
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qzbench {
inline std::atomic<uint64_t> g_allocations{0};
inline uint64_t allocations() {
  return g_allocations.load(std::memory_order_relaxed);
}
}  // namespace qzbench

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  qzbench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  free(p);
}
void operator delete(void* p, size_t) noexcept {
  free(p);
}
#pragma GCC diagnostic pop
