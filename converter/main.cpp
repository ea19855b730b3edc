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
  tarvx::Run run("", tarvx::Channel(stdout), tarvx::Channel(stderr), colour);
  return run.Main(args);
}
