// Function extent, implicit module functions, duplicates, LocalResolve, GET lists and
// the call lists before and after DoCalls.
#include <gtest/gtest.h>

#include "analysis/pass1_fixture.h"

namespace tarvx::testing {
namespace {

class Functions : public Pass1Fixture {
 protected:
  // "name(IsFunc){lists}" for every function of every module, modules separated by "|".
  std::string Funcs() {
    std::string s;
    for (const ModuleType& m : run->model.Modules) {
      if (!s.empty()) s += " | ";
      s += m.name + (m.ModFuncFlag ? "*" : "") + ":";
      for (const FuncNode* f : m.FuncList) s += " " + f->name + "(" + std::to_string(f->IsFunc) + "){" + DescribeFunc(*f) + "}";
    }
    return s;
  }
};

struct ExtentCase {
  const char* module;
  const char* lines;
  const char* expected;
  const char* mainmodule = "";
};

TEST_F(Functions, ExtentAndImplicitModuleFunction) {
  static const ExtentCase cases[] = {
      {"ORDERS.PRG", "? a\nRETURN 1", "ORDERS.PRG*: ORDERS(1){used:a:0:0}"},
      {"ORDERS.PRG", "? a\nRETURN", "ORDERS.PRG*: ORDERS(0){used:a:0:0}"},
      {"ORDERS.PRG", "? a", "ORDERS.PRG*: ORDERS(0){used:a:0:0}"},
      {"MAINPROG.PRG", "? a", "MAINPROG.PRG*: main(0){used:a:0:0}", "main"},
      {"MAINPROG.PRG", "? a", "MAINPROG.PRG*: MAINPROG(0){used:a:0:0}", "mainprogram"},
      {"LONGMODULENAME.PRG", "", "LONGMODULENAME.PRG*: LONGMODUL(0){}"},
      {"T.PRG", "x = 1\nPROCEDURE A\ny = 2", "T.PRG*: T(0){used:x:0:2} A(0){used:y:0:2}"},
      {"T.PRG", "&& a\nNOTE b\n// c\n/*\n#define D 1\nEXTERNAL Foo\nSTATIC s\nPROCEDURE A\ny = 2",
       "T.PRG: A(0){used:y:0:2}"},
      // MEMVAR declares m for the module: no read of it.
      {"T.PRG", "MEMVAR m\nFIELD f\nFUNCTION A", "T.PRG: A(1){used:f:0:0}"},
      {"T.PRG", "PUBLIC p\nPROCEDURE A", "T.PRG*: T(0){} A(0){}"},
      {"T.PRG", "PRIVATE p\nPROCEDURE A", "T.PRG*: T(0){privates:p:0:0} A(0){}"},
      {"T.PRG", "PARAMETERS p\nPROCEDURE A", "T.PRG*: T(0){params:p:0:0} A(0){}"},
      {"T.PRG", "LOCAL l\nPROCEDURE A", "T.PRG*: T(0){locals:l:0:0} A(0){}"},
      {"T.PRG", "KEYBOARD 'x'\nPROCEDURE A", "T.PRG*: T(0){} A(0){}"},
      {"T.PRG", "x = 1\nRETURN\nPROCEDURE A\ny = 2", "T.PRG*: T(0){used:x:0:2} A(0){used:y:0:2}"},
      {"T.PRG", "x = 1\nquit 5\nPROCEDURE A\ny = 2", "T.PRG*: T(1){used:x:0:2} A(0){used:y:0:2}"},
      {"T.PRG", "PROCEDURE A\nFUNCTION B", "T.PRG: A(0){} B(1){}"},
      {"T.PRG", "FUNCTION Calc(a, b, c)\n? a", "T.PRG: Calc(1){params:a:0:0 params:b:0:0 params:c:0:0}"},
      {"T.PRG", "FUNC Calc\nPROC Other", "T.PRG: Calc(1){} Other(0){}"},
      {"T.PRG", "FUNCTION Calc( a, F(b), c ) && x", "T.PRG: Calc(1){params:a:0:0 params:b:0:0 params:c:0:0}"},
      {"T.PRG", "PROCEDURE\n? a", "T.PRG*: T(0){used:a:0:0}"},
      {"T.PRG", "PROCEDURE A\nRETURN x\nPROCEDURE B", "T.PRG: A(0){used:x:0:0} B(0){}"},
      {"T.PRG", "FUNCTION AVeryLongFunctionName\n? a", "T.PRG: AVeryLongFunct(1){used:a:0:0}"},
  };
  for (const ExtentCase& c : cases) {
    SetUp();
    run->cfg.MainModule = c.mainmodule;
    Module(c.module);
    Lines(c.lines);
    EndModule();
    EXPECT_EQ(Funcs(), c.expected) << "module " << c.module << ", statements «" << c.lines << "»";
  }
}

TEST_F(Functions, FlagsOfReturnAndParameterCount) {
  Module("T.PRG");
  Line("RETURN");
  EXPECT_TRUE(p1().ReturnFlag);
  EXPECT_FALSE(p1().RetValFlag);
  Line("RETURN nTotal");
  EXPECT_TRUE(p1().RetValFlag);
  Line("PROCEDURE P");  // registers the body, which clears both
  EXPECT_FALSE(p1().ReturnFlag);
  EXPECT_FALSE(p1().RetValFlag);
  Lines("PARAMETERS a, b\nPARAMETERS a");
  EndModule();
  ASSERT_EQ(run->model.Modules[0].FuncList.size(), 2u);
  const FuncNode* p = run->model.Modules[0].FuncList[1];
  EXPECT_EQ(p->NoParams, 3) << "duplicates count as parameters";
  EXPECT_EQ(p->Params.size(), 2u);
  EXPECT_EQ(p->FormalParams, 0) << "none in the header";
  EXPECT_EQ(run->model.TotFuncs, 2);
}

// The parameters a header declares are counted apart from those of PARAMETERS statements.
TEST_F(Functions, FormalParametersOfAHeader) {
  Module("T.PRG");
  Lines("FUNCTION Calc( a, b ) && two\nRETURN a\nFUNCTION Next\nPARAMETERS c\nRETURN c");
  EndModule();
  ASSERT_EQ(run->model.Modules[0].FuncList.size(), 2u);
  EXPECT_EQ(run->model.Modules[0].FuncList[0]->FormalParams, 2);
  EXPECT_EQ(run->model.Modules[0].FuncList[1]->FormalParams, 0);
  EXPECT_EQ(run->model.Modules[0].FuncList[1]->NoParams, 1);
}

// A STATIC line before the first header is a module static in every module.
TEST_F(Functions, ModuleStaticsInEveryModule) {
  Module("A.PRG");
  Lines("STATIC sA\nFUNCTION F\nSTATIC sF");
  EndModule();
  Module("B.PRG");
  Lines("STATIC sB\nFUNCTION G");
  EndModule();
  EXPECT_EQ(Funcs(), "A.PRG: F(1){statics:sF:0:0} | B.PRG: G(1){}");
  ASSERT_EQ(run->model.Modules[1].Statics.size(), 1u);
  EXPECT_EQ(run->model.Modules[1].Statics.front()->name, "sB");
  EXPECT_EQ(run->model.Modules[1].Statics.front()->module, 1);
  EXPECT_EQ(run->model.Modules[1].Statics.front()->DeclareFlag, 0);
}

TEST_F(Functions, PrivateAfterAReadIsReportedAndStillRegistered) {
  Module("A.PRG");
  Lines("FUNCTION F(p)\n? nB\nPRIVATE p, nB");
  EndModule();
  EXPECT_EQ(DescribeFunc(*run->model.Modules[0].FuncList[0]), "params:p:0:0 privates:nB:0:0");
  EXPECT_NE(console.find("\n>Warning - var 'nB' in F(A.PRG) line      3 used before declaration."), std::string::npos)
      << console;
  EXPECT_EQ(Report(), "nB               F              A.PRG               3 used before declaration. \n");
}

const char kDupHead[] =
    ">****** Duplicate function names will cause unpredictable\n"
    ">****** problems for TARVEX. Do not proceed until\n"
    ">****** you have corrected this duplication.\n";

TEST_F(Functions, DuplicateAcrossModulesIsRegisteredAndReportedOnce) {
  Module("A.PRG");
  Lines("FUNCTION Print\n? a");
  EndModule();
  Module("B.PRG");
  Lines("FUNCTION PRINT\n? b\n? c");
  EndModule();
  EXPECT_EQ(Funcs(), "A.PRG: Print(1){used:a:0:0} | B.PRG: PRINT(1){used:b:0:0 used:c:0:0}");
  EXPECT_EQ(Report(), std::string(kDupHead) + ">DUPLICATE FUNC: PRINT          B.PRG               3 Duplicate function ?     \n");
  EXPECT_EQ(run->model.TotFuncs, 2);
}

TEST_F(Functions, DuplicateInOneModuleIsNotRegistered) {
  Module("A.PRG");
  Lines("FUNCTION Print\nx = 1\nFUNCTION Print\ny = 2\nFUNCTION Other\n? z");
  EndModule();
  // The second Print's lists pass to Other.
  EXPECT_EQ(Funcs(), "A.PRG: Print(1){used:x:0:2} Other(1){used:y:0:2 used:z:0:0}");
  EXPECT_EQ(Report(), std::string(kDupHead) + ">DUPLICATE FUNC: Print          A.PRG               5 Duplicate function ?     \n");
  EXPECT_EQ(run->model.TotFuncs, 2);
}

TEST_F(Functions, NamesAgreeingInFourteenCharactersAreDuplicates) {
  Module("A.PRG");
  Line("FUNCTION LongFunctionName1");
  EndModule();
  Module("B.PRG");
  Line("FUNCTION LongFunctionName2");
  EndModule();
  EXPECT_NE(Report().find(">DUPLICATE FUNC: LongFunctionNa B.PRG"), std::string::npos);
}

// A duplicate closed at the end of a module must not hand its lists to the next module.
TEST_F(Functions, RefusedDuplicateDoesNotLeakIntoNextModule) {
  Module("A.PRG");
  Lines("FUNCTION F\nFUNCTION F\nLOCAL lx\nPARAMETERS p\nREAD\nRETURN 1");
  EndModule();
  Module("B.PRG");
  Line("? b");
  EndModule();
  EXPECT_EQ(Funcs(), "A.PRG: F(1){} | B.PRG*: B(0){used:b:0:0}");
  EXPECT_EQ(run->model.Modules[1].FuncList[0]->NoParams, 0);
}

TEST_F(Functions, LocalResolveDropsNamesDeclaredByTheFunction) {
  run->cfg.ImplicitLocals = 1;
  run->model.AddToVarList("gExt", run->model.Externs);
  Module("A.PRG");
  Lines("STATIC sMod\nFUNCTION F(p)\nLOCAL l\nPRIVATE pv\nSTATIC sf\n"
        "l = 1\npv = \"a\"\nsf = 2.5\nsMod = 1\np = 2\ngExt = 1\nundecl = 1\n? &l\n? cOther");
  EndModule();
  const FuncNode* f = run->model.Modules[0].FuncList[0];
  EXPECT_EQ(DescribeFunc(*f),
            "params:p:0:2 privates:pv:0:3 locals:l:0:2 statics:sf:0:5 assigns:undecl:0:2 used:cOther:0:0");
  EXPECT_EQ(run->model.Modules[0].Statics.front()->VarType, 2);
  EXPECT_EQ(run->model.Externs.front()->VarType, 2);
  // Records in existence: module static template and copy, p, l, pv, sf, gExt, undecl, cOther;
  // the six released entries are counted back.
  EXPECT_EQ(run->model.TotVars, 9);
}

struct GetListCase {
  int getlists;
  const char* lines;
  const char* expected;
  int amended;
  int module_getlist;
};

TEST_F(Functions, GetLists) {
  static const GetListCase cases[] = {
      {2, "FUNCTION F\n@ 1, 1 GET x\nREAD", "privates:GetList:0:0 gets:x:0:0", 0, 0},
      {2, "FUNCTION F\nREAD", "params:GetList:0:0 newparams:GetList:0:0", 1, 0},
      {8, "FUNCTION F\n@ 1, 1 GET x", "gets:x:0:0", 0, 1},
      {8, "FUNCTION F\nREAD", "", 0, 0},
      {1, "FUNCTION F\n@ 1, 1 GET x\nREAD", "gets:x:0:0", 0, 0},
  };
  for (const GetListCase& c : cases) {
    SetUp();
    run->cfg.GetLists = c.getlists;
    Module("A.PRG");
    Lines(c.lines);
    Line("FUNCTION G");  // the flags belong to F only
    EndModule();
    const ModuleType& m = run->model.Modules[0];
    ASSERT_EQ(m.FuncList.size(), 2u);
    EXPECT_EQ(DescribeFunc(*m.FuncList[0]), c.expected) << c.getlists << " «" << c.lines << "»";
    EXPECT_EQ(m.FuncList[0]->amended, c.amended) << c.lines;
    EXPECT_EQ(m.GetList, c.module_getlist) << c.lines;
    EXPECT_EQ(DescribeFunc(*m.FuncList[1]), "") << c.lines;
  }
}

// The data space and the record count that pass 1 adds for one module, by the sizes of
// the allocation routines: a function closed = its end node (104), its CalledBy list (20)
// and the next firstcall (20); a variable record 32 + 2 and its name (length + 2); a call
// the name (length + 1) and an end node (20); AddToVarList length + 38.
struct SpaceCase {
  const char* lines;
  int32_t bytes;
  int32_t vars;
  int getlists = 1;
};

TEST_F(Functions, DataSpaceAndRecordCount) {
  static const SpaceCase cases[] = {
      {"FUNCTION F", 144, 0},
      {"FUNCTION F\n? abc", 144 + 39, 1},
      {"FUNCTION F\nx = 1\nx = 2", 144 + 37, 1},
      {"FUNCTION F\nLOCAL x\nx = 1", 144 + 37 + 37 - 32, 1},  // the assignment is released
      {"FUNCTION F\nDO G\nDO g", 144 + 22, 0},
      {"FUNCTION F\nDO", 144 + 21, 0},
      {"FUNCTION F\n@ 1, 1 GET x", 144 + 37 + 45, 2, 2},
      {"FUNCTION F\nREAD", 144 + 45 + 45, 2, 2},
      // A module static: the template record and its copy (name and empty Dimension).
      {"STATIC s\nFUNCTION F", 37 + 39 + 144, 2},
      {"RETURN\nFUNCTION F", 144 + 144, 0},
  };
  for (const SpaceCase& c : cases) {
    SetUp();
    run->cfg.GetLists = c.getlists;
    Module("A.PRG");
    const int32_t mem0 = run->model.TotMem;
    const int32_t vars0 = run->model.TotVars;
    Lines(c.lines);
    EndModule();
    EXPECT_EQ(run->model.TotMem - mem0, c.bytes) << "«" << c.lines << "»";
    EXPECT_EQ(run->model.TotVars - vars0, c.vars) << "«" << c.lines << "»";
  }
}

std::string Names(const CallNodeList& l) {
  std::string s;
  for (const std::string n : l.names) s += (s.empty() ? "" : ",") + n;
  return s;
}

TEST_F(Functions, CallListsBeforeAndAfterDoCalls) {
  Module("A.PRG");
  Lines("FUNCTION F\nx := LEN(y) + MyFunc()\nMyFunc()\nDO G\nLongFunctionName99()\nmyfunc(1)");
  EndModule();
  Module("B.PRG");
  Lines("FUNCTION MyFunc\nRETURN 1\nPROCEDURE G\nF()\nMYFUNC()\nFUNCTION LongFunctionNameX");
  EndModule();
  Module("C.PRG");
  Lines("FUNCTION MyFunc\nMyFunc()");  // a duplicate that calls itself
  EndModule();
  const auto& A = run->model.Modules[0].FuncList;
  const auto& B = run->model.Modules[1].FuncList;
  const auto& C = run->model.Modules[2].FuncList;
  EXPECT_EQ(Names(A[0]->CallList), "LEN,MyFunc,G,LongFunctionName99");
  p1().DoCalls();
  EXPECT_NE(console.find("\nMaking call lists ..."), std::string::npos);
  EXPECT_EQ(Names(A[0]->CallList), "*,MyFunc,G,LongFunctionNa");
  EXPECT_EQ(Names(A[0]->CalledBy), "G");
  EXPECT_EQ(Names(B[0]->CalledBy), "F,G,MyFunc");  // B's MyFunc: every caller of the name
  EXPECT_EQ(Names(B[1]->CalledBy), "F");
  EXPECT_EQ(Names(B[2]->CalledBy), "F");
  EXPECT_EQ(Names(C[0]->CalledBy), "F,G,MyFunc");
  EXPECT_EQ(Names(B[1]->CallList), "F,MYFUNC");
}

// An empty call name (DO at the end of a statement) is recorded once and becomes "*".
TEST_F(Functions, EmptyCallNameIsCutToAPlaceholder) {
  Module("A.PRG");
  Lines("FUNCTION F\nDO\nSET KEY 28\nDO G\nPROCEDURE G");
  EndModule();
  const FuncNode* f = run->model.Modules[0].FuncList[0];
  EXPECT_EQ(f->CallList.names, (std::vector<std::string>{"", "G"}));
  p1().DoCalls();
  EXPECT_EQ(f->CallList.names, (std::vector<std::string>{"*", "G"}));
  EXPECT_EQ(Names(run->model.Modules[0].FuncList[1]->CalledBy), "F");
}

// STATIC FUNCTION and STATIC PROCEDURE are headers; a call reaches the static routine of
// its own module before any other, and nothing outside that module; static routines of one
// name in two modules are no duplicates, nor is a static one beside a public one elsewhere.
TEST_F(Functions, StaticRoutinesBelongToTheirModule) {
  Module("A.PRG");
  Lines("FUNCTION F\nScale()\nSTATIC FUNCTION Scale( n )\nShow()\nSTATIC PROC Show\nSTATIC Func, x");
  EndModule();
  Module("B.PRG");
  Lines("PROCEDURE G\nScale()\nShow()\nSTATIC FUNC Scale\nF()");
  EndModule();
  Module("C.PRG");
  Lines("FUNCTION Scale\nSTATIC PROCEDURE Twice\nSTATIC FUNCTION Twice");
  EndModule();
  const auto& A = run->model.Modules[0].FuncList;
  const auto& B = run->model.Modules[1].FuncList;
  const auto& C = run->model.Modules[2].FuncList;
  ASSERT_EQ(A.size(), 3u);
  ASSERT_EQ(B.size(), 2u);
  ASSERT_EQ(C.size(), 2u);  // the second Twice of C is a duplicate in its module
  EXPECT_EQ(DescribeFunc(*A[1]), "params:n:0:0 call:Show");
  EXPECT_EQ(DescribeFunc(*A[2]), "statics:Func:0:0 statics:x:0:0");
  const int expected_static[] = {0, 1, 1};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(A[static_cast<size_t>(k)]->IsStatic, expected_static[k]) << k;
  EXPECT_EQ(A[2]->IsFunc, 0);
  EXPECT_EQ(B[1]->IsStatic, 1);
  EXPECT_EQ(C[0]->IsStatic, 0);
  p1().DoCalls();
  EXPECT_EQ(Names(A[0]->CallList), "Scale");
  EXPECT_EQ(Names(A[1]->CalledBy), "F");
  EXPECT_EQ(Names(B[1]->CalledBy), "G");
  EXPECT_EQ(Names(C[0]->CalledBy), "");
  EXPECT_EQ(Names(B[0]->CallList), "Scale,*");  // A's Show is not seen from B
  EXPECT_EQ(Names(A[2]->CalledBy), "Scale");
  EXPECT_EQ(Names(A[0]->CalledBy), "Scale");  // B's static Scale calls F
  std::string scale = "SCALE";
  EXPECT_EQ(run->model.GetFunP(scale, 0), A[1]);
  EXPECT_EQ(run->model.GetFunP(scale, 1), B[1]);
  EXPECT_EQ(run->model.GetFunP(scale, 2), C[0]);
  EXPECT_EQ(run->model.GetFunP(std::string_view("Show")), nullptr);
  EXPECT_EQ(Report(), std::string(kDupHead) + ">DUPLICATE FUNC: Twice          C.PRG               3 Duplicate function ?     \n");
}

// DoCalls keeps, beside each CalledBy name, the function a look-up of the name finds: the
// first of a duplicate name (A's Print and LongFunctionNa answer for B's too), none where
// static routines hold the name. A name is in a CalledBy list once, however many routines
// of that name call, and however often; a call reaches every routine of its name.
TEST_F(Functions, CallerGraphAnswersAsTheNamesLookUps) {
  Module("A.PRG");
  Lines("FUNCTION Print\nX()\nX()\nSTATIC FUNCTION Scale\nX()\nFUNCTION LongFunctionName1\nX()");
  EndModule();
  Module("B.PRG");
  Lines("FUNCTION PRINT\nX()\nFUNCTION LongFunctionName2\nX()\nPROCEDURE X\nScale()");
  EndModule();
  Module("C.PRG");
  Lines("FUNCTION Scale\nX()\nPrint()");
  EndModule();
  p1().DoCalls();
  const Model& m = run->model;
  const Model::CallerGraph& g = m.Callers;
  size_t functions = 0;
  for (const ModuleType& mod : m.Modules)
    for (const FuncNode* f : mod.FuncList) {
      ASSERT_TRUE(g.Holds(f)) << f->name;
      EXPECT_EQ(g.funcs[static_cast<size_t>(f->ordinal)], f);
      ++functions;
      const NameList& names = f->CalledBy.names;
      for (size_t k = 0; k < names.size(); ++k) {
        const int32_t by = g.of[g.first[static_cast<size_t>(f->ordinal)] + k];
        const FuncNode* looked_up = m.StaticsNamed(names[k]) ? nullptr : m.GetFunP(std::string_view(names[k]));
        EXPECT_EQ(by, looked_up ? looked_up->ordinal : Model::CallerGraph::kNamedByStatics) << f->name << " " << k;
      }
    }
  EXPECT_EQ(g.funcs.size(), functions);
  const FuncNode* x = m.Modules[1].FuncList[2];
  ASSERT_EQ(x->name, "X");
  ASSERT_EQ(Names(x->CalledBy), "Print,Scale,LongFunctionNa");
  const FuncNode* print_a = m.Modules[0].FuncList[0];
  const FuncNode* long_a = m.Modules[0].FuncList[2];
  // A call of a name reaches every routine of the name: C's Scale calls both Prints.
  EXPECT_EQ(Names(print_a->CalledBy), "Scale");
  EXPECT_EQ(Names(m.Modules[1].FuncList[0]->CalledBy), "Scale");
  const int32_t* of = g.of.data() + g.first[static_cast<size_t>(x->ordinal)];
  const int32_t expected[] = {print_a->ordinal, Model::CallerGraph::kNamedByStatics, long_a->ordinal};
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(of[k], expected[k]) << k;
}

// The routines the runtime calls are marked by DoCalls with the word that names them (the
// first, for a routine named twice; every routine of the name); a routine only DO calls is
// not. A user function held in a variable or a macro is reported at its call; NIL, .F. and an
// argument left out name none.
TEST_F(Functions, RoutinesTheRuntimeCalls) {
  Module("A.PRG");
  Lines("PROCEDURE Main\n"
        "n := ACHOICE(1, 1, 5, 20, aList, .T., \"AcUdf\")\n"
        "DBEDIT(1, 1, 5, 20, aCols, 'EdUdf')\n"
        "c := MEMOEDIT(c, 1, 1, 5, 20, .T., [MeUdf])\n"
        "SET KEY -1 TO Help\n"
        "SET KEY 29 TO AcUdf\n"
        "n := ACHOICE(1, 1, 5, 20, aList, .T., cUdf)\n"
        "DBEDIT(1, 1, 5, 20, aCols, &cMac)\n"
        "n := ACHOICE(1, 1, 5, 20, aList, .T., NIL)\n"
        "c := MEMOEDIT(c, 1, 1, 5, 20, .F., .F.)\n"
        "n := ACHOICE(1, 1, 5, 20, aList)\n"
        "DO Plain");
  EndModule();
  Module("B.PRG");
  Lines("FUNCTION AcUdf\nFUNCTION EdUdf\nFUNCTION MeUdf\nPROCEDURE Help\nPROCEDURE Plain");
  EndModule();
  Module("C.PRG");
  Lines("PROCEDURE Help");  // a duplicate of the name
  EndModule();
  p1().DoCalls();
  std::string marks;
  for (const ModuleType& mod : run->model.Modules)
    for (const FuncNode* f : mod.FuncList)
      marks += f->name + "=" + (f->RuntimeCaller ? f->RuntimeCaller : "-") + " ";
  EXPECT_EQ(marks, "Main=- AcUdf=ACHOICE EdUdf=DBEDIT MeUdf=MEMOEDIT Help=SET KEY Plain=- Help=SET KEY ");
  const std::string report = Report();
  EXPECT_NE(report.find("cUdf             Main           A.PRG               7 ACHOICE user function not followed"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("&cMac            Main           A.PRG               8 DBEDIT user function not followed"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("NIL"), std::string::npos) << report;
  EXPECT_EQ(report.find(".F."), std::string::npos) << report;
}

}  // namespace
}  // namespace tarvx::testing
