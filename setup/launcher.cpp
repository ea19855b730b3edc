/*
 * Chooses the converter, checks that it can be started, and replaces the process by it.
 * ConverterPath gives either a path with a slash or the bare name; ResolveProgram and
 * ExecConverter both branch on that slash, so that the check looks in the same places as the
 * start. The check has to come first, because a successful ExecConverter does not return.
 */
#include "launcher.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvxset {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string ConverterPath(const char* tarvx_env, const std::string& own_dir) {
  if (tarvx_env == nullptr || *tarvx_env == '\0') {
    if (!own_dir.empty()) {
      std::string beside = own_dir + (own_dir.back() == '/' ? "" : "/") + kConverterName;
      if (IsExecutableFile(beside)) return beside;
    }
    return kConverterName;
  }
  std::string dir(tarvx_env);
  if (dir.back() != '/') dir += '/';
  return dir + kConverterName;
}

std::string ResolveProgram(const std::string& program, const char* path_env) {
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : "";
  // Without PATH, execvp searches the system's default directories.
  std::string_view dirs = path_env != nullptr ? path_env : "/bin:/usr/bin";
  while (true) {
    const size_t colon = dirs.find(':');
    // With no colon left, the count is npos and substr takes the rest. "/a::/b" yields "/a", then
    // "", which becomes ".", then "/b".
    std::string dir(dirs.substr(0, colon));
    const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return "";
    dirs.remove_prefix(colon + 1);
  }
}

int ExecConverter(const std::string& program) {
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  if (program.find('/') != std::string::npos)
    execv(program.c_str(), argv);
  else
    execvp(program.c_str(), argv);
  return errno;
}

}  // namespace tarvxset
