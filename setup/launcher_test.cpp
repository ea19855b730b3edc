/*
 * Checks how the converter is chosen, looked up and started, and how the command line is split.
 * The launcher tests put real files with real permission bits into temporary directories, since
 * the lookup asks the file system. A successful start is tested in a forked child because it
 * replaces the calling process; the failing start can run in the test process itself.
 */
#include "launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "command_line.h"
#include "test_util.h"

namespace tarvxset {
namespace {

using testing::TempDir;
using testing::WriteText;

// The file is written first, as permissions can only be set on one that exists.
void MakeExecutable(const std::string& path, const std::string& text) {
  WriteText(path, text);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(Launcher, ConverterPathJoinsTarvxWithTheName) {
  EXPECT_EQ(ConverterPath(nullptr), "tarvx");
  EXPECT_EQ(ConverterPath(""), "tarvx");
  EXPECT_EQ(ConverterPath("/opt/tvx"), "/opt/tvx/tarvx");
  EXPECT_EQ(ConverterPath("/opt/tvx/"), "/opt/tvx/tarvx");
}

TEST(Launcher, WithoutTarvxTheConverterBesideTheProgramComesBeforeThePath) {
  TempDir installed, empty;
  MakeExecutable(installed.File("tarvx"), "#!/bin/sh\n");
  EXPECT_EQ(ConverterPath(nullptr, installed.path()), installed.File("tarvx"));
  // An `own_dir` that already ends in "/" must not get a second one, since the paths are compared
  // as text.
  EXPECT_EQ(ConverterPath("", installed.path() + "/"), installed.File("tarvx"));
  EXPECT_EQ(ConverterPath(nullptr, empty.path()), "tarvx");  // nothing beside it: the PATH
  EXPECT_EQ(ConverterPath("/opt/tvx", installed.path()), "/opt/tvx/tarvx");  // TARVX wins
}

TEST(Launcher, ResolvesOnlyExecutableFiles) {
  TempDir a, b;
  MakeExecutable(b.File("tarvx"), "#!/bin/sh\n");
  WriteText(a.File("tarvx"), "not executable");
  std::filesystem::create_directories(a.File("dir/tarvx"));
  EXPECT_EQ(ResolveProgram(b.File("tarvx"), nullptr), b.File("tarvx"));
  EXPECT_EQ(ResolveProgram(a.File("tarvx"), nullptr), "");
  EXPECT_EQ(ResolveProgram(a.File("dir/tarvx"), nullptr), "");
  // The first two directories each hold a "tarvx" that does not qualify, a plain file without the
  // execute bit and a directory, so the search has to go past both to reach the one in b.
  const std::string path = a.path() + ":" + a.File("dir") + ":" + b.path();
  EXPECT_EQ(ResolveProgram("tarvx", path.c_str()), b.path() + "/tarvx");
  EXPECT_EQ(ResolveProgram("tarvx", a.path().c_str()), "");
}

TEST(Launcher, ConverterReplacesTheProcessWithoutArguments) {
  TempDir dir;
  const std::string record = dir.File("record");
  // The script records its argument count and the name it was started by; "$#" leaves out "$0", so
  // the expected record begins with 0.
  MakeExecutable(dir.File("tarvx"), "#!/bin/sh\necho \"$#:$0\" > '" + record + "'\n");
  const std::string program = ConverterPath(dir.path().c_str());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Reached again only when the start failed. _exit then ends the child without running the
    // test's destructors or the rest of the suite, and 99 makes the parent's status check fail.
    ExecConverter(program);
    _exit(99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing::ReadText(record), "0:" + program + "\n");
}

TEST(Launcher, FailedStartReportsTheError) {
  TempDir dir;
  // The directory is empty, so execv fails and control comes back here with its errno.
  EXPECT_NE(ExecConverter(dir.File("tarvx")), 0);
}

TEST(CommandLine, ToolkitSeesOnlyTheNameAndDisplayOptions) {
  // Each row holds an argument vector, then the expected usage flag, rejected argument and toolkit
  // arguments. In the fourth row --no-mouse is passed on while --version is reported and left out.
  const struct {
    std::vector<const char*> argv;
    bool usage;
    std::string error;
    std::vector<std::string> toolkit;
  } cases[] = {
      {{"tarvxset"}, false, "", {"tarvxset"}},
      {{"tarvxset", "--help"}, true, "", {"tarvxset"}},
      {{"tarvxset", "-h", "--encoding=ASCII"}, true, "", {"tarvxset", "--encoding=ASCII"}},
      {{"tarvxset", "--no-mouse", "--version"}, false, "--version", {"tarvxset", "--no-mouse"}},
      {{"tarvxset", "--encoding="}, false, "--encoding=", {"tarvxset"}},
      {{"tarvxset", "project.cfg"}, false, "project.cfg", {"tarvxset"}},
  };
  for (const auto& c : cases) {
    const CommandLine cl = ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    std::string shown;
    for (const std::string& a : cl.toolkit_args) shown += a + " ";
    EXPECT_EQ(cl.show_usage, c.usage) << c.argv.size();
    EXPECT_EQ(cl.error, c.error) << shown;
    EXPECT_EQ(cl.toolkit_args, c.toolkit) << shown;
  }
}

}  // namespace
}  // namespace tarvxset
