// The current drive and directory as the change-directory form shows them.
//
// This host has no drive letters: the "drives" are the mount points of the mounted file
// systems, and the current drive is the mount point that holds the current directory.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tarvxset {

// The mount points listed in a mounts table (the format of /proc/self/mounts: device,
// mount point, type, ...; blanks in names written as \040), sorted, without duplicates.
std::vector<std::string> ParseMountPoints(std::istream& mounts);

// The mount points of this host; "/" at least.
std::vector<std::string> MountPoints();

// The mount point that holds `path` (an absolute path): the longest mount point that is
// `path` itself or one of its parent directories.
std::string MountPointOf(std::string_view path, const std::vector<std::string>& mounts);

// The lines of the change-directory form. `opening` is true when the form is being
// opened ("Current dir : ", "Current drive : ") and false after a choice in the form.
std::string DriveLabel(bool opening, std::string_view drive);
std::string DirLabel(bool opening, std::string_view dir);

// "Current directory " followed by the directory: the main form's line.
std::string CurrentDirectoryLine(std::string_view dir);

// The entries of the directory list for `path`: ".." unless `path` is the root, then the
// subdirectories in name order. Unreadable directories give just "..".
std::vector<std::string> DirEntries(const std::string& path);

// The path that choosing `entry` in the list of `path` leads to.
std::string ChosenDir(const std::string& path, const std::string& entry);

// The current directory, or "" when it cannot be read.
std::string CurrentDirectory();

}  // namespace tarvxset
