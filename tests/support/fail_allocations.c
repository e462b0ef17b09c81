/* fail_allocations.c: a library preloaded (LD_PRELOAD) into a program under
 * test that makes its allocations fail, to show what the program does when
 * the memory runs out at any point of a run.
 *
 *   FAIL_ALLOC_AT     the allocation of that number fails, the others
 *                     succeed
 *   FAIL_ALLOC_FROM   every allocation from that number on fails
 *   FAIL_ALLOC_COUNT  a file that receives the number of allocations made,
 *                     when the program ends through exit()
 *
 * Allocations are counted from 1, from the moment this library is set up
 * (the C and C++ libraries set themselves up before): malloc, calloc,
 * realloc, the aligned allocations and anonymous mmap. A failed allocation
 * returns what the C library returns when no memory is left (a null pointer
 * and ENOMEM, MAP_FAILED). Releases are never counted. */
#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>

void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __mmap(void*, size_t, int, int, int, off_t);

static long fail_at;   /* 0: none */
static long fail_from; /* 0: none */
static long counted;
static int counting;

__attribute__((constructor)) static void read_settings(void) {
  const char* at = getenv("FAIL_ALLOC_AT");
  const char* from = getenv("FAIL_ALLOC_FROM");
  fail_at = at ? atol(at) : 0;
  fail_from = from ? atol(from) : 0;
  counting = 1;
}

__attribute__((destructor)) static void report_count(void) {
  const char* path = getenv("FAIL_ALLOC_COUNT");
  counting = 0;
  if (!path) return;
  FILE* out = fopen(path, "w");
  if (!out) return;
  fprintf(out, "%ld\n", counted);
  fclose(out);
}

/* Whether this allocation is one to fail. */
static int refused(void) {
  if (!counting) return 0;
  const long n = __atomic_add_fetch(&counted, 1, __ATOMIC_RELAXED);
  if (n == fail_at || (fail_from > 0 && n >= fail_from)) {
    errno = ENOMEM;
    return 1;
  }
  return 0;
}

void* malloc(size_t n) { return refused() ? NULL : __libc_malloc(n); }

void* calloc(size_t count, size_t n) { return refused() ? NULL : __libc_calloc(count, n); }

void* realloc(void* p, size_t n) {
  /* realloc(p, 0) frees p: no allocation */
  if (p && n == 0) return __libc_realloc(p, n);
  return refused() ? NULL : __libc_realloc(p, n);
}

void* memalign(size_t alignment, size_t n) {
  return refused() ? NULL : __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }

int posix_memalign(void** p, size_t alignment, size_t n) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (refused()) return ENOMEM;
  void* q = __libc_memalign(alignment, n);
  if (!q) return ENOMEM;
  *p = q;
  return 0;
}

void* valloc(size_t n) { return memalign(4096, n); }

void* mmap(void* address, size_t n, int protection, int flags, int fd, off_t offset) {
  if ((flags & MAP_ANONYMOUS) && refused()) return MAP_FAILED;
  return __mmap(address, n, protection, flags, fd, offset);
}
