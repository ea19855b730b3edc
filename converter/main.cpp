// tarvx: converts the Clipper S87 modules of SOURCEDIR into Clipper 5.x modules.
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A run lives a second and frees its big blocks while its other threads work. Kept by the
  // allocator instead of being given back to the system as they are freed (munmap, or the
  // trimming of a heap's top by madvise), each such release no longer interrupts every core
  // the run's threads are on to flush their address translations, and the memory is reused
  // without faulting its pages in again. The peak of memory in use stays what it was.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
#endif
  static char outbuf[1 << 16];
  std::setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  bool colour = isatty(STDOUT_FILENO) && std::getenv("NO_COLOR") == nullptr;
  // The run is never destroyed: freeing the whole symbol model record by record just
  // before the process ends costs time and gives nothing back. Main has closed the report
  // and flushed the channels; the pointer stays reachable in a static.
  static tarvx::Run* run = new tarvx::Run("", tarvx::Channel(stdout), tarvx::Channel(stderr), colour);
  const int status = run->Main(args);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}
