/*
 * Reads whole files, scans directories and joins paths, keeping no state between calls. Both
 * directory scans take an empty name as the current directory and sort what they collect, because
 * a directory iterator yields entries in no fixed order. The path functions work on the text alone
 * and ask nothing of the disk.
 */
#include "core/files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "lexer/text.h"

namespace fs = std::filesystem;

namespace tarvx {

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // fread returns 0 at the end and on an error alike; ferror tells them apart and has to be asked
  // before fclose. On an error `out` may hold part of the file.
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  return !bad;
}

std::vector<std::string> ListFiles(const std::string& dir, std::string_view ext, bool& ok) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, ec);
  ok = !ec;
  if (ec) return names;
  for (const fs::directory_entry& e : it) {
    std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden
    // The length test keeps the subtraction from wrapping; "a.PRG" with ".prg" compares from
    // position 1.
    if (name.size() < ext.size() || !EqualsNoCase(std::string_view(name).substr(name.size() - ext.size()), ext))
      continue;
    std::error_code ec2;
    if (!e.is_regular_file(ec2)) continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string FindNoCase(const std::string& dir, std::string_view name) {
  std::error_code ec;
  fs::path exact = fs::path(dir.empty() ? "." : dir) / std::string(name);
  if (fs::exists(exact, ec)) return std::string(name);
  std::vector<std::string> hits;
  fs::directory_iterator it(dir.empty() ? "." : dir, ec);
  if (ec) return {};
  for (const fs::directory_entry& e : it) {
    std::string n = e.path().filename().string();
    if (EqualsNoCase(n, name)) hits.push_back(n);
  }
  if (hits.empty()) return {};
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string r(dir);
  if (!r.empty() && r.back() != '/') r += '/';
  r += name;
  return r;
}

std::string Resolve(const std::string& base, const std::string& path) {
  if (path.empty() || path[0] == '/' || base.empty()) return path;
  return JoinPath(base, path);
}

}  // namespace tarvx
