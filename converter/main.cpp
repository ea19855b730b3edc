// tarvx: converts the Clipper S87 modules of SOURCEDIR into Clipper 5.x modules.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/run.h"

int main(int argc, char** argv) {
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
