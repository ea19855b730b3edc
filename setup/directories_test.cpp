/*
 * Checks the parsing of mount tables, the choice of the drive, the label texts and the directory
 * list. Parsing and matching run on tables written in the tests, so the host's own mounts play no
 * part. The directory list runs on a temporary tree and on the host's root.
 */
#include "directories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "test_util.h"

namespace tarvxset {
namespace {

TEST(Drives, MountPointsAreReadUnescapedSortedAndUnique) {
  std::istringstream mounts(
      "overlay / overlay rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /mnt/my\\040disk ext4 rw 0 0\n"
      "tmpfs /proc tmpfs rw 0 0\n"
      "garbage\n");
  // The two /proc rows collapse into one, and "garbage" is dropped because it has no second field.
  EXPECT_EQ(ParseMountPoints(mounts),
            (std::vector<std::string>{"/", "/mnt/my disk", "/proc"}));
}

TEST(Drives, CurrentDriveIsTheLongestMountHoldingThePath) {
  const std::vector<std::string> mounts{"/", "/home", "/mnt/a", "/mnt/a/b"};
  // "/homework" and "/mnt/ab" begin with the letters of a mount point but do not lie below it, so
  // both fall back to "/".
  const struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"/home/user/app", "/home"}, {"/home", "/home"},   {"/homework", "/"},
      {"/mnt/a/b/c", "/mnt/a/b"},  {"/mnt/ab", "/"},     {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(MountPointOf(c.path, mounts), c.want) << c.path;
}

TEST(Drives, LabelsReadDifferentlyOnOpeningAndAfterAChoice) {
  EXPECT_EQ(DriveLabel(true, "/home"), "Current drive : /home");
  EXPECT_EQ(DriveLabel(false, "/home"), "Current drive /home");
  EXPECT_EQ(DirLabel(true, "/home/app"), "Current dir : /home/app");
  EXPECT_EQ(DirLabel(false, "/home/app"), "Current dir /home/app");
  EXPECT_EQ(CurrentDirectoryLine("/home/app"), "Current directory /home/app");
}

TEST(DirList, ParentFirstThenSubdirectoriesInNameOrder) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.File("zeta"));
  std::filesystem::create_directories(dir.File("alpha/inner"));
  testing::WriteText(dir.File("file.txt"), "x");
  EXPECT_EQ(DirEntries(dir.path()), (std::vector<std::string>{"..", "alpha", "zeta"}));
  // What the root holds depends on the host, so only the absence of a leading ".." is checked.
  const std::vector<std::string> root = DirEntries("/");
  EXPECT_TRUE(root.empty() || root.front() != "..") << "the root has no parent entry";
  // The ".." comes from the path text alone, so it appears even though the directory does not
  // exist.
  EXPECT_EQ(DirEntries(dir.File("missing")), (std::vector<std::string>{".."}));

  EXPECT_EQ(ChosenDir("/home/app", ".."), "/home");
  EXPECT_EQ(ChosenDir("/home/app", "src"), "/home/app/src");
  EXPECT_EQ(ChosenDir("/", ".."), "/");
}

}  // namespace
}  // namespace tarvxset
