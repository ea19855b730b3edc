/*
 * Sorts the program's arguments into those handed on to the toolkit, a request for the usage text,
 * and an error. The caller gets everything back in one struct and has to act on it, since nothing
 * here prints or exits.
 */
#include "command_line.h"

#include <filesystem>
#include <string_view>

namespace tarvxset {

namespace {

// Display options of the toolkit that the program passes on unchanged.
constexpr std::string_view kPassedOptions[] = {
    "--no-mouse",      "--no-optimized-cursor", "--no-terminal-detection",
    "--no-terminal-data-request", "--no-color-change", "--no-sgr-optimizer", "--dark-theme",
};

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const argv[]) {
  CommandLine r;
  // The toolkit's vector starts with a program name even when argc is 0 or argv[0] is null.
  r.toolkit_args.emplace_back(argc > 0 && argv[0] != nullptr ? argv[0] : "tarvxset");
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i] != nullptr ? argv[i] : "";
    if (a == "--help" || a == "-h") {
      r.show_usage = true;
      continue;
    }
    // "--encoding=" is 11 characters long, so the option without a value is not passed on and ends
    // up as the error.
    bool passed = a.starts_with("--encoding=") && a.size() > 11;
    for (std::string_view o : kPassedOptions) passed = passed || a == o;
    if (passed) {
      r.toolkit_args.emplace_back(a);
    } else if (r.error.empty()) {
      // The first unknown argument is kept; later ones do not overwrite it.
      r.error = std::string(a);
    }
  }
  return r;
}

const char* UsageText() {
  return "Usage: tarvxset [display options]\n"
         "Edits the configuration file of a Tarvex conversion project and runs the\n"
         "converter. The environment variable TARVX names the directory of the converter\n"
         "and of the help file tarvxhlx.txt.\n"
         "Display options: --encoding=UTF8|VT100|PC|ASCII, --no-mouse, --no-optimized-cursor,\n"
         "  --no-terminal-detection, --no-terminal-data-request, --no-color-change,\n"
         "  --no-sgr-optimizer, --dark-theme\n";
}

std::string ExecutableDir() {
  std::error_code ec;
  // Needs Linux's /proc; where the link cannot be read, ec is set and the result is empty.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace tarvxset
