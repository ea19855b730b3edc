/* Preloaded into the converter by the benchmark (LD_PRELOAD): notes the monotonic time at which
 * the converter hands each phase's first progress text to its console, without changing what is
 * written. The converter buffers its console in large blocks, so the arrival time of its output
 * on a pipe can lag a phase change by a whole buffer; the moment of the fwrite call does not.
 * Each mark is written to the file named by TARVX_BENCH_MARKS as "name seconds". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef size_t (*fwrite_fn)(const void*, size_t, size_t, FILE*);

static const char* const kText[] = {"Making call lists", "Resolving variables", "Writing Module"};
static const char* const kName[] = {"calls", "resolve", "pass2"};
enum { kMarks = 3 };
static int seen[kMarks];

static void note(int i) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const char* path = getenv("TARVX_BENCH_MARKS");
  if (!path) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  fprintf(f, "%s %ld.%09ld\n", kName[i], (long)ts.tv_sec, ts.tv_nsec);
  fclose(f);
}

size_t fwrite(const void* p, size_t size, size_t n, FILE* stream) {
  static fwrite_fn real;
  if (!real) real = (fwrite_fn)dlsym(RTLD_NEXT, "fwrite");
  if (stream == stdout && size * n > 0) {
    for (int i = 0; i < kMarks; ++i)
      if (!seen[i] && memmem(p, size * n, kText[i], strlen(kText[i]))) {
        seen[i] = 1;
        note(i);
      }
  }
  return real(p, size, n, stream);
}
