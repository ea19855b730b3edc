#include "pass2/edit_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/run.h"
#include "core/test_support.h"
#include "pass2/pass2.h"
#include "pass2/rewrites.h"

namespace tarvx {
namespace {

// Statements written one after another by EditLine into a module text, inside a function
// whose only declarations are those a test adds, with no publics, externals or fields.
class EditLineTest : public ::testing::Test {
 protected:
  EditLineTest() : run(dir.path(), Channel(&console), Channel(&error)), p2(*run.pass2) {
    run.RegisterModule("A.PRG");
    fn = run.model.MakeFunc();
    fn->name = "Work";
    run.model.AppendFunc(run.model.Modules[0], fn);
    run.currModule = "out/A.cl5";
    p2.CurrPass2Func = fn;
    p2.DoneLocals = 1;
    p2.fmt.Clear();
  }
  // Each element is one statement; returns the module text written for them.
  std::string Edit(const std::vector<std::string>& lines) {
    p2.fmt.StartModule(false);
    for (const std::string& l : lines) {
      run.words.Clear();
      run.words.get_words(l);
      run.words.FlushOpenString();
      if (run.words.wcount > 0) p2.rewriter().EditLine();
    }
    return p2.fmt.ModuleText();
  }
  static std::string Show(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "«" + l + "» ";
    return s;
  }

