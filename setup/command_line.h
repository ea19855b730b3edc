// The setup program's command line. The toolkit reads an argument vector of its own and
// would answer options such as --help itself, so it only ever sees the program's name
// and the display options passed through on purpose.
#pragma once

#include <string>
#include <vector>

namespace tarvxset {

struct CommandLine {
  bool show_usage = false;
  std::string error;                       // an argument that is not understood
  std::vector<std::string> toolkit_args;   // argv[0] and the display options
};

CommandLine ParseCommandLine(int argc, const char* const argv[]);

const char* UsageText();

// The directory of the running program's file, or "" when it cannot be found.
std::string ExecutableDir();

}  // namespace tarvxset
