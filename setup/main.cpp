// tarvxset: the command line, the forms, and the start of the converter in its place.
#include <cstdio>
#include <cstring>

#include "command_line.h"
#include "launcher.h"
#include "ui/app.h"

int main(int argc, char* argv[]) {
  const tarvxset::CommandLine cl = tarvxset::ParseCommandLine(argc, argv);
  if (cl.show_usage) {
    std::fputs(tarvxset::UsageText(), stdout);
    return 0;
  }
  if (!cl.error.empty()) {
    std::fprintf(stderr, "tarvxset: unknown argument '%s'\n%s", cl.error.c_str(),
                 tarvxset::UsageText());
    return 2;
  }
  const std::string program = tarvxset::ui::RunSetupUi(cl.toolkit_args, tarvxset::ExecutableDir());
  if (program.empty()) return 0;
  const int err = tarvxset::ExecConverter(program);
  // The converter was found a moment ago but could not be started after all.
  std::fprintf(stderr, "Can't find Tarvx - Please check environment variable 'TARVX' (%s: %s)\n",
               program.c_str(), std::strerror(err));
  return 1;
}
