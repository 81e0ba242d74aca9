#pragma once
// Counts heap allocations of a benchmark program: replaces every form of the
// global operator new and delete (plain and array, nothrow, aligned, sized)
// over malloc, aligned_alloc and free, so whichever pair a caller uses, its
// block is allocated and freed by the same family. Include it in exactly one
// source file of the program; read qzbench::allocations() before and after
// the measured loop.
//
// Replacing only some forms breaks the sanitizer builds: a block from the
// sanitizer's own `new (std::nothrow)` freed through a replaced delete is an
// alloc-dealloc mismatch. With the whole family replaced the sanitizers see
// malloc and free only: overflows, use after free and leaks are still
// reported, a new/delete form mismatch inside a bench program is not.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qzbench {
inline std::atomic<uint64_t> g_allocations{0};
inline uint64_t allocations() {
  return g_allocations.load(std::memory_order_relaxed);
}

// Null when out of memory.
inline void* allocate(size_t n, size_t nAlign) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (n == 0) n = 1;
  if (nAlign <= alignof(std::max_align_t)) return malloc(n);
  void* p = nullptr;
  return posix_memalign(&p, nAlign, n) == 0 ? p : nullptr;
}
inline void* allocateOrThrow(size_t n, size_t nAlign) {
  if (void* p = allocate(n, nAlign)) return p;
  throw std::bad_alloc();
}
}  // namespace qzbench

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  return qzbench::allocateOrThrow(n, 0);
}
void* operator new[](size_t n) {
  return qzbench::allocateOrThrow(n, 0);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  return qzbench::allocate(n, 0);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  return qzbench::allocate(n, 0);
}
void* operator new(size_t n, std::align_val_t a) {
  return qzbench::allocateOrThrow(n, size_t(a));
}
void* operator new[](size_t n, std::align_val_t a) {
  return qzbench::allocateOrThrow(n, size_t(a));
}
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return qzbench::allocate(n, size_t(a));
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return qzbench::allocate(n, size_t(a));
}

void operator delete(void* p) noexcept {
  free(p);
}
void operator delete[](void* p) noexcept {
  free(p);
}
void operator delete(void* p, size_t) noexcept {
  free(p);
}
void operator delete[](void* p, size_t) noexcept {
  free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  free(p);
}
#pragma GCC diagnostic pop
