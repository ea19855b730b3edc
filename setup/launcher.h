// Starting the converter in place of the setup program.
//
// The converter is "tarvx" in the directory named by TARVX; when TARVX is empty or unset,
// the "tarvx" installed beside this program, else "tarvx" found on the PATH. It is started without arguments and never through a
// shell. Whether it can be started is checked before the user interface is closed, so
// that a missing converter is reported while the program can still go on.
#pragma once

#include <string>

namespace tarvxset {

inline constexpr const char* kConverterName = "tarvx";

// TARVX joined with "tarvx" by "/"; without TARVX, `own_dir`/tarvx when that is an
// executable file; else "tarvx" alone (searched on the PATH).
std::string ConverterPath(const char* tarvx_env, const std::string& own_dir = "");

// The file that starting `program` would run: `program` itself when it names a
// directory, else the first executable "program" in the directories of `path_env`
// (an empty entry is the current directory); "" when there is none.
std::string ResolveProgram(const std::string& program, const char* path_env);

// Replaces the process by `program` with no arguments (its own name as argv[0]).
// Returns only on failure, with the errno of the failed call.
int ExecConverter(const std::string& program);

}  // namespace tarvxset
