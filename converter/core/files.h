// File-system helpers of the converter: whole-file reading, directory searches by
// extension, and path joining with the host's separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvx {

// Reads the whole file; false when it cannot be opened or read (a directory included).
bool ReadWholeFile(const std::string& path, std::string& out);
// Ordinary, non-hidden files of `dir` whose names end in `ext` (for example ".prg"),
// compared without regard to case, sorted by the bytes of their names. Sets `ok` to
// false when the directory cannot be read.
std::vector<std::string> ListFiles(const std::string& dir, std::string_view ext, bool& ok);
// The entry of `dir` whose name equals `name` without regard to case: the exact name when
// it exists, else the first match in byte order; empty when there is none.
std::string FindNoCase(const std::string& dir, std::string_view name);
// `dir` and `name` joined by the host's separator.
std::string JoinPath(std::string_view dir, std::string_view name);
// `path` taken relative to `base` unless it is absolute.
std::string Resolve(const std::string& base, const std::string& path);

}  // namespace tarvx
