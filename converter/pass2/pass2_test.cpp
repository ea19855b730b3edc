/*
 * Checks pass 2 of the converter, from single formatting methods up to whole converted modules on
 * disk. The first tests fill a run's model by hand, call one method of the pass and compare the
 * text its formatter holds, and in places the report log as well. The next group writes sources to
 * a temporary directory, registers them, runs the complete pass and reads back the output or the
 * fatal error. The last tests start from a configuration file and sources and run the whole
 * converter, so that what earlier stages record reaches pass 2. A hand-built routine needs its
 * module registered first, because it is attached by module index.
 */
#include "pass2/pass2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/fatal.h"
#include "core/run.h"
#include "core/test_support.h"

namespace tarvx {
namespace {

// A run whose model the tests build by hand, with pass 2 writing into a string.
class PassTwoTest : public ::testing::Test {
 protected:
  PassTwoTest() : run(dir.path(), Channel(&console), Channel(&error)), p2(*run.pass2) {
    run.cfg.source_dir = "src";
    run.cfg.target_dir = "out";
    run.cfg.target_ext = ".cl5";
    run.cfg.database_dir = ".";
    p2.fmt.StartModule(false);
    p2.fmt.Clear();
  }
  // The module index goes into the list of modules unchecked, so RegisterModule must have run
  // before. The node comes from the model and is appended to the module, which makes it visible to
  // whatever walks that module's routines.
  FuncNode* Func(int module, const std::string& name) {
    FuncNode* fp = run.model.MakeFunc();
    fp->name = name;
    fp->module = module;
    run.model.AppendFunc(run.model.Modules[static_cast<size_t>(module)], fp);
    return fp;
  }
  // A dimension also sets the lowest bit of the type, which marks the variable as an array.
  // CreateFunc is given such a node to get the array form of the set/get function, so tests should
  // not set the dimension alone.
  VarNode* Var(VarList& list, const std::string& name, const std::string& dim = "") {
    VarNode* v = run.model.AddToVarList(name, list);
    v->SetDimension(dim);
    if (!dim.empty()) v->type |= 1;
    return v;
  }
  const std::string& Text() { return p2.fmt.ModuleText(); }