  testing::TempDir dir;
  std::string console, error;
  tarvx::Run run;
  PassTwoWriter& p2;
  FuncNode* fn = nullptr;
};

struct EditCase {
  std::vector<std::string> in;
  const char* out;
};

// Statements that the line rewriter writes by its own tests and the word formatter.
TEST_F(EditLineTest, StatementsWrittenByTheLineRewriter) {
  const EditCase cases[] = {
      {{"* comment here"}, "// comment here\n"},
      {{"#include \"std.ch\""}, "#include \"std.ch\"\n"},
      {{"x = 1 && note"}, "x := 1  // note\n"},
      {{"// text"}, " // text\n"},
      {{"CLEAR"}, "clear screen\n"},
      {{"CLEAR GETS"}, "CLEAR GETS \n"},
      {{"RELEASE ALL", "PARAMETERS a, b"}, ""},
      {{"x = 5"}, "x := 5 \n"},
      {{"a[1] = 2"}, "a[ 1  ]:= 2 \n"},
      {{"FOR i = 1 TO 10"}, "FOR i := 1 TO 10 \n"},
      {{"IF x = 5"}, "IF x  = 5 \n"},
      {{"x = y = 0"}, "x := y  = 0 \n"},
      {{"? a >= b"}, "? a  >= b \n"},
      {{"IF .NOT. found"}, "IF !found \n"},
      {{"SET COLOR TO W/N,N/W"}, "SET COLOR TO W/N,N/W\n"},
      {{"set color to W/N,N/W"}, "SET color TO W/N,N/W\n"},
      {{"set index to cust"}, "SET INDEX to cust \n"},
      {{"SET COLOR TO (cColor)"}, "SET COLOR TO ( cColor  )\n"},
      // A SET COLOR after other words goes on after its own TO.
      {{"x = y SET COLOR"}, "x := y SET COLOR TO \n"},
      {{"? 1 SET COLOR TO W/N"}, "? 1 SET COLOR TO W/N\n"},
      // M is a keyword: a statement that begins «M->» keeps its "=" (written " = ").
      {{"M->nT = M->nT - 1"}, "nT  = nT  - 1 \n"},
      {{"x = M->nT - 1"}, "x := nT  - 1 \n"},
      {{"SET INDEX TO cust"}, "SET INDEX TO cust \n"},
      // A name declared nowhere is a memvar, which TYPE sees: the call stays.
      {{"x = TYPE(\"cName\")"}, "x :=  TYPE( \"cName\"  )\n"},
      {{"x = TYPE('M->cName')"}, "x :=  TYPE( 'M->cName'  )\n"},
      {{"NOTE text here", "y = 1"}, "// text here \ny := 1 \n"},
      {{"LOCAL x = 1, y = 2"}, "LOCAL x := 1, y := 2 \n"},
      {{"? a = b"}, "? a  = b \n"},
      // A screen statement compares: SAY shows whether x is 5.
      {{"@ 1, 1 SAY x = 5"}, "@ 1, 1 SAY x  = 5 \n"},
      {{"DELETE FOR x = 5"}, "DELETE FOR x  = 5 \n"},
      {{"REPLACE f WITH a = b"}, "REPLACE f WITH a  = b \n"},
  };
  for (const EditCase& c : cases) EXPECT_EQ(Edit(c.in), c.out) << Show(c.in);
}

TEST_F(EditLineTest, CaseSettingsApplyToGeneratedWords) {
  run.cases.Choose("UPPER", "LOWER");
  EXPECT_EQ(Edit({"clear"}), "CLEAR SCREEN\n");
  EXPECT_EQ(Edit({"if nVal = 1"}), "IF nval  = 1 \n");
}

TEST_F(EditLineTest, ReadVarCaution) {
  ASSERT_TRUE(run.out.OpenLog(dir / "TARVX.REP"));
  run.lineNo = 12;
  std::string out = Edit({"x = READVAR()"});
  run.out.CloseLog();
  EXPECT_EQ(out,
            "x := READVAR() \n"
            "// TARVEX - Caution\n"
            "// A call to 'readvar' followed by a macro can \n"
            "// be replaced by use of 'getactive' and 'varget'\n"
            "// x := GetActive():varget()\n");
  char want[200];
  std::snprintf(want, sizeof want, ">READVAR Used  : %-15s%-15s%6d %-25s\n", "Work", "A.cl5", 12,
                "READVAR() may be replaced");
  EXPECT_EQ(dir.Read("TARVX.REP"), want);
}

TEST_F(EditLineTest, IndentationFollowsTheBlocks) {
  const std::vector<std::string> in = {"IF x",      "y = 1",  "ELSE",      "y = 2",  "ENDIF",
                                       "DO CASE",   "CASE a", "z = 1",     "OTHERWISE", "z = 2",
                                       "ENDCASE",   "DO WHILE a", "FOR i = 1 TO 3", "? i", "NEXT",
                                       "ENDDO",     "IF b",   "END",       "ENDI"};
  run.cfg.TabWidth = 3;
  EXPECT_EQ(Edit(in),
            "IF x \n"
            "   y := 1 \n"
            "ELSE \n"
            "   y := 2 \n"
            "ENDIF \n"
            "DO CASE \n"
            "   CASE a \n"
            "      z := 1 \n"
            "   OTHERWISE \n"
            "      z := 2 \n"
            "ENDCASE \n"
            "DO WHILE a \n"
            "   FOR i := 1 TO 3 \n"
            "      ? i \n"
            "   NEXT \n"
            "ENDDO \n"
            "IF b \n"
            "   END \n"
            "ENDI \n")
      << Show(in);
  EXPECT_EQ(p2.fmt.nTab, 0);
  run.cfg.TabWidth = 0;
  EXPECT_EQ(Edit({"IF x", "y = 1", "ENDIF"}), "IF x \ny := 1 \nENDIF \n");
}

TEST_F(EditLineTest, LocalsComeAfterOpeningCommentsAndDirectives) {
  run.model.AddToVarList("nA", fn->Privates);
  p2.DoneLocals = 0;
  EXPECT_EQ(Edit({"* about Work", "#define X 1", "&& trailing only", "nA = 1"}),
            "// about Work\n#define X 1\n // trailing only\nlocal nA\nnA := 1 \n");
  EXPECT_EQ(p2.DoneLocals, 1);
}

TEST_F(EditLineTest, HandBackLinesComeBeforeTheNextStatement) {
  run.model.AddToVarList("CustNo", p2.EponList);
  p2.EponFlag = 1;
  EXPECT_EQ(Edit({"y = 1", "z = 2"}), "CustNo(CustNo)\ny := 1 \nz := 2 \n");
  EXPECT_EQ(p2.EponFlag, 0);
  EXPECT_TRUE(p2.EponList.empty());
}

// The shortcuts (an ordinary word passed straight to the reference rewriter, a name ruled
// out as set/get by its key) change nothing: every statement is written as with all tests
// and lookups made. A "~" in a word stands for a NUL byte, which the lexer never leaves in
// a word but an abbreviation test would look at.
TEST_F(EditLineTest, ShortcutsAgreeWithTheFullTests) {
  run.model.AddToVarList("nA", fn->Privates);
  run.model.AddToVarList("p1", fn->Params);
  VarNode* pub = run.model.AddToVarList("Pub", run.model.PublicList);
  pub->module = 1;  // owned by another module: a set/get variable
  VarNode* own = run.model.AddToVarList("Own", run.model.PublicList);
  own->module = 0;
  VarNode* arr = run.model.AddToVarList("aPub", run.model.PublicList);
  arr->module = 1;
  arr->type = 1;
  run.model.AddToVarList("Ext", run.model.Externs);
  run.model.AddToVarList("Kept", run.model.RealPublics);
  const std::vector<std::string> statements = {
      "x b c = 2", "x b WHIL = 2", "x b wHiLe = 2", "x b FILT = 2", "x b VALI = 2", "x b TO = 2",
      "x b CASE = 2", "x b CAS = 2", "x b WHILEX = 2", "x b WHILE~x = 2", "x b FILTER~s = 2",
      "? cName, dDate, sName, tName, vName, wName, fName, pName, rName, .AND., 10",
      "? a STOR b TO c", "? a STORE b TO Pub", "x PARA y", "x PARAMETERS y", "x DO y", "x CALL y",
      "x = a type('c') + type(\"d\")", "? a .not. b", "? a .NOT. b", "? a SET INDEX TO b",
      "? a SET COLOR TO W/N", "? a ; b", "SET PATH TO a;b", "? a &b c", "? a &&c", "? a // c",
      "? a READVAR( )", "SUM nA TO Pub, Ext", "COUNT TO Pub", "? Pub, Ext, Own, Kept, nA, p1, PUB, ext",
      "Pub = 5", "x = Pub + aPub[1] + Ext", "aPub[2] = Pub", "x = M->Pub + a->Pub", "Pub := 3",
      "IF Pub = 1", "DO WHILE Pub < 3", "FOR Pub = 1 TO 3", "REPLACE Pub WITH Ext, nA WITH 1",
      "x = f(Pub, Ext) + g()", "STORE 1 TO Pub, nA", "x = Pub ; + 1", "x = P, PU, PUBX, Pu",
  };
  for (const bool force_alias : {false, true}) {
    for (const std::string& st : statements) {
      std::string line = st;
      std::string out[2];
      int used[2];
      for (const bool shortcuts : {false, true}) {
        run.cfg.ForceAlias = force_alias;
        p2.rewriter().SetShortcuts(shortcuts);
        p2.rewrites().SetShortcuts(shortcuts);
        // Each statement starts from the same state: no hand-back due, no indentation.
        pub->used_outside = 0;
        p2.EponFlag = 0;
        p2.EponList.Clear();
        p2.fmt.nTab = 0;
        p2.fmt.Clear();
        p2.fmt.StartModule(false);
        run.words.Clear();
        run.words.get_words(line);
        run.words.FlushOpenString();
        for (int k = 0; k < run.words.wcount; ++k) {
          std::string w(run.words.Word(k));
          for (char& c : w)
            if (c == '~') c = '\0';
          run.words.SetWord(k, w);
        }
        p2.rewriter().EditLine();
        p2.fmt.NewLine();
        out[shortcuts] = p2.fmt.ModuleText();
        used[shortcuts] = pub->used_outside;
      }
      EXPECT_EQ(out[1], out[0]) << "«" << st << "» FORCEALIAS " << force_alias << "\nwith the shortcuts:\n"
                                << out[1] << "with all tests:\n" << out[0];
      EXPECT_EQ(used[1], used[0]) << "«" << st << "» FORCEALIAS " << force_alias;
    }
  }
  // A keyword after the first word still makes a condition: its "=" does not assign.
  p2.rewriter().SetShortcuts(true);
  p2.rewrites().SetShortcuts(true);
  run.cfg.ForceAlias = 0;
  EXPECT_EQ(Edit({"x b c = 2"}), "x b c := 2 \n");
  EXPECT_EQ(Edit({"x b WHIL = 2"}), "x b WHIL  = 2 \n");
  EXPECT_EQ(Edit({"x b cas = 2"}), "x b cas := 2 \n");
  EXPECT_EQ(Edit({"x b case = 2"}), "x b case  = 2 \n");
}

TEST(IsDecl, DeclarationKeywords) {
  for (const char* w : {"STATIC", "public", "Priv", "LOCAL", "decl", "ARRAY", "declare"})
    EXPECT_TRUE(LineRewriter::ISDECL(w)) << w;
  for (const char* w : {"loc", "STORE", "x", ""}) EXPECT_FALSE(LineRewriter::ISDECL(w)) << w;
}

}  // namespace
}  // namespace tarvx
