// The externals and publics files, read by a whole run in a temporary directory.
#include <gtest/gtest.h>

#include "analysis/codes.h"
#include "analysis/pass1.h"
#include "core/run.h"
#include "analysis/pass1_fixture.h"
#include "core/test_support.h"

namespace tarvx::testing {
namespace {

// Joins the names in list order, so one string comparison checks content, order, spelling and
// duplicates together; an empty list gives "".
std::string Names(const VarList& l) {
  std::string s;
  for (const VarNode* v : l) s += (s.empty() ? "" : ",") + v->name;
  return s;
}

struct ListCase {
  const char* text;
  const char* names;
};

// Both files follow the same rules; each case goes through both.
TEST(ListFiles, NamesOfExternalsAndPublicsFiles) {
  // Names match without regard to case and the first spelling stays: four words in the second case
  // leave one gnUser. Numbers, strings and operators are no names, and a last line without a line
  // end still counts.
  static const ListCase cases[] = {
      {"* shared names\ngnUser, gcPath  gaList[10]\n", "gnUser,gcPath,gaList"},
      {"gnUser\nGNUSER gnuser\ngnUser\n", "gnUser"},
      {"123 \"text\" +\n", ""},
      {"", ""},
      {"\t_priv;x\r\n  * indented: one word\r\n", "_priv,x"},
      {"*a\n*b c\nlast", "last"},
  };
  for (const ListCase& c : cases) {
    TempDir d;
    d.Write("TARVX.CFG", "EXTERNFILE=ext.txt\nPUBLICFILE=lists/pub.txt\n");
    d.Write("ext.txt", c.text);
    d.Write("lists/pub.txt", c.text);
    std::string con, err;
    tarvx::Run run(d.path(), Channel(&con), Channel(&err));
    ASSERT_EQ(run.Main({}), 0) << err;
    EXPECT_EQ(Names(run.model.Externs), c.names) << "file «" << c.text << "»";
    EXPECT_EQ(Names(run.model.RealPublics), c.names) << "file «" << c.text << "»";
    for (const VarNode* v : run.model.Externs) {
      EXPECT_EQ(v->module, codes::kExternModule);
      EXPECT_EQ(v->used_outside, 1);
    }
    // ReadPublics sets no flag itself, unlike ReadExterns, so this 1 has to come from elsewhere in
    // the run.
    for (const VarNode* v : run.model.RealPublics) EXPECT_EQ(v->used_outside, 1);
  }
}

TEST(ListFiles, NoFileConfiguredLeavesTheListsEmpty) {
  TempDir d;
  d.Write("TARVX.CFG", "");
  // The file exists but no setting names it: ReadListFile returns on an empty name before it opens
  // anything.
  d.Write("ext.txt", "a b c\n");
  std::string con, err;
  tarvx::Run run(d.path(), Channel(&con), Channel(&err));
  ASSERT_EQ(run.Main({}), 0);
  EXPECT_TRUE(run.model.Externs.empty());
  EXPECT_TRUE(run.model.RealPublics.empty());
}

TEST(ListFiles, ConfiguredFileThatCannotBeOpenedIsFatal) {
  // One key per directory, so each list file has to stop the run by itself.
  for (const char* key : {"EXTERNFILE", "PUBLICFILE"}) {
    TempDir d;
    d.Write("TARVX.CFG", std::string(key) + "=missing.txt\n");
    // A module is present, so the missing "Reading Module" below shows that the run stopped before
    // reaching it.
    d.Write("A.PRG", "? a\n");
    RunResult r = RunConverter(d);
    EXPECT_EQ(r.status, 1) << key;
    EXPECT_NE(r.error.find("\nTarvx: Can't open input file  : missing.txt\n"), std::string::npos) << r.error;
    EXPECT_EQ(r.console.find("Reading Module"), std::string::npos) << "no module is read: " << r.console;
  }
}

// Publics named in the publics file are not collected; externals count as declared.
class ListUse : public Pass1Fixture {};

TEST_F(ListUse, ListsChangeWhatTheModulesRegister) {
  dir.Write("ext.txt", "gExt\n");
  dir.Write("pub.txt", "gcPath\n");
  run->cfg.ExternFile = "ext.txt";
  run->cfg.PublicFile = "pub.txt";
  run->cfg.ImplicitLocals = 1;
  // Both lists have to be filled before the module's lines are walked, since registration depends
  // on them.
  p1().ReadExterns();
  p1().ReadPublics();
  Module("A.PRG");
  Lines("PUBLIC gcPath, gnOther\ngExt = 1\ngcPath = \"x\"\n? GEXT + nB");
  EndModule();
  EXPECT_EQ(Names(run->model.PublicList), "gnOther");
  const FuncNode* f = run->model.Modules[0].FuncList.at(0);
  // gExt is in neither list, though it is assigned and then read as GEXT: the externals claim it
  // in any case.
  EXPECT_EQ(DescribeFunc(*f), "assigns:gcPath:0:3 used:nB:0:0");
  // The assignment «gExt = 1» still leaves its type on the external's own entry.
  EXPECT_EQ(run->model.Externs.front()->VarType, codes::kTypeInteger);
}

}  // namespace
}  // namespace tarvx::testing