  // Members are built in this order: the directory and the two strings must exist before the run
  // that is given them, and the run before the reference to its pass 2. Destruction goes the other
  // way, so the run never outlives its channels' strings.
  testing::TempDir dir;
  std::string console, error;
  tarvx::Run run;
  PassTwoWriter& p2;
};

// The extension may be configured with or without its dot. The name is cut at its first dot, not
// its last: A.B.PRG with PRG gives A.PRG, where a cut at the last dot would have given A.B.PRG.
// The extension is read at the time of the call, so changing it between cases is enough.
TEST_F(PassTwoTest, MakeModName) {
  struct Case {
    const char* ext;
    const char* name;
    const char* out;
  } cases[] = {
      {".cl5", "MAIN.PRG", "MAIN.cl5"},
      {"cl5", "MAIN.PRG", "MAIN.cl5"},
      {".cl5", "NODOT", "NODOT.cl5"},
      {"PRG", "A.B.PRG", "A.PRG"},
  };
  for (const Case& c : cases) {
    run.cfg.target_ext = c.ext;
    EXPECT_EQ(p2.MakeModName(c.name), c.out) << c.name << " with " << c.ext;
  }
}

TEST_F(PassTwoTest, LineContinued) {
  // Words accumulate over calls of get_words until Clear. The first call of LineContinued answers
  // true and also takes the trailing semicolon off the list, which is why the joined words read a,
  // +, b with nothing between.
  run.words.Clear();
  run.words.get_words("x = a + ;\n");
  EXPECT_TRUE(p2.LineContinued());
  run.words.get_words("  b\n");
  EXPECT_FALSE(p2.LineContinued());
  std::string joined;
  for (int k = 0; k < run.words.wcount; ++k) joined += std::string(run.words.Word(k)) + "|";
  EXPECT_EQ(joined, "x|=|a|+|b|");
  run.words.Clear();
  // The semicolon here belongs to the path and is not the last thing on the line, so it must not
  // be taken for a continuation.
  run.words.get_words("SET PATH TO C:\\A;C:\\B\n");
  EXPECT_FALSE(p2.LineContinued());
}

TEST_F(PassTwoTest, FuncHeaderListsCalleesAndCallersAndReportsUnusedRoutines) {
  run.RegisterModule("A.PRG");
  FuncNode* fp = Func(0, "Worker");
  // The leading asterisk keeps this callee out of the printed list, although its length still
  // counts towards the line width.
  fp->CallList.Push("*Undefined");
  for (const char* n : {"Alpha12345", "Bravo12345", "Charlie123", "Delta12345", "Echo123456", "Foxtrot123"})
    fp->CallList.Push(n);
  std::string log = dir / "TARVX.REP";
  ASSERT_TRUE(run.out.OpenLog(log));
  // The report shows the file name of the current module without its directory, and the current
  // line number as it stands. The routine is reported because nothing calls it, which also leaves
  // its list of callers empty.
  run.currModule = "out/A.cl5";
  run.lineNo = 7;
  p2.FuncHeader(fp);
  run.out.CloseLog();
  // 9 + 12 (unprinted) + 5 * 12 = 81 > 75 at Echo123456, which stays on the long line.
  EXPECT_EQ(Text(),
            "// Calls: Alpha12345 Bravo12345 Charlie123 Delta12345 Echo123456 \n"
            "// Calls: Foxtrot123 \n"
            "// Called By: \n");
  char want[200];
  std::snprintf(want, sizeof want, ">Proc not used   %-15s%-15s%6d %-25s\n", "Worker", "A.cl5", 7,
                "Function may not be used");
  EXPECT_EQ(dir.Read("TARVX.REP"), want);
}

TEST_F(PassTwoTest, DoLocalsWritesImplicitsPrivatesCoversAndGetList) {
  run.RegisterModule("A.PRG");
  // The first argument sets the case of keywords, the second that of variable names. Here LOCAL
  // comes out in capitals while nImp and CustNo keep their spelling.
  run.cases.Choose("UPPER", "");
  FuncNode* fp = Func(0, "Main");
  Var(fp->Implicits, "nImp");
  Var(fp->Privates, "A");
  Var(fp->Privates, "B", "[10]");
  // A name in both lists appears twice: in the comment on implicit variables and in the LOCAL
  // line. The comment declares nothing, so the entry among the privates is what gives the variable
  // its declaration.
  Var(fp->Privates, "nImp");
  // Besides its place in the LOCAL line, this name brings the closing assignment of an empty
  // array, which has to follow every declaration of the routine.
  Var(fp->Privates, "GetList");
  Var(fp->Epons, "CustNo");
  p2.DoLocals(fp);
  EXPECT_EQ(Text(),
            "// The following locals have been declared by Tarvex\n"
            "// nImp \n"
            "LOCAL A, B[10], nImp, GetList\n"
            "// These locals cover set/get variables where lvalues are needed\n"
            "LOCAL CustNo\n"
            "GETLIST := {}\n");
}

// The MEMVAR line of DoLocals: the names a routine reaches as memory variables, each once,
// without dimension, after the LOCAL lines and before PARAMETERS; none for a name the routine
// or its module declares otherwise, nor for a field of a known database (reported instead).
TEST_F(PassTwoTest, DoLocalsDeclaresTheMemvarsItReaches) {
  // A dBASE III header with these character fields.
  auto dbf = [](std::initializer_list<const char*> fields) {
    // The layout is a 32-byte file header, one 32-byte descriptor for each field and a carriage
    // return that ends the descriptors. Bytes that are not set stay zero.
    std::string h(32, '\0');
    h[0] = 3;
    for (const char* f : fields) {
      std::string d(32, '\0');
      // The replaced span is as long as the name, so the descriptor keeps its 32 bytes. A name has
      // to fit in the 11 bytes before the type byte at offset 11.
      d.replace(0, std::strlen(f), f);
      d[11] = 'C';
      h += d;
    }
    return h + '\r';
  };
  run.schemas.RegisterDBase(dbf({"NAME", "CREDIT"}), "CUST.DBF");
  // TOTAL is the name of a database and a field of a later one.
  run.schemas.RegisterDBase(dbf({"X"}), "TOTAL.DBF");
  run.schemas.RegisterDBase(dbf({"TOTAL"}), "ORDERS.DBF");
  run.RegisterModule("A.PRG");
  run.currModule = "out/A.cl5";
  // The static belongs to the module that all cases share. It matters in the second case, where
  // nStat is used by the routine and must be left out of the MEMVAR line.
  Var(run.model.Modules[0].Statics, "nStat");
  struct Case {
    const char* what;
    void (*build)(FuncNode* f, Model& m);
    const char* text;
    const char* report;
  } cases[] = {
      {"kept privates, then a caller's privates, then GetList",
       [](FuncNode* f, Model& m) {
         // Privates that are also in the kept list move from the LOCAL line to MEMVAR, so only
         // nLoc remains local. The dimension of aB is dropped there, and the later NA adds nothing
         // because names are compared without regard to case.
         for (VarList* l : {&f->Privates, &f->KeptPrivates}) {
           m.AddToVarList("nA", *l);
           m.AddToVarList("aB", *l)->SetDimension("[10]");
         }
         m.AddToVarList("nLoc", f->Privates);
         m.AddToVarList("cC", f->KeptUses);
         m.AddToVarList("NA", f->KeptUses);
         f->PublicGetList = 1;
       },
       "local nLoc\nmemvar nA, aB, cC, GETLIST\n", ""},
      {"declared otherwise: parameter, LOCAL, STATIC, FIELD, cover, private made local, MEMVAR, module static",
       [](FuncNode* f, Model& m) {
         m.AddToVarList("p", f->Params);
         m.AddToVarList("p", f->KeptParams);
         m.AddToVarList("GetList", f->Locals);
         // The flag would add GETLIST to the MEMVAR line, as in the case before, but the routine
         // already declares GetList as a LOCAL.
         f->PublicGetList = 1;
         m.AddToVarList("nS", f->Statics);
         m.AddToVarList("fF", f->Fields);
         m.AddToVarList("cE", f->Epons);
         m.AddToVarList("nL", f->Privates);
         m.AddToVarList("nM", f->Memvars);
         // Of these names only nUse has no other declaration, so it alone reaches the MEMVAR line.
         // The other seven each test one reason for leaving a name out.
         for (const char* n : {"p", "nS", "fF", "cE", "nL", "nM", "nStat", "nUse"}) m.AddToVarList(n, f->KeptUses);
       },
       "local nL\n// These locals cover set/get variables where lvalues are needed\nlocal cE\nmemvar nUse\n"
       "PARAMETERS p\n",
       ""},
      {"fields of known databases stay undeclared and are reported",
       [](FuncNode* f, Model& m) {
         // The variable is entered twice with the same line, yet one report line is expected. The
         // lower-case spelling matches the field NAME and is reported as the source wrote it.
         m.AddToVarList("name", f->Privates)->lineNo = 4;
         m.AddToVarList("name", f->KeptPrivates)->lineNo = 4;
         m.AddToVarList("Total", f->KeptUses)->lineNo = 9;
         m.AddToVarList("cOk", f->KeptUses);
       },
       "memvar cOk\n",
       "name             F              A.cl5               4 memvar or field of a DBF \n"
       "Total            F              A.cl5               9 memvar or field of a DBF \n"},
      {"only fields: no MEMVAR line", [](FuncNode* f, Model& m) { m.AddToVarList("CREDIT", f->KeptUses); }, "",
       "CREDIT           F              A.cl5               0 memvar or field of a DBF \n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    FuncNode* fp = Func(0, "F");
    c.build(fp, run.model);
    // The report is compared as a whole, so each case logs to a file of its own and sees no lines
    // from earlier cases.
    const std::string log = "R" + std::to_string(n++) + ".REP";
    ASSERT_TRUE(run.out.OpenLog(dir / log));
    // The formatter belongs to the fixture and still holds the text of the case before. Without
    // this restart the exact comparison would fail from the second case on.
    p2.fmt.StartModule(false);
    p2.fmt.Clear();
    p2.DoLocals(fp);
    run.out.CloseLog();
    EXPECT_EQ(Text(), c.text) << c.what;
    EXPECT_EQ(dir.Read(log), c.report) << c.what;
  }
}

TEST_F(PassTwoTest, DoLocalsAtAnIndentationWritesTheSeparatingLineOfSpaces) {
  run.RegisterModule("A.PRG");
  run.cfg.TabWidth = 3;
  FuncNode* fp = Func(0, "F");
  Var(fp->Epons, "X");
  // One level at a tab width of 3 gives three blanks. They stand alone on the separating line and
  // come before both lines that DoLocals writes after it.
  p2.fmt.IncTab(1);
  p2.fmt.NewLine();
  p2.DoLocals(fp);
  EXPECT_EQ(Text(), "   \n   // These locals cover set/get variables where lvalues are needed\n   local X\n");
}

TEST_F(PassTwoTest, ImplicitsCommentBreaksAfter78Characters) {
  run.RegisterModule("A.PRG");
  FuncNode* fp = Func(0, "F");
  std::string names[8] = {"a234567890", "b234567890", "c234567890", "d234567890",
                          "e234567890", "f234567890", "g234567890", "h234567890"};
  // The width is tested after a name is added: six names give 3 + 66 = 69, which is still within
  // the limit, so the seventh joins the same line and takes it past 78.
  for (const std::string& n : names) Var(fp->Implicits, n);
  p2.DoLocals(fp);
  // "// " + 7 names of 11 = 80 > 78: the line is written after the seventh; then the eighth.
  EXPECT_EQ(Text(),
            "// The following locals have been declared by Tarvex\n"
            "// a234567890 b234567890 c234567890 d234567890 e234567890 f234567890 g234567890 \n"
            "// h234567890 \n");
}

TEST_F(PassTwoTest, ListEpons) {
  VarList list;
  Var(list, "CustNo");
  Var(list, "nSum");
  // The case of names is applied to both halves of the output, so CustNo becomes CUSTNO(CUSTNO).
  run.cases.Choose("", "UPPER");
  p2.ListEpons(list);
  EXPECT_EQ(Text(), "CUSTNO(CUSTNO)\nNSUM(NSUM)\n");
}

// Both templates return the value held before the call, so a caller can read and write through one
// function. The scalar one assigns only when its argument is not NIL. The array one goes by its
// first argument: NIL returns the whole array, an array replaces it, and a number selects one
// element, which is assigned if a second argument is given.
TEST_F(PassTwoTest, SetGetFunctionTemplates) {
  VarList pubs;
  VarNode* scalar = Var(pubs, "CUSTNO");
  VarNode* array = Var(pubs, "aList", "[5]");
  p2.CreateFunc(scalar);
  p2.CreateFunc(array);
  // Whatever follows the last function has to start on a line of its own. Writing the end marker
  // right after CreateFunc shows that the template closes its last line.
  p2.fmt.fout("// End of file");
  p2.fmt.NewLine();
  EXPECT_EQ(Text(),
            "FUNCTION CUSTNO( xNewVal )\n"
            "LOCAL xReturn := CUSTNO\n"
            "IF xNewVal <> NIL\n"
            "    CUSTNO := xNewVal\n"
            "ENDIF\n"
            "RETURN xReturn\n"
            "\n"
            "FUNCTION aList( xIndex, xParam )\n"
            "LOCAL xOldVal\n"
            "IF xIndex == NIL\n"
            "xOldVal := aList\n"
            "ELSEIF VALTYPE( xIndex ) == \"A\"\n"
            "   xOldVal := aList\n"
            "    aList := xIndex\n"
            "ELSEIF VALTYPE( xIndex ) == \"N\"\n"
            "   xOldVal := aList[ xIndex ]\n"
            "   IF xParam != NIL\n"
            "    aList[ xIndex ] := xParam\n"
            "   ENDIF\n"
            "ENDIF\n"
            "return xOldVal\n"
            "// End of file\n");
}

TEST_F(PassTwoTest, SetGetFunctionInLowerCaseCasesTheNameInPlace) {
  run.cases.Choose("LOWER", "LOWER");
  VarList pubs;
  VarNode* v = Var(pubs, "CustNo");
  p2.CreateFunc(v);
  p2.fmt.NewLine();
  // The casing changes the variable node itself and not just the text written, so any later use of
  // the node sees custno. Keywords follow the chosen case too, while NIL and the fixed names
  // xNewVal and xReturn keep their spelling.
  EXPECT_EQ(v->name, "custno");
  EXPECT_EQ(Text(),
            "function custno( xNewVal )\n"
            "local xReturn := custno\n"
            "if xNewVal <> NIL\n"
            "    custno := xNewVal\n"
            "endif\n"
            "return xReturn\n"
            "\n");
}

TEST_F(PassTwoTest, ModHeaderBlock) {
  run.currModule = "out/main.cl5";
  p2.ModHeader(0);
  const std::string& t = Text();
  std::string slashes(63, '/');
  std::string head = slashes + "\n//\n//  Module : MAIN.CL5\n//\n//  Created by TARVEX Version 1.08\n//  on ";
  ASSERT_EQ(t.substr(0, head.size()), head) << t;
  std::string rest = t.substr(head.size());
  // The date: "Www Mmm dd hh:mm:ss yyyy", 24 characters, then an empty line.
  ASSERT_GE(rest.size(), 25u) << t;
  EXPECT_EQ(rest[24], '\n') << t;
  // The date differs on every run, so only its separators are compared. Offsets 3, 7, 10 and 19
  // hold blanks and offsets 13 and 16 hold colons, which joined in order give three blanks, two
  // colons and a blank.
  EXPECT_EQ(rest.substr(3, 1) + rest.substr(7, 1) + rest.substr(10, 1) + rest.substr(13, 1) + rest.substr(16, 1) +
                rest.substr(19, 1),
            "   :: ")
      << t;
  EXPECT_EQ(rest.substr(24), "\n\n//\n" + slashes + "\n") << t;
}

// Writing whole modules from a model built by hand (no statements that need rewriting).
class ModuleWriterTest : public PassTwoTest {
 protected:
  // A run that reads src/ and writes out/*.cl5 of the test directory.
  void Directories(tarvx::Run& r) {
    r.cfg.source_dir = "src";
    r.cfg.target_dir = "out";
    r.cfg.target_ext = ".cl5";
  }
  // The placeholder file makes the output directory exist. Pass 2 does not create it: a missing
  // target directory is a fatal error.
  void Source(const std::string& name, const std::string& text) {
    dir.Write("src/" + name, text);
    dir.Write("out/.keep", "");
  }
  // Replaces the date, from its marker to the line end, by a fixed word so that whole files can be
  // compared. Text without the marker comes back unchanged. In a CR LF file the CR of that line
  // would go with the date, so the test for such files reads the output directly.
  std::string Body(const std::string& name) {
    std::string t = dir.Read("out/" + name);
    size_t p = t.find("//  on ");
    if (p == std::string::npos) return t;
    size_t e = t.find('\n', p);
    return t.substr(0, p) + "//  on DATE" + t.substr(e);
  }
  // The fatal error pass 2 ends with; a pass that ends without one fails the test.
  std::optional<FatalError> PassTwoFatal() {
    try {
      run.pass2->PassTwo();
    } catch (const FatalError& e) {
      return e;
    }
    ADD_FAILURE() << "no fatal error";
    return std::nullopt;
  }
};

TEST_F(ModuleWriterTest, HeaderStaticsModuleFunctionTextAndSetGet) {
  std::string hdr = std::string(63, '/') + "\n//\n//  Module : A.CL5\n//\n//  Created by TARVEX Version 1.08\n"
                    "//  on DATE\n\n//\n" + std::string(63, '/') + "\n";
  for (int tree = 1; tree >= 0; --tree) {
    // Each round has a run of its own, since modules and publics added by hand would otherwise
    // carry over. The fixture configures only its own run, so the directories have to be set again
    // here.
    tarvx::Run r(dir.path(), Channel(&console), Channel(&error));
    Directories(r);
    r.cfg.TreeArgs = tree;
    r.cfg.IncFile = "std.ch";
    Source("A.PRG", "TEXT\n  raw  = text\nENDTEXT\n\n");
    r.RegisterModule("A.PRG");
    ModuleType& m = r.model.Modules[0];
    // This flag leads to the remark that the procedure is named after its module, and the routine
    // A then gets a procedure header with its parameter, although the source contains no such
    // header.
    m.ModFuncFlag = 1;
    m.GetList = 1;
    FuncNode* fp = r.model.MakeFunc();
    fp->name = "A";
    r.model.AppendFunc(m, fp);
    r.model.AddToVarList("p1", fp->Params);
    // An inherited static is only listed in a comment. It gets no declaration from this list.
    r.model.AddToVarList("nInh", m.TreeStatics);
    r.model.AddToVarList("sOwn", m.Statics);  // declared by the source itself
    VarNode* pub = r.model.AddToVarList("CUSTNO", r.model.PublicList);
    pub->module = 0;
    pub->DeclareFlag = 1;
    pub->used_outside = 1;
    VarNode* arr = r.model.AddToVarList("aTab", r.model.PublicList);
    arr->module = 0;
    arr->DeclareFlag = 1;
    // A public that no other module uses still becomes a static of its module, here with its
    // dimension, but gets no set/get function. CUSTNO above is marked as used outside and gets
    // both.
    arr->used_outside = 0;
    arr->SetDimension("[3]");
    arr->type = 1;
    r.pass2->PassTwo();
    std::string want = hdr +
                       "#include \"std.ch\"\n"
                       "// The following vars were made static because they were 'inherited'\n"
                       "// nInh \n"
                       "// A static GETLIST has been requested for modules with gets/reads\n"
                       "static GETLIST := {} \n"
                       "// The following statics were declared 'PUBLIC' in the S87 code\n" +
                       std::string(tree ? "" : "// OR were inherited.\n") +
                       "// If they are used outside this module there\n"
                       "// will be a set/get function with the same name as the var in this module\n"
                       "static CUSTNO, aTab[3]\n"
                       "// This procedure named after its module\n"
                       "procedure A( p1 )\n"
                       "TEXT\n  raw  = text\nENDTEXT\n"
                       "\n"
                       "FUNCTION CUSTNO( xNewVal )\n"
                       "LOCAL xReturn := CUSTNO\n"
                       "IF xNewVal <> NIL\n"
                       "    CUSTNO := xNewVal\n"
                       "ENDIF\n"
                       "RETURN xReturn\n"
                       "// End of file\n";
    EXPECT_EQ(Body("A.cl5"), want) << "TREEARGS " << tree;
    EXPECT_NE(console.find("\nWriting Module 'out/A.cl5'\n."), std::string::npos) << console;
  }
}

TEST_F(ModuleWriterTest, CrlfSourceGivesCrlfOutput) {
  Source("A.PRG", "TEXT\r\nx\r\nENDTEXT\r\n\r\n");
  run.RegisterModule("A.PRG");
  run.pass2->PassTwo();
  std::string t = dir.Read("out/A.cl5");
  EXPECT_NE(t.find("//\r\n//  Module : A.CL5\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("TEXT\r\nx\r\nENDTEXT\r\n\r\n// End of file\r\n"), std::string::npos) << t;
  // Looks at every line end in the output, including those of the header and the end marker, which
  // the writer makes itself and does not copy from the source.
  for (size_t k = 0; k < t.size(); ++k)
    if (t[k] == '\n') {
      ASSERT_TRUE(k > 0 && t[k - 1] == '\r') << "bare LF at " << k << " in\n" << t;
    }
}

// A TEXT block on the module's last lines, without a final line end, still leaves what the
// writer appends (set/get function, end marker) on lines of their own.
TEST_F(ModuleWriterTest, TextBlockWithoutFinalLineEndKeepsTheNextLineApart) {
  const struct {
    const char* src;
    const char* tail;  // the end of the module text
  } cases[] = {
      {"TEXT\nabc\nENDTEXT", "TEXT\nabc\nENDTEXT\nFUNCTION CUSTNO( xNewVal )\n"},
      {"TEXT\nabc", "TEXT\nabc\nFUNCTION CUSTNO( xNewVal )\n"},
  };
  for (const auto& c : cases) {
    tarvx::Run r(dir.path(), Channel(&console), Channel(&error));
    Directories(r);
    Source("A.PRG", c.src);
    r.RegisterModule("A.PRG");
    VarNode* pub = r.model.AddToVarList("CUSTNO", r.model.PublicList);
    pub->module = 0;
    // The mark for use outside the module is left as AddToVarList sets it, and that is enough for
    // the set/get function to be written. Tests that want none have to clear it.
    pub->DeclareFlag = 1;
    r.pass2->PassTwo();
    std::string t = Body("A.cl5");
    EXPECT_NE(t.find(c.tail), std::string::npos) << "source «" << c.src << "» gave\n" << t;
    EXPECT_NE(t.find("RETURN xReturn\n// End of file\n"), std::string::npos) << t;
  }
}

// The statements of a line are written on one line where that stays code: a ";" that is
// text of its statement keeps the blanks it had, a statement that writes nothing leaves
// its comment, and a line that ends in a comment takes no statement after it.
TEST_F(ModuleWriterTest, StatementsOfALineShareIt) {
  // In the second case PARAMETERS writes no code, so only its comment follows the assignment. In
  // the READVAR case the added caution ends in a comment line; y := 1 on that line would become
  // part of the comment, so it starts a new one.
  const struct {
    const char* src;
    const char* body;  // what follows the header
  } cases[] = {
      {"FIND abc;def\nFIND abc ; def\nRUN a;b\n", "FIND abc;def \nFIND abc ; def \nRUN a;b \n"},
      {"x = 1 ; PARAMETERS a /* kept */\n", "x := 1 ; /* kept */ \n"},
      {"x = 1 ; PARAMETERS a\ny = 2\n", "x := 1 \ny := 2 \n"},
      // The blank of a continued line goes where the walk writes words, not into STORE's.
      {"STORE 0 TO a, ;\n b\n? a, ;\n b\n", "a := b := 0 \n? a,  b \n"},
      {"x = READVAR() ; y = 1\n",
       "x := READVAR() \n// TARVEX - Caution\n// A call to 'readvar' followed by a macro can \n"
       "// be replaced by use of 'getactive' and 'varget'\n// x := GetActive():varget()\ny := 1 \n"},
      {"  /* alone */  \n\tx = 1 /* two\n lines */\n", "  /* alone */  \nx := 1 /* two\n lines */ \n"},
  };
  for (const auto& c : cases) {
    tarvx::Run r(dir.path(), Channel(&console), Channel(&error));
    Directories(r);
    Source("A.PRG", c.src);
    r.RegisterModule("A.PRG");
    r.pass2->PassTwo();
    std::string t = Body("A.cl5");
    // The opening row of slashes has no comment line before it, so this text is found only at the
    // closing row. What follows is the converted body, compared exactly up to the end marker.
    const std::string header_end = "//\n" + std::string(63, '/') + "\n";
    const size_t start = t.find(header_end);
    ASSERT_NE(start, std::string::npos) << t;
    EXPECT_EQ(t.substr(start + header_end.size()), std::string(c.body) + "// End of file\n") << c.src;
  }
}

// The static declaration starts at the first public; a STATIC that the source declares itself
// is never repeated there, even when a public of the module has its name, while a static
// that resolution added by name for a GET (name only, marked used outside) is declared with
// the public's dimension.
TEST_F(ModuleWriterTest, StaticDeclarationTakesGetStaticsButNotTheSourcesOwn) {
  Source("A.PRG", "x = 1\n");
  run.RegisterModule("A.PRG");
  ModuleType& m = run.model.Modules[0];
  VarNode* own = run.model.AddToVarList("sX", m.Statics);  // STATIC sX at module level, line 1
  // The cleared mark and the line number make this look like a static read from the source. The
  // entry for gv below has neither, which is how one added for a GET is recognised.
  own->used_outside = 0;
  own->lineNo = 1;
  run.model.AddToVarList("gv", m.Statics);  // added by name for a GET on the public gv
  // The public sX comes first and is skipped, so the declaration has to begin with gv and no stray
  // comma.
  for (const char* n : {"sX", "gv", "CUSTNO"}) {
    VarNode* pub = run.model.AddToVarList(n, run.model.PublicList);
    pub->module = 0;
    pub->DeclareFlag = 1;
    pub->used_outside = 0;
    if (std::string(n) == "gv") {
      // The dimension is written exactly as stored, with its blanks, which gives gv [ 2 ] in the
      // output.
      pub->SetDimension(" [ 2 ]");
      pub->type = 1;
    }
  }
  run.pass2->PassTwo();
  std::string t = Body("A.cl5");
  EXPECT_NE(t.find("in this module\nstatic gv [ 2 ], CUSTNO\n"), std::string::npos) << t;
}

TEST_F(ModuleWriterTest, RefusesToOverwriteASource) {
  const std::string src = "TEXT\nkeep me\nENDTEXT\n";
  Source("A.PRG", src);
  Source("B.PRG", src);
  // With this directory and extension the output path of each module is the path of its own
  // source. The pass must stop at the first module, before it opens anything for writing, so both
  // sources are compared afterwards.
  run.cfg.target_dir = "src";
  run.cfg.target_ext = "PRG";
  run.RegisterModule("A.PRG");
  run.RegisterModule("B.PRG");
  if (const auto e = PassTwoFatal()) {
    EXPECT_EQ(e->errnum, FailClass::OutputFile);
    EXPECT_NE(e->text.find("src/A.PRG"), std::string::npos) << e->text;
  }
  EXPECT_EQ(dir.Read("src/A.PRG"), src);
  EXPECT_EQ(dir.Read("src/B.PRG"), src);
}

// Root passes every permission: run as root, the pass goes on in a child process as the user
// nobody, who may read the sources but not write into out/.
TEST_F(ModuleWriterTest, UnwritableTargetIsFatal) {
  Source("A.PRG", "\n");
  dir.Write("out/.keep", "");
  ASSERT_EQ(chmod((dir / "out").c_str(), 0555), 0);
  run.RegisterModule("A.PRG");
  // What the pass ends in: "" for the fatal error that names out/A.cl5.
  const auto pass = [&]() -> std::string {
    try {
      run.pass2->PassTwo();
      return "no fatal error";
    } catch (const FatalError& e) {
      return e.errnum == FailClass::OutputFile && e.text == "out/A.cl5"
                 ? ""
                 : "fatal error " + std::to_string(static_cast<int>(e.errnum)) + ": " + e.text;
    }
  };
  if (geteuid() != 0) {
    EXPECT_EQ(pass(), "");
  } else {
    constexpr uid_t kNobody = 65534;
    // The user nobody has to be able to enter the temporary directory, or the sources could not be
    // read and the test would say nothing about writing.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Supplementary groups and the group id are given up before the user id, since after setuid
      // the process no longer has the right to change them.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
      // Access checks against the real user id, which setuid has changed as well when called by
      // root, so the answer holds for nobody.
      if (access((dir / "src/A.PRG").c_str(), R_OK) != 0) _exit(4);
      // Leaving by _exit runs no destructors or exit handlers, so the fixture is taken down and
      // the results are reported in the parent alone.
      _exit(pass().empty() ? 0 : 1);
    }
    int ws = 0;
    ASSERT_EQ(waitpid(pid, &ws, 0), pid);
    // Death by a signal is mapped above 128, for example signal 11 to 139, so it cannot be
    // mistaken for one of the child's own codes.
    const int code = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    if (code == 4)
      GTEST_SKIP() << "running as root, and the user nobody cannot reach " << dir.path()
                   << ": set TMPDIR to a directory that every user can enter, such as /tmp";
    EXPECT_EQ(code, 0) << "as the user nobody: 1 is no fatal error or another one, 3 cannot become nobody";
  }
  // Gives back write permission, without which an ordinary user could not remove the files in the
  // directory.
  chmod((dir / "out").c_str(), 0755);
}

TEST_F(ModuleWriterTest, TargetThatIsAFileIsFatal) {
  Source("A.PRG", "\n");
  dir.Write("plain", "x");
  run.cfg.target_dir = "plain";
  run.RegisterModule("A.PRG");
  if (const auto e = PassTwoFatal()) {
    EXPECT_EQ(e->errnum, FailClass::OutputFile);
    EXPECT_EQ(e->text, "plain/A.cl5");
  }
  // The file that stands where a directory was expected must keep its content, so the failed
  // attempt may not replace it.
  EXPECT_EQ(dir.Read("plain"), "x");
}

TEST_F(ModuleWriterTest, MissingTargetDirectoryIsFatal) {
  dir.Write("src/A.PRG", "\n");
  run.cfg.target_dir = "nowhere";
  run.RegisterModule("A.PRG");
  if (const auto e = PassTwoFatal()) {
    EXPECT_EQ(e->errnum, FailClass::OutputFile);
    EXPECT_EQ(e->text, "nowhere/A.cl5");
  }
  EXPECT_FALSE(dir.Exists("nowhere"));
}

}  // namespace
}  // namespace tarvx

namespace tarvx {
namespace {

// The used-outside marks that the rewriting will set are settled before the first module is
// written, so the owner (written first) has every set/get function that a later module calls.
TEST(SettleUsedOutside, OwnerWrittenFirstHasTheSetGetFunction) {
  // A read of nTot in B turns into the call nTot(), which works only if A.cl5 defines that
  // function. The cases vary where the name stands and what comes before it, since a use missed
  // when the marks are settled would leave B calling a function that A lacks.
  const struct {
    const char* what;
    const char* user;  // B.PRG; A.PRG owns the public nTot and calls B
    const char* call;  // what B.cl5 must hold
  } cases[] = {
      {"RETURN line", "FUNCTION B\nRETURN nTot\n", "RETURN nTot() "},
      {"name in another letter case", "FUNCTION B\nRETURN NTOT\n", "RETURN NTOT() "},
      {"name on a continuation line", "FUNCTION B\nRETURN 1 + ;\n  nTot\n", "nTot() "},
      {"SUM target that is a private", "PROCEDURE B\nPRIVATE nTot\nSUM nAmt TO nTot\n", "nTot := nTot()\n"},
      {"line after a TEXT block", "PROCEDURE B\nTEXT\nnothing\nENDTEXT\nRETURN nTot\n", "RETURN nTot() "},
      {"line after a comment ending in ;", "FUNCTION B\n* see below ;\nRETURN nTot\n", "RETURN nTot() "},
      {"line after a directive", "FUNCTION B\n#define X nTot\nRETURN nTot\n", "RETURN nTot() "},
      {"line indented by control characters", "FUNCTION B\n\t\f RETURN nTot\n", "RETURN nTot() "},
      {"routine header abbreviated, in lower case and indented",
       "PROCEDURE B\nPRIVATE nTot\nnTot = 1\n  func C\nRETURN nTot\n", "RETURN nTot() "},
  };
  for (const auto& c : cases) {
    // A new directory for each case keeps an output file of an earlier case from satisfying the
    // checks.
    testing::TempDir dir;
    dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\nDATABASEDIR=.\n");
    dir.Write("src/A.PRG", "PROCEDURE A\nPUBLIC nTot\nnTot = 0\nDO B\n");
    dir.Write("src/B.PRG", c.user);
    dir.Write("out/.keep", "");
    testing::RunResult r = testing::RunConverter(dir, {"-p"});
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.console << r.error;
    std::string a = dir.Read("out/A.cl5"), b = dir.Read("out/B.cl5");
    EXPECT_NE(b.find(c.call), std::string::npos) << c.what << ": B.PRG «" << c.user << "» gave\n" << b;
    EXPECT_NE(a.find("FUNCTION nTot( xNewVal )"), std::string::npos) << c.what << ": A.cl5 is\n" << a;
  }
}

// A public used only inside its own module, or elsewhere only where a routine declares its
// name, gets no set/get function.
TEST(SettleUsedOutside, OwnUseAloneMarksNothing) {
  testing::TempDir dir;
  dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\nDATABASEDIR=.\n");
  dir.Write("src/A.PRG", "PROCEDURE A\nPUBLIC nTot\nnTot = 0\nRETURN nTot\nDO B\n");
  // The private declaration hides the public, so this use does not count as one from outside. The
  // remaining uses are in A itself.
  dir.Write("src/B.PRG", "FUNCTION B\nPRIVATE nTot\nRETURN nTot\n");
  dir.Write("out/.keep", "");
  testing::RunResult r = testing::RunConverter(dir, {"-p"});
  ASSERT_EQ(r.status, 0) << r.console << r.error;
  std::string a = dir.Read("out/A.cl5");
  EXPECT_EQ(a.find("FUNCTION nTot"), std::string::npos) << a;
}

// A GET with a RANGE clause on a set/get public calls CheckRange; an application without
// a routine of that name gets a module that defines it, under a name no converted module
// has, with the line ends of the first module that calls it.
TEST(CheckRangeModule, WrittenWhenCalledAndNotDefined) {
  // The public lives in A and the GET in B, so nQty is reached through its set/get function and
  // the RANGE clause has to become a call of CheckRange.
  const std::string kOwner = "PROCEDURE A\nPUBLIC nQty\nnQty = 1\nDO B\nRETURN\n";
  const std::string kRangeGet = "PROCEDURE B\n@ 1, 1 GET nQty RANGE 1, 9\nREAD\nRETURN\n";
  // Names are compared without regard to case: a routine called checkrange counts as the
  // definition, and chkrange.prg takes the first module name. A digit then replaces the last
  // letter, which keeps eight characters; CHKRANG1 is taken too, so CHKRANG2 is used. In the CR LF
  // case B decides the line ends although C, which also calls the function, has plain LF.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> modules;  // beside A.PRG
    const char* written;  // the module written, "" for none
    bool crlf;
  } cases[] = {
      {"called, not defined", {{"B.PRG", kRangeGet}}, "CHKRANGE.cl5", false},
      {"defined by the application",
       {{"B.PRG", kRangeGet}, {"C.PRG", "FUNCTION checkrange\nPARAMETERS x, lo, hi\nRETURN x >= lo .AND. x <= hi\n"}},
       "", false},
      {"a module has the name",
       {{"B.PRG", kRangeGet}, {"chkrange.prg", "PROCEDURE Other\n? 1\nRETURN\n"}, {"CHKRANG1.PRG", "? 2\n"}},
       "CHKRANG2.cl5", false},
      {"the first caller has CR LF line ends",
       {{"B.PRG", "PROCEDURE B\r\n@ 1, 1 GET nQty RANGE 1, 9\r\nREAD\r\nRETURN\r\n"}, {"C.PRG", kRangeGet}},
       "CHKRANGE.cl5", true},
      {"the caller ends inside a block", {{"B.PRG", "PROCEDURE B\nIF .T.\n@ 1, 1 GET nQty RANGE 1, 9\n"}},
       "CHKRANGE.cl5", false},
      {"a RANGE on a private keeps its clause", {{"B.PRG", "PROCEDURE B\nPRIVATE n\n@ 1, 1 GET n RANGE 1, 9\n"}}, "",
       false},
  };
  for (const auto& c : cases) {
    // The result must not depend on the number of threads. In particular, the first caller is not
    // simply the module that a thread happens to finish first.
    for (int threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
      testing::TempDir dir;
      dir.Write("TARVX.CFG", "SOURCEDIR=src\nTARGETDIR=out\nDATABASEDIR=.\nTABWIDTH=3\n");
      dir.Write("src/A.PRG", kOwner);
      std::vector<std::string> want = {"A.cl5"};
      for (const auto& [name, text] : c.modules) {
        dir.Write("src/" + name, text);
        want.push_back(name.substr(0, name.find('.')) + ".cl5");
      }
      if (*c.written) want.push_back(c.written);
      dir.Write("out/.keep", "");
      std::string console, error;
      int status;
      {
        // The run is driven directly so that the thread count can be set before it starts. It goes
        // out of scope before the report is read, while the strings behind its channels live on.
        tarvx::Run run(dir.path(), Channel(&console), Channel(&error));
        run.pass2->threads = threads;
        status = run.Main({"-p"});
      }
      ASSERT_EQ(status, 0) << console << error;
      const std::string report = dir.Read("TARVX.REP");
      std::vector<std::string> got;
      for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
        if (e.path().filename() != ".keep") got.push_back(e.path().filename().string());
      // A directory is listed in no particular order, so both lists are sorted. Comparing them
      // whole also catches a module that should not have been written.
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want);
      if (!*c.written) {
        EXPECT_EQ(console.find("CheckRange for the converted RANGE clauses"), std::string::npos) << console;
        EXPECT_EQ(report.find(">CHECKRANGE"), std::string::npos) << report;
        continue;
      }
      const std::string nl = c.crlf ? "\r\n" : "\n";
      const std::string text = dir.Read(std::string("out/") + c.written);
      std::string upper = c.written;
      // The module header shows its file name in capitals. The cast is needed because toupper is
      // undefined for negative values, which a plain char may have.
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_NE(text.find("//  Module : " + upper + nl), std::string::npos) << text;
      const std::string body = "FUNCTION CheckRange( x, lo, hi )" + nl + "RETURN lo <= x .AND. x <= hi" + nl +
                               "// End of file" + nl;
      // Compares just the end of the file. The minimum keeps the start offset from wrapping around
      // when the text is shorter than the expected body; the whole text is then compared and the
      // check fails normally.
      EXPECT_EQ(text.substr(text.size() - std::min(text.size(), body.size())), body) << text;
      if (!c.crlf) {
        EXPECT_EQ(text.find('\r'), std::string::npos) << text;
      }
      // The totals come straight after this message, which shows that the added module is written
      // after all converted ones.
      EXPECT_NE(console.find("\nWriting Module 'out/" + std::string(c.written) +
                             "' : CheckRange for the converted RANGE clauses\n\nTotal data space"),
                std::string::npos)
          << console;
      char line[128];
      // The file name is padded to 15 characters, so CHKRANGE.cl5 with its 12 is followed by three
      // more blanks. The line number is 0, as the routine stands in no source.
      std::snprintf(line, sizeof line, ">CHECKRANGE    : CheckRange     %-15s     0 routine written for RANGE\n",
                    c.written);
      EXPECT_NE(report.find(line), std::string::npos) << report;
    }
  }
}

}  // namespace
}  // namespace tarvx
