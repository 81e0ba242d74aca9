#pragma once
// The heap seen by a benchmark program that accounts for malloc and free
// itself. The program defines the two functions below and includes this
// header in exactly one source file:
//
//   void qzbenchOnAlloc(void* p, size_t nBytes);  // a new block
//   void qzbenchOnFree(void* p, size_t nBytes);   // a block about to go
//
// nBytes is the block's usable size. Release builds replace malloc, calloc,
// realloc and free over glibc's own entry points. The sanitizer builds keep
// their own allocator as the process's malloc (replacing it breaks their
// start-up) and call the same functions from its allocation hooks, so the
// program runs there too; a realloc is then a new block and a freed one.
#include <cstddef>

void qzbenchOnAlloc(void* p, size_t nBytes);
void qzbenchOnFree(void* p, size_t nBytes);

#ifndef __has_feature
#define __has_feature(x) 0
#endif

#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
// The sanitizer runtime's allocator interface (declared here: gcc ships no
// header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*pfnMalloc)(const volatile void*, size_t),
                                              void (*pfnFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {
struct QZHeapHooks {
  static void onMalloc(const volatile void* p, size_t n) {
    qzbenchOnAlloc(const_cast<void*>(p), n);
  }
  static void onFree(const volatile void* p) {
    qzbenchOnFree(const_cast<void*>(p), __sanitizer_get_allocated_size(p));
  }
  QZHeapHooks() { __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree); }
} s_heapHooks;
}  // namespace

#else
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) {
  void* p = __libc_malloc(size);
  if (p) qzbenchOnAlloc(p, malloc_usable_size(p));
  return p;
}

void* calloc(size_t count, size_t size) {
  void* p = __libc_calloc(count, size);
  if (p) qzbenchOnAlloc(p, malloc_usable_size(p));
  return p;
}

void* realloc(void* old, size_t size) {
  const size_t before = old ? malloc_usable_size(old) : 0;
  void* p = __libc_realloc(old, size);
  if (p == nullptr && size != 0) return p;  // failed: the old block stays
  if (old) qzbenchOnFree(old, before);
  if (p) qzbenchOnAlloc(p, malloc_usable_size(p));
  return p;
}

void free(void* p) {
  if (p) qzbenchOnFree(p, malloc_usable_size(p));
  __libc_free(p);
}
}
#endif
