/*
 * Turns the mounts table and the file system into the strings of the change-directory form. The
 * table becomes a sorted list of mount points, and a path's drive is found by matching its text
 * against that list. The directory list and the step to a chosen entry use the same root test, so
 * ".." is offered and followed under one rule. Nothing is kept between calls, and directory errors
 * shorten the result instead of throwing.
 */
#include "directories.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvxset {

namespace fs = std::filesystem;

namespace {

// Mount tables write blank, tab, newline and backslash as octal escapes: «/mnt/my\040disk».
std::string UnescapeMountName(std::string_view s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    // The first digit stops at 3 so that the value fits one byte: «\040» gives 0*64 + 4*8 + 0 =
    // 32, a blank. A backslash without three such digits after it is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' &&
        s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      r += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      r += s[i];
    }
  }
  return r;
}

}  // namespace

std::vector<std::string> ParseMountPoints(std::istream& mounts) {
  std::vector<std::string> r;
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, point;
    if (!(fields >> device >> point)) continue;
    // Unescaping has to follow the split into fields, or a blank inside the name would end the
    // field early.
    point = UnescapeMountName(point);
    if (!point.empty() && point[0] == '/') r.push_back(point);
  }
  std::sort(r.begin(), r.end());
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

std::vector<std::string> MountPoints() {
  std::ifstream in("/proc/self/mounts");
  std::vector<std::string> r = ParseMountPoints(in);
  // An unopened table yields no lines, so this also covers a failed open.
  if (r.empty()) r.push_back("/");
  return r;
}

std::string MountPointOf(std::string_view path, const std::vector<std::string>& mounts) {
  std::string best = "/";
  for (const std::string& m : mounts) {
    // Only a strictly longer mount point can replace the best so far, so the order of `mounts`
    // does not matter.
    if (m.size() <= best.size() || !path.starts_with(m)) continue;
    // «/mnt/a» holds «/mnt/a» and «/mnt/a/x», never «/mnt/ab».
    if (path.size() == m.size() || path[m.size()] == '/' || m.back() == '/') best = m;
  }
  return best;
}

std::string DriveLabel(bool opening, std::string_view drive) {
  return std::string(opening ? "Current drive : " : "Current drive ") + std::string(drive);
}

std::string DirLabel(bool opening, std::string_view dir) {
  return std::string(opening ? "Current dir : " : "Current dir ") + std::string(dir);
}

std::string CurrentDirectoryLine(std::string_view dir) {
  return "Current directory " + std::string(dir);
}

std::vector<std::string> DirEntries(const std::string& path) {
  std::vector<std::string> r;
  const fs::path p(path);
  if (p.has_relative_path()) r.push_back("..");
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate code keeps an entry whose type cannot be read from ending the whole listing.
    std::error_code type_ec;
    if (it->is_directory(type_ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  r.insert(r.end(), names.begin(), names.end());
  return r;
}

std::string ChosenDir(const std::string& path, const std::string& entry) {
  const fs::path p(path);
  if (entry == "..") return p.has_relative_path() ? p.parent_path().string() : p.string();
  return (p / entry).string();
}

std::string CurrentDirectory() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

}  // namespace tarvxset
