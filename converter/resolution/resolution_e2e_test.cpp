// Whole runs of small applications: pass 1 builds the model from the source files, the
// resolution passes settle every variable; the model afterwards, the console lines of the
// resolution and the report lines are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "core/test_support.h"
#include "resolution/resolver.h"

namespace tarvx {
namespace {

struct Conversion {
  std::string console, error;
  std::unique_ptr<tarvx::Run> run;
  int status = 0;
  std::string report;

  // The console from the first resolution heading up to the totals.
  std::string Resolution() const {
    size_t b = console.find("\nResolving variables");
    size_t e = console.find("\n\nTotal data space");
    if (b == std::string::npos) return "<no resolution>";
    return console.substr(b, e == std::string::npos ? std::string::npos : e - b);
  }
  // The report lines between the column heading and the totals.
  std::string Findings() const {
    std::string head = std::string(78, '-') + "\n\n";
    size_t b = report.find(head);
    size_t e = report.find("\n\nTotal data space");
    if (b == std::string::npos || e == std::string::npos) return "<no report>";
    b += head.size();
    return e >= b ? report.substr(b, e - b) : "";
  }
  FuncNode* Func(const char* name) const { return run->model.GetFunP(std::string_view(name)); }
  const ModuleType& Module(int i) const { return run->model.Modules[static_cast<size_t>(i)]; }
  std::string All() const { return "console:\n" + console + "\nerror:\n" + error + "\nreport:\n" + report; }
};

std::unique_ptr<Conversion> Convert(const testing::TempDir& dir) {
  auto c = std::make_unique<Conversion>();
  c->run = std::make_unique<tarvx::Run>(dir.path(), Channel(&c->console), Channel(&c->error));
  c->status = c->run->Main({});
  c->report = dir.Read("TARVX.REP");
  return c;
}

// Names of a list, with module and line of each record.
std::string Names(const VarList& l) {
  std::string s;
  for (const VarNode* v : l)
    s += (s.empty() ? "" : " ") + v->name + "@" + std::to_string(v->module) + ":" + std::to_string(v->lineNo) +
         (v->used_outside ? "*" : "");
  return s;
}

std::string DbfHeader(const std::vector<std::string>& fields) {
  std::string h(32, '\0');
  h[0] = 3;
  for (const std::string& f : fields) {
    std::string d(32, '\0');
    d.replace(0, f.size(), f);
    d[11] = 'C';
    h += d;
  }
  return h + '\r';
}

struct Case {
  const char* what;
  const char* cfg;
  std::vector<std::pair<std::string, std::string>> files;
  std::string resolution;  // console of the resolution
  std::string findings;    // report lines
  std::function<void(const Conversion&, const std::string& msg)> model;
};


std::vector<Case> Cases() {
  std::vector<Case> cases;
  // PRIVATE nTotal in Main, assigned in Calc which Main calls.
  cases.push_back(
      {"walk-through",
       "SOURCEDIR=.\n",
       {{"MAIN.PRG", "PROCEDURE Main\nPRIVATE nTotal\nDO Calc\nRETURN\n"},
        {"CALC.PRG", "PROCEDURE Calc\nnTotal = nTotal + 1\nRETURN\n"}},
       "\nResolving variables\nModule : CALC.PRG\n    Function: Calc\nModule : MAIN.PRG\n    Function: Main"
       "\nModule : CALC.PRG\n    Function: Calc\nVar nTotal in Calc(CALC.PRG) resolved in func Main"
       "\nModule : MAIN.PRG\n    Function: Main"
       "\nResolving variables\nModule : CALC.PRG\n    Function: Calc\nModule : MAIN.PRG\n    Function: Main",
       "",
       [](const Conversion& c, const std::string& msg) {
         FuncNode* calc = c.Func("Calc");
         EXPECT_EQ(Names(calc->Params), "nTotal@0:2") << msg;
         EXPECT_EQ(Names(calc->NewParams), "nTotal@0:2") << msg;
         EXPECT_EQ(calc->amended, 1) << msg;
         EXPECT_TRUE(calc->Used.empty() && calc->Assigns.empty()) << msg;
         EXPECT_EQ(Names(c.Func("Main")->Privates), "nTotal@1:2") << msg;
         EXPECT_EQ(c.Func("Main")->amended, 0) << msg;
       }});
  // A declares X, A calls B, B calls C, C reads X.
  const std::vector<std::pair<std::string, std::string>> chain = {
      {"A.PRG", "PROCEDURE A\nPRIVATE X\nX = 1\nDO B\nRETURN\n"},
      {"B.PRG", "PROCEDURE B\nDO C\nRETURN\n"},
      {"C.PRG", "PROCEDURE C\n? X\nRETURN\n"}};
  const std::string chain_console =
      "\nResolving variables\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B"
      "\nModule : C.PRG\n    Function: C"
      "\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B"
      "\nModule : C.PRG\n    Function: C\nVar X in C(C.PRG) resolved in func A"
      "\nResolving variables\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B"
      "\nModule : C.PRG\n    Function: C";
  cases.push_back({"chain, TREEARGS on", "SOURCEDIR=.\n", chain, chain_console, "",
                   [](const Conversion& c, const std::string& msg) {
                     // B's added parameter carries only the name; C's is a copy of its use.
                     EXPECT_EQ(Names(c.Func("B")->Params), "X@0:0*") << msg;
                     EXPECT_EQ(Names(c.Func("B")->NewParams), "X@0:0*") << msg;
                     EXPECT_EQ(Names(c.Func("C")->Params), "X@2:2") << msg;
                     EXPECT_EQ(c.Func("B")->amended, 1) << msg;
                     EXPECT_EQ(c.Func("C")->amended, 1) << msg;
                     EXPECT_EQ(Names(c.Func("A")->Privates), "X@0:2") << msg;
                     EXPECT_TRUE(c.run->model.PublicList.empty()) << msg;
                   }});
  cases.push_back({"chain, TREEARGS off", "SOURCEDIR=.\nTREEARGS=NO\n", chain, chain_console, "",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_TRUE(c.Func("A")->Privates.empty()) << msg;
                     EXPECT_EQ(Names(c.run->model.PublicList), "X@0:2*") << msg;
                     EXPECT_EQ(Names(c.Module(0).TreeStatics), "X@2:2") << msg;
                     EXPECT_TRUE(c.Func("A")->Epons.empty()) << msg;
                     for (const char* f : {"A", "B", "C"}) {
                       EXPECT_TRUE(c.Func(f)->Params.empty()) << f << msg;
                       EXPECT_EQ(c.Func(f)->amended, 0) << f << msg;
                     }
                   }});
  // Ping and Pong call each other (Pong also itself); nGone is declared only by a function
  // that no walk reaches.
  cases.push_back(
      {"recursion and mutual calls",
       "SOURCEDIR=.\n",
       {{"R.PRG",
         "PROCEDURE Top\nPRIVATE nLev\nDO Ping\nRETURN\nPROCEDURE Ping\nDO Pong\n? nLev, nGone\nRETURN\n"
         "PROCEDURE Pong\nDO Ping\nDO Pong\n? nLev\nRETURN\n"},
        {"Z.PRG", "PROCEDURE Lone\nPRIVATE nGone\nRETURN\n"}},
       "\nResolving variables\nModule : R.PRG\n    Function: Top\n    Function: Ping\n    Function: Pong"
       "\nModule : Z.PRG\n    Function: Lone"
       "\nModule : R.PRG\n    Function: Top\n    Function: Ping\nVar nLev in Ping(R.PRG) resolved in func Top"
       "\nVar 'nGone' used in function Ping(R.PRG line 7 ) undeclared"
       "\n    Function: Pong\nVar nLev in Pong(R.PRG) resolved in func Ping"
       "\nModule : Z.PRG\n    Function: Lone"
       "\nResolving variables\nModule : R.PRG\n    Function: Top\n    Function: Ping\n    Function: Pong"
       "\nModule : Z.PRG\n    Function: Lone",
       "nGone            Ping           R.PRG               7 Variable undeclared      \n",
       [](const Conversion& c, const std::string& msg) {
         EXPECT_EQ(Names(c.Func("Ping")->Params), "nLev@0:7") << msg;
         EXPECT_EQ(Names(c.Func("Pong")->Params), "nLev@0:12") << msg;
         EXPECT_EQ(c.Func("Ping")->amended, 1) << msg;
         EXPECT_EQ(c.Func("Pong")->amended, 1) << msg;
       }});
  // Show is called by First and Second, both declaring cName; Inner's caller Middle has nX
  // as a parameter, Second (which calls Middle) has it PRIVATE.
  cases.push_back(
      {"two declaring callers, a parameter stops the walk",
       "SOURCEDIR=.\nTREEARGS=NO\n",
       {{"D.PRG",
         "PROCEDURE First\nPRIVATE cName\nDO Show\nRETURN\nPROCEDURE Second\nPRIVATE cName, nX\nDO Show\n"
         "DO Middle WITH 1\nRETURN\nPROCEDURE Show\n? cName\nRETURN\nPROCEDURE Middle\nPARAMETERS nX\nDO Inner\n"
         "RETURN\nPROCEDURE Inner\n? nX\nRETURN\n"}},
       "\nResolving variables\nModule : D.PRG\n    Function: First\n    Function: Second\n    Function: Show"
       "\n    Function: Middle\n    Function: Inner"
       "\nModule : D.PRG\n    Function: First\n    Function: Second\n    Function: Show"
       "\nVar cName in Show(D.PRG) resolved in func First\n    Function: Middle\n    Function: Inner"
       "\nVar nX in Inner(D.PRG) resolved in func Middle"
       "\nResolving variables\nModule : D.PRG\n    Function: First\n    Function: Second\n    Function: Show"
       "\n    Function: Middle\n    Function: Inner",
       // One static cannot stand for First's and Second's cName, nor for Second's nX and
       // Middle's: both names stay memory variables, reported at their first declarations.
       "cName            First          D.PRG               2 stays memvar: declared twice\n"
       "nX               Second         D.PRG               6 stays memvar: declared twice\n",
       [](const Conversion& c, const std::string& msg) {
         EXPECT_EQ(Names(c.Func("First")->KeptPrivates), "cName@0:2") << msg;
         EXPECT_EQ(Names(c.Func("Second")->KeptPrivates), "cName@0:6 nX@0:6") << msg;
         EXPECT_TRUE(c.run->model.PublicList.empty()) << msg;
         EXPECT_TRUE(c.Module(0).TreeStatics.empty()) << msg;
         EXPECT_EQ(Names(c.Func("Middle")->Params), "nX@0:14") << msg;
         EXPECT_TRUE(c.run->model.MemvarParams(c.Func("Middle"))) << msg;
         EXPECT_EQ(c.Func("Inner")->amended, 0) << msg;
       }});
  // Implicit locals: F assigns nCnt, G (called by F) reads it.
  const std::vector<std::pair<std::string, std::string>> implicit = {
      {"F.PRG", "PROCEDURE F\nnCnt = 0\nDO G\nRETURN\n"}, {"G.PRG", "PROCEDURE G\n? nCnt\nRETURN\n"}};
  cases.push_back({"implicit locals on", "SOURCEDIR=.\nIMPLICITLOCALS=YES\n", implicit,
                   "\nResolving variables\nModule : F.PRG\n    Function: F"
                   "\nVar 'nCnt' assigned in function F(F.PRG line 2 ) now local\nModule : G.PRG\n    Function: G"
                   "\nModule : F.PRG\n    Function: F\nModule : G.PRG\n    Function: G"
                   "\nVar nCnt in G(G.PRG) resolved in func F"
                   "\nResolving variables\nModule : F.PRG\n    Function: F\nModule : G.PRG\n    Function: G",
                   "",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_EQ(Names(c.Func("F")->Privates), "nCnt@0:2") << msg;
                     EXPECT_EQ(Names(c.Func("F")->Implicits), "nCnt@0:2") << msg;
                     EXPECT_EQ(c.Func("F")->Privates.front()->VarType, 2) << msg;
                     EXPECT_EQ(Names(c.Func("G")->Params), "nCnt@1:2") << msg;
                   }});
  cases.push_back({"implicit locals off", "SOURCEDIR=.\n", implicit,
                   "\nResolving variables\nModule : F.PRG\n    Function: F\nModule : G.PRG\n    Function: G"
                   "\nModule : F.PRG\n    Function: F\nVar 'nCnt' used in function F(F.PRG line 2 ) undeclared"
                   "\nModule : G.PRG\n    Function: G\nVar 'nCnt' used in function G(G.PRG line 2 ) undeclared"
                   "\nResolving variables\nModule : F.PRG\n    Function: F\nModule : G.PRG\n    Function: G",
                   "nCnt             F              F.PRG               2 Variable undeclared      \n"
                   "nCnt             G              G.PRG               2 Variable undeclared      \n",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_TRUE(c.Func("F")->Privates.empty()) << msg;
                     EXPECT_TRUE(c.Func("G")->Params.empty()) << msg;
                   }});
  // CUST.DBF has the fields NAME and CITY.
  cases.push_back({"fields",
                   "SOURCEDIR=.\n",
                   {{"CUST.DBF", DbfHeader({"NAME", "CITY"})},
                    {"P.PRG", "PROCEDURE P\n? Name, M->City\n? Cust->Zip, Cust->City\nRETURN\n"}},
                   "\nResolving variables\nModule : P.PRG\n    Function: P"
                   "\nVar 'Zip' used in function P(P.PRG line 3 ) undeclared"
                   "\nModule : P.PRG\n    Function: P\nVar 'City' used in function P(P.PRG line 2 ) undeclared"
                   "\nResolving variables\nModule : P.PRG\n    Function: P",
                   "Zip              P              P.PRG               3 Variable undeclared      \n"
                   "City             P              P.PRG               2 Variable undeclared      \n",
                   nullptr});
  // GETs: a private of A's (reached through the call tree), A's public in A and in two other
  // modules, and a name nothing declares.
  const std::vector<std::pair<std::string, std::string>> gets = {
      {"A.PRG", "PROCEDURE A\nPRIVATE X\nPUBLIC pB\n@ 1,1 GET pB\nDO B\nRETURN\n"},
      {"B.PRG", "PROCEDURE B\n@ 1,1 GET X\n@ 2,2 GET pB\n@ 3,3 GET zz\nREAD\nRETURN\n"},
      {"C.PRG", "PROCEDURE C\n@ 1,1 GET pB\nREAD\nRETURN\n"}};
  const std::string gets_head =
      "\nResolving variables\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B"
      "\nModule : C.PRG\n    Function: C"
      "\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B\nModule : C.PRG\n    Function: C"
      "\nResolving variables\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B"
      "\nVar X in B(B.PRG) resolved in func A";
  auto gets_common = [](const Conversion& c, const std::string& msg) {
    // GET on a private of a caller in another module, TREEARGS off: a cover local in B,
    // none in A, which uses its own static.
    EXPECT_TRUE(c.Func("A")->Privates.empty()) << msg;
    EXPECT_TRUE(c.Func("A")->Epons.empty()) << msg;
    EXPECT_EQ(Names(c.Module(0).TreeStatics), "X@1:2") << msg;
    // GET on a public of its own module: a static there.
    EXPECT_EQ(Names(c.Module(0).Statics), "pB@0:0*") << msg;
  };
  cases.push_back({"GETs, PUBLICGETS=CHANGE", "SOURCEDIR=.\nTREEARGS=NO\n", gets,
                   gets_head +
                       "\nPUBLIC GET Var. 'pB'. Function B line 3\nPUBLIC GET Var. 'zz'. Function B line 4"
                       "\nModule : C.PRG\n    Function: C\nPUBLIC GET Var. 'pB'. Function C line 2",
                   ">PUBLIC GET    : B              B.PRG               3 pB                       \n"
                   "zz               B              B.PRG               4 GET var unresolved       \n"
                   ">PUBLIC GET    : C              C.PRG               2 pB                       \n",
                   [gets_common](const Conversion& c, const std::string& msg) {
                     gets_common(c, msg);
                     EXPECT_EQ(Names(c.run->model.PublicList), "pB@0:3* X@0:2*") << msg;
                     EXPECT_EQ(Names(c.Func("B")->Epons), "X@1:2 pB@0:0*") << msg;
                     EXPECT_EQ(Names(c.Func("C")->Epons), "pB@0:0*") << msg;
                     ASSERT_EQ(c.run->model.Fixes.size(), 2u) << msg;
                     EXPECT_EQ(c.run->model.Fixes[0].name, "B") << msg;
                     EXPECT_EQ(c.run->model.Fixes[1].name, "C") << msg;
                     EXPECT_TRUE(c.run->model.RealPublics.empty()) << msg;
                   }});
  cases.push_back({"GETs, PUBLICGETS=KEEP", "SOURCEDIR=.\nTREEARGS=NO\nPUBLICGETS=KEEP\n", gets,
                   gets_head + "\nPUBLIC GET Var. 'zz'. Function B line 4\nModule : C.PRG\n    Function: C",
                   "zz               B              B.PRG               4 GET var unresolved       \n",
                   [gets_common](const Conversion& c, const std::string& msg) {
                     gets_common(c, msg);
                     EXPECT_EQ(Names(c.run->model.PublicList), "X@0:2*") << msg;
                     EXPECT_EQ(Names(c.run->model.RealPublics), "pB@1:3*") << msg;
                     EXPECT_EQ(Names(c.Func("B")->Epons), "X@1:2") << msg;
                     EXPECT_TRUE(c.Func("C")->Epons.empty()) << msg;
                     EXPECT_TRUE(c.run->model.Fixes.empty()) << msg;
                   }});
  // gKept is named in the publics file: GETs on it, in its own module and in another, are
  // settled (it stays PUBLIC) and give no finding, no static and no cover local.
  cases.push_back({"GETs on a public of the publics file",
                   "SOURCEDIR=.\nPUBLICFILE=PUBS.TXT\n",
                   {{"PUBS.TXT", "gKept\n"},
                    {"A.PRG", "PROCEDURE A\nPUBLIC gKept\n@ 1,1 GET gKept\nDO B\nRETURN\n"},
                    {"B.PRG", "PROCEDURE B\n@ 1,1 GET gKept\nREAD\nRETURN\n"}},
                   "\nResolving variables\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B"
                   "\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B"
                   "\nResolving variables\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B",
                   "",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_TRUE(c.run->model.PublicList.empty()) << msg;
                     EXPECT_EQ(Names(c.run->model.RealPublics), "gKept@0:0*") << msg;
                     EXPECT_TRUE(c.Module(0).Statics.empty()) << msg;
                     EXPECT_TRUE(c.Func("A")->Epons.empty() && c.Func("B")->Epons.empty()) << msg;
                     EXPECT_TRUE(c.run->model.Fixes.empty()) << msg;
                   }});
  // A FOR loop over another module's public needs a cover local; over its own module's, not.
  cases.push_back({"FOR on publics",
                   "SOURCEDIR=.\n",
                   {{"A.PRG", "PROCEDURE A\nPUBLIC nI\nFOR nI = 1 TO 3\nNEXT\nDO B\nRETURN\n"},
                    {"B.PRG", "PROCEDURE B\nFOR nI = 1 TO 3\nNEXT\nRETURN\n"}},
                   "\nResolving variables\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B"
                   "\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B"
                   "\nResolving variables\nModule : A.PRG\n    Function: A\nModule : B.PRG\n    Function: B",
                   "",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_EQ(Names(c.run->model.PublicList), "nI@0:2*") << msg;
                     EXPECT_TRUE(c.Func("A")->Epons.empty()) << msg;
                     EXPECT_EQ(Names(c.Func("B")->Epons), "nI@0:0*") << msg;
                   }});
  // F declares its own x between the users G and the declaring A: nothing can be passed
  // through F. With TREEARGS on A's private stays PRIVATE; P's parameter x, added for Q, is
  // only a way on to A. Off, no parameter is passed at all and the private becomes a static.
  const std::vector<std::pair<std::string, std::string>> hidden = {
      {"A.PRG",
       "PROCEDURE A\nPRIVATE x\nDO P\nRETURN\nPROCEDURE P\nDO Q\nDO F\nRETURN\nPROCEDURE Q\n? x\nRETURN\n"
       "PROCEDURE F\nLOCAL x\nDO G\nRETURN\nPROCEDURE G\n? x\nRETURN\n"}};
  cases.push_back({"a LOCAL between, TREEARGS on", "SOURCEDIR=.\n", hidden, "", 
                   "x                A              A.PRG               2 stays PRIVATE: LOCAL in F\n",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_EQ(Names(c.Func("A")->KeptPrivates), "x@0:2") << msg;
                     EXPECT_EQ(Names(c.Func("P")->NewParams), "x@0:0*") << msg;
                     EXPECT_EQ(Names(c.Func("Q")->Params), "x@0:10") << msg;
                     for (const char* f : {"F", "G"}) {
                       EXPECT_TRUE(c.Func(f)->Params.empty()) << f << msg;
                       EXPECT_EQ(c.Func(f)->amended, 0) << f << msg;
                     }
                   }});
  cases.push_back({"a LOCAL between, TREEARGS off", "SOURCEDIR=.\nTREEARGS=NO\n", hidden, "", "",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_TRUE(c.Func("A")->Privates.empty() && c.Func("A")->KeptPrivates.empty()) << msg;
                     EXPECT_EQ(Names(c.run->model.PublicList), "x@0:2") << msg;
                   }});
  // The declaring function has x as its parameter, a local in the output: G cannot reach it.
  cases.push_back({"a STATIC between, a parameter above", "SOURCEDIR=.\n",
                   {{"A.PRG", "PROCEDURE A\nPARAMETERS x\nDO F\nRETURN\nPROCEDURE F\nSTATIC x\nDO G\nRETURN\n"},
                    {"G.PRG", "PROCEDURE G\nx = 1\nRETURN\n"}},
                   "",
                   "x                G              G.PRG               2 not passed: STATIC in F  \n",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_TRUE(c.Func("G")->Params.empty() && c.Func("F")->Params.empty()) << msg;
                     EXPECT_TRUE(c.Func("G")->Privates.empty()) << msg;  // no implicit local either
                   }});
  // MEMVAR: Calc's assignment makes no implicit local, Help's read no parameter; Top's
  // private, which Help reads, stays PRIVATE whatever TREEARGS says. Help's GET and FOR on
  // its LOCAL i and STATIC j are its own: no walk, no cover local, no finding.
  const std::vector<std::pair<std::string, std::string>> memvars = {
      {"M.PRG",
       "PROCEDURE Top\nPRIVATE nTop\nDO Calc\nRETURN\nPROCEDURE Calc\nMEMVAR nLev\nnLev = 1\nDO Help\nRETURN\n"
       "PROCEDURE Help\nMEMVAR nLev, nTop\nLOCAL i\nSTATIC j\n? nLev, nTop\nFOR i = 1 TO 2\nNEXT\n@ 1,1 GET j\n"
       "RETURN\n"},
      {"P.PRG", "PROCEDURE Pubs\nPUBLIC j\nPRIVATE i\nDO Help\nRETURN\n"}};
  for (const char* cfg : {"SOURCEDIR=.\nIMPLICITLOCALS=YES\n", "SOURCEDIR=.\nIMPLICITLOCALS=YES\nTREEARGS=NO\n"})
    cases.push_back({"MEMVAR", cfg, memvars, "",
                     "nLev             Calc           M.PRG               7 Variable undeclared      \n"
                     "nLev             Help           M.PRG              14 Variable undeclared      \n"
                     "nTop             Top            M.PRG               2 stays PRIVATE: MEMVAR in Help\n",
                     [](const Conversion& c, const std::string& msg) {
                       EXPECT_TRUE(c.Func("Calc")->Privates.empty()) << msg;
                       EXPECT_EQ(Names(c.Func("Top")->Privates), "nTop@0:2") << msg;
                       EXPECT_EQ(Names(c.Func("Top")->KeptPrivates), "nTop@0:2") << msg;
                       EXPECT_TRUE(c.Func("Help")->Params.empty() && c.Func("Help")->Epons.empty()) << msg;
                       EXPECT_TRUE(c.run->model.Fixes.empty() && c.run->model.RealPublics.empty()) << msg;
                     }});
  // TREEARGS off: Sub's PARAMETERS stay, as Twice assigns p and Show reads p and q (its
  // MEMVAR q reaches them too), each reported once. Calc's header parameter a is a local to
  // the compiler as it stands: nothing is kept for it.
  cases.push_back({"inherited PARAMETERS, TREEARGS off", "SOURCEDIR=.\nTREEARGS=NO\nIMPLICITLOCALS=YES\n",
                   {{"S.PRG", "PROCEDURE Sub\nPARAMETERS p, q\nDO Show\nDO Twice\nRETURN\n"
                              "FUNCTION Calc( a )\nDO Show\nRETURN a\n"},
                    {"W.PRG", "PROCEDURE Show\nMEMVAR q\n? p, q, a\nRETURN\nPROCEDURE Twice\np = 2\nRETURN\n"}},
                   "",
                   "p                Sub            S.PRG               2 stays PARAMETERS: used in Twice\n"
                   "q                Sub            S.PRG               2 stays PARAMETERS: used in Show\n",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_EQ(Names(c.Func("Sub")->KeptParams), "p@0:2 q@0:2") << msg;
                     EXPECT_TRUE(c.Func("Calc")->KeptParams.empty()) << msg;
                     EXPECT_EQ(c.Func("Calc")->FormalParams, 1) << msg;
                     EXPECT_TRUE(c.Func("Twice")->Privates.empty()) << msg;  // no implicit local
                     EXPECT_TRUE(c.run->model.PublicList.empty()) << msg;
                   }});
  // TREEARGS off: one static cannot stand for the privates x of Main, Edit and Third, nor
  // for Pubs's public y and Q's private y: both names stay memory variables, each reported
  // once, at its first declaration.
  cases.push_back({"privates of one name stay memvars", "SOURCEDIR=.\nTREEARGS=NO\n",
                   {{"A.PRG", "PROCEDURE Main\nPRIVATE x\nDO Show\nDO Edit\nRETURN\nPROCEDURE Show\n? x\nRETURN\n"},
                    {"B.PRG", "PROCEDURE Edit\nPRIVATE x\nDO Form\nDO Third\nRETURN\nPROCEDURE Form\n? x\nRETURN\n"
                              "PROCEDURE Third\nPRIVATE x\nDO Form2\nRETURN\nPROCEDURE Form2\n? x\nRETURN\n"},
                    {"C.PRG", "PROCEDURE Pubs\nPUBLIC y\nDO Q\nRETURN\nPROCEDURE Q\nPRIVATE y\nDO R\nRETURN\n"
                              "PROCEDURE R\n? y\nRETURN\n"}},
                   "",
                   "x                Main           A.PRG               2 stays memvar: declared twice\n"
                   "y                Q              C.PRG               6 stays memvar: declared twice\n",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_TRUE(c.run->model.PublicList.empty()) << msg;
                     EXPECT_EQ(Names(c.run->model.RealPublics), "y@2:2") << msg;
                     for (const char* f : {"Main", "Edit", "Third", "Q"})
                       EXPECT_EQ(c.Func(f)->KeptPrivates.size(), 1u) << f << msg;
                   }});
  // TREEARGS off, IMPLICITLOCALS on: Edit's and Form's undeclared n, which Show reads, are
  // two variables, as no routine above either has n; one static cannot stand for both, so n
  // stays a memvar, undeclared as it stands. Inner's k is Outer's, its caller's: one binding,
  // and k becomes a static.
  cases.push_back({"implicit locals of called routines stay memvars", "SOURCEDIR=.\nTREEARGS=NO\nIMPLICITLOCALS=YES\n",
                   {{"A.PRG", "PROCEDURE Main\nDO Edit\nDO Form\nDO Outer\nRETURN\n"
                              "PROCEDURE Edit\nn = 1\nDO Show\nRETURN\nPROCEDURE Form\nn = 2\nDO Show\nRETURN\n"
                              "PROCEDURE Show\n? n\nRETURN\n"
                              "PROCEDURE Outer\nk = 1\nDO Inner\nRETURN\nPROCEDURE Inner\nk = k + 1\nDO Show2\nRETURN\n"
                              "PROCEDURE Show2\n? k\nRETURN\n"}},
                   "",
                   "n                Edit           A.PRG               7 stays memvar: declared twice\n"
                   "n                Edit           A.PRG               7 Variable undeclared      \n"
                   "n                Form           A.PRG              11 Variable undeclared      \n"
                   "n                Show           A.PRG              15 Variable undeclared      \n",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_TRUE(c.Func("Edit")->Privates.empty() && c.Func("Form")->Privates.empty()) << msg;
                     EXPECT_EQ(Names(c.run->model.PublicList), "k@0:18") << msg;
                   }});
  // A MEMVAR before the first routine holds for every routine of the module.
  cases.push_back({"MEMVAR of the module", "SOURCEDIR=.\nIMPLICITLOCALS=YES\n",
                   {{"M.PRG", "MEMVAR nG\nPROCEDURE A\nnG = 1\nDO B\nRETURN\nPROCEDURE B\n? nG\nRETURN\n"}}, "",
                   "nG               A              M.PRG               3 Variable undeclared      \n"
                   "nG               B              M.PRG               7 Variable undeclared      \n",
                   [](const Conversion& c, const std::string& msg) {
                     EXPECT_TRUE(c.Func("A")->Privates.empty()) << msg;
                     EXPECT_TRUE(c.Func("B")->Params.empty()) << msg;
                   }});
  return cases;
}

TEST(ResolutionRuns, SmallApplications) {
  for (const Case& k : Cases()) {
    testing::TempDir dir;
    dir.Write("TARVX.CFG", k.cfg);
    for (const auto& [name, text] : k.files) dir.Write(name, text);
    auto c = Convert(dir);
    std::string msg = std::string("case: ") + k.what + "\n" + c->All();
    ASSERT_EQ(c->status, 0) << msg;
    if (!k.resolution.empty()) {
      EXPECT_EQ(c->Resolution(), k.resolution) << msg;
    }
    EXPECT_EQ(c->Findings(), k.findings) << msg;
    if (k.model) k.model(*c, msg);
  }
}

// IMPLICITLOCALS: Outer assigns nHold and calls Inner, which assigns it too; Top assigns n
// and calls Middle, which calls Inner2, all three assigning n; Ping and Pong call each other
// and both assign k, Main (which calls Ping) does not. Whatever the order of the routines
// and modules, Outer and Top own their names and the routines below them receive them;
// Ping and Pong, where no caller can own k, each get a local and a report line.
TEST(ResolutionRuns, ImplicitLocalsDoNotDependOnTheOrderOfRoutines) {
  const std::string kInner = "PROCEDURE Inner\nnHold = nHold + 1\nRETURN\n";
  const std::string kOuter = "PROCEDURE Outer\nnHold = 1\nDO Inner\n? nHold\nRETURN\n";
  const std::string kChain =
      "PROCEDURE Inner2\nn = n + 1\nRETURN\nPROCEDURE Middle\nn = n * 10\nDO Inner2\nRETURN\n"
      "PROCEDURE Top\nn = 1\nDO Middle\nRETURN\n";
  const std::string kCycle = "PROCEDURE Ping\nk = 1\nDO Pong\nRETURN\nPROCEDURE Pong\nk = 2\nDO Ping\nRETURN\n";
  const std::string kMain = "PROCEDURE Main\nDO Outer\nDO Top\nDO Ping\nRETURN\n";
  const std::vector<std::vector<std::pair<std::string, std::string>>> orders = {
      {{"M.PRG", kMain + kInner + kOuter + kChain + kCycle}},
      {{"M.PRG", kMain + kOuter + kInner + kCycle + kChain}},
      {{"A.PRG", kInner + kChain}, {"B.PRG", kMain + kOuter + kCycle}},
      {{"A.PRG", kMain + kOuter + kCycle}, {"B.PRG", kInner + kChain}},
  };
  auto names = [](const VarList& l) {
    std::string s;
    for (const VarNode* v : l) s += (s.empty() ? "" : " ") + v->name;
    return s;
  };
  for (const bool tree_args : {true, false}) {
    for (const auto& files : orders) {
      testing::TempDir dir;
      dir.Write("TARVX.CFG", std::string("SOURCEDIR=.\nIMPLICITLOCALS=YES\n") + (tree_args ? "" : "TREEARGS=NO\n"));
      std::string order;
      for (const auto& [name, text] : files) {
        dir.Write(name, text);
        order += name + ":\n" + text;
      }
      auto c = Convert(dir);
      const std::string msg = order + (tree_args ? "TREEARGS on\n" : "TREEARGS off\n") + c->All();
      ASSERT_EQ(c->status, 0) << msg;
      for (const char* owner : {"Outer", "Top", "Ping", "Pong"}) EXPECT_NE(names(c->Func(owner)->Implicits), "") << owner << msg;
      for (const char* below : {"Inner", "Middle", "Inner2"}) {
        EXPECT_EQ(names(c->Func(below)->Implicits), "") << below << msg;
        EXPECT_EQ(names(c->Func(below)->Privates), "") << below << msg;
      }
      EXPECT_EQ(names(c->Func("Ping")->Privates), "k") << msg;
      EXPECT_EQ(names(c->Func("Pong")->Privates), "k") << msg;
      if (tree_args) {
        EXPECT_EQ(names(c->Func("Outer")->Privates), "nHold") << msg;
        EXPECT_EQ(names(c->Func("Top")->Privates), "n") << msg;
        EXPECT_EQ(names(c->Func("Inner")->Params), "nHold") << msg;
        EXPECT_EQ(names(c->Func("Middle")->Params), "n") << msg;
        EXPECT_EQ(names(c->Func("Inner2")->Params), "n") << msg;
      } else {
        // The owners' locals became statics of their modules, which the routines below use.
        EXPECT_EQ(names(c->run->model.PublicList), "nHold n") << msg;
        for (const char* f : {"Outer", "Top", "Inner", "Middle", "Inner2"}) EXPECT_EQ(names(c->Func(f)->Params), "") << f << msg;
      }
      // Exactly one line for each of Ping and Pong, in the order their routines came.
      const std::string findings = c->Findings();
      size_t lines = 0;
      for (size_t p = 0; (p = findings.find('\n', p)) != std::string::npos; ++p) ++lines;
      EXPECT_EQ(lines, 2u) << msg;
      for (const char* f : {"Ping", "Pong"}) {
        const size_t at = findings.find("k                " + std::string(f) + "           ");
        ASSERT_NE(at, std::string::npos) << f << msg;
        EXPECT_EQ(findings.substr(findings.find('\n', at) - 26, 26), " local, callers assign too") << f << msg;
      }
    }
  }
}

// Macros that evaluate a variable's text: the names of the string constants that the macro's
// routine and its callers assign to the variable stay memory variables where the routine sees
// them; a macro whose text is not all in such constants is reported where a variable the
// routine sees became a LOCAL or a static, whatever FLAGMACROS says.
TEST(ResolutionRuns, MacroTexts) {
  auto line = [](const char* a, const char* b, const char* c, int d, const char* e) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%-17s%-15s%-15s%6d %-25s\n", a, b, c, d, e);
    return std::string(buf);
  };
  const char* kKeeps = "Macro keeps memvar";
  const char* kMay = "Macro may name LOCAL";
  struct MacroCase {
    const char* what;
    const char* cfg;
    std::vector<std::pair<std::string, std::string>> files;
    std::string findings;
    const char* kept;  // the model's MacroMemvars
    std::function<void(const Conversion&, const std::string& msg)> model;
  };
  const std::vector<MacroCase> cases = {
      {"a constant two calls up",
       "SOURCEDIR=.\n",
       {{"MAIN.PRG",
         "PROCEDURE Main\nPRIVATE nAmt, nLimit, cCond, nOwn\n"
         "cCond = \"nAmt > nLimit .AND. UPPER(cName) = 'X' .AND. Cust->nOwn > 0\"\nDO Mid\nRETURN\n"
         "PROCEDURE Mid\nDO Show\nRETURN\nPROCEDURE Show\nPRIVATE cName\nSET FILTER TO &cCond\nRETURN\n"}},
       line("nAmt", "Show", "MAIN.PRG", 11, kKeeps) + line("nLimit", "Show", "MAIN.PRG", 11, kKeeps) +
           line("cName", "Show", "MAIN.PRG", 11, kKeeps),
       "nAmt nLimit cName",
       [](const Conversion& c, const std::string& msg) {
         EXPECT_EQ(Names(c.Func("Main")->KeptPrivates), "nAmt@0:2 nLimit@0:2") << msg;
         EXPECT_EQ(Names(c.Func("Show")->KeptPrivates), "cName@0:10") << msg;
         // The macro's own variable may be a LOCAL: it reaches Show as a parameter.
         EXPECT_NE(c.Func("Show")->Params.Find("cCond"), nullptr) << msg;
       }},
      {"names the routine does not see",
       "SOURCEDIR=.\n",
       {{"MAIN.PRG",
         "PROCEDURE Main\nPRIVATE cExpr\ncExpr = \"nInner + nNone\"\n? &cExpr\nDO Sub\nRETURN\n"
         "PROCEDURE Sub\nPRIVATE nInner\nRETURN\n"}},
       "", "",
       [](const Conversion& c, const std::string& msg) { EXPECT_TRUE(c.Func("Sub")->KeptPrivates.empty()) << msg; }},
      {"a text built by an expression", "SOURCEDIR=.\n",
       {{"MAIN.PRG",
         "PROCEDURE Main\nPRIVATE cExpr, nA\ncExpr = \"nA\"\ncExpr = cExpr + \" + 1\"\nDO Show\nRETURN\n"
         "PROCEDURE Show\n? &cExpr\nRETURN\n"}},
       line("nA", "Show", "MAIN.PRG", 8, kKeeps) + line("&cExpr", "Show", "MAIN.PRG", 8, kMay), "nA", nullptr},
      {"the same with FLAGMACROS=YES", "SOURCEDIR=.\nFLAGMACROS=YES\n",
       {{"MAIN.PRG",
         "PROCEDURE Main\nPRIVATE cExpr, nA\ncExpr = \"nA\"\ncExpr = cExpr + \" + 1\"\nDO Show\nRETURN\n"
         "PROCEDURE Show\n? &cExpr\nRETURN\n"}},
       line("nA", "Show", "MAIN.PRG", 8, kKeeps) + line("&cExpr", "Show", "MAIN.PRG", 8, kMay), "nA", nullptr},
      {"a parameter's text", "SOURCEDIR=.\n",
       {{"MAIN.PRG", "PROCEDURE Main\nDO Show WITH \"nA\"\nRETURN\nPROCEDURE Show\nPARAMETERS cExpr\n? &cExpr\nRETURN\n"}},
       line("&cExpr", "Show", "MAIN.PRG", 6, kMay), "", nullptr},
      {"a text nobody assigns, nothing converted", "SOURCEDIR=.\n",
       {{"MAIN.PRG", "PROCEDURE Main\n? &cExpr\nv&cSfx = 1\nRETURN\n"}},
       line("cSfx", "Main", "MAIN.PRG", 3, kKeeps) + line("cExpr", "Main", "MAIN.PRG", 2, "Variable undeclared"),
       "cSfx", nullptr},
      {"a PUBLIC of another routine made a static", "SOURCEDIR=.\n",
       {{"A.PRG", "PROCEDURE Main\nPUBLIC gTotal\nDO Show\nRETURN\n"}, {"B.PRG", "PROCEDURE Show\n? &cExpr\nRETURN\n"}},
       line("cExpr", "Show", "B.PRG", 2, "Variable undeclared") + line("&cExpr", "Show", "B.PRG", 2, kMay), "",
       nullptr},
      // Mid's macro is looked at first; Low's finds Main's other assignment through Mid.
      {"a caller whose macro was looked at before", "SOURCEDIR=.\n",
       {{"MAIN.PRG",
         "PROCEDURE Main\nPRIVATE nA, nB, cV\ncV = nB\nDO Mid\nRETURN\n"
         "PROCEDURE Mid\n? &cV\nDO Low\nRETURN\nPROCEDURE Low\ncV = \"nA\"\n? &cV\nRETURN\n"}},
       line("nA", "Low", "MAIN.PRG", 12, kKeeps) + line("&cV", "Mid", "MAIN.PRG", 7, kMay) +
           line("&cV", "Low", "MAIN.PRG", 12, kMay),
       "nA",
       [](const Conversion& c, const std::string& msg) { EXPECT_EQ(Names(c.Func("Main")->KeptPrivates), "nA@0:2") << msg; }},
      {"an undeclared assignment, IMPLICITLOCALS=YES", "SOURCEDIR=.\nIMPLICITLOCALS=YES\n",
       {{"MAIN.PRG", "PROCEDURE Main\nnU = 1\ncM = \"nU * 2\"\n? &cM\nRETURN\n"}},
       line("nU", "Main", "MAIN.PRG", 4, kKeeps) + line("nU", "Main", "MAIN.PRG", 2, "Variable undeclared"), "nU",
       [](const Conversion& c, const std::string& msg) { EXPECT_EQ(Names(c.Func("Main")->Implicits), "cM@0:3") << msg; }},
  };
  for (const MacroCase& k : cases) {
    testing::TempDir dir;
    dir.Write("TARVX.CFG", k.cfg);
    for (const auto& [name, text] : k.files) dir.Write(name, text);
    auto c = Convert(dir);
    const std::string msg = std::string("case: ") + k.what + "\n" + c->All();
    ASSERT_EQ(c->status, 0) << msg;
    EXPECT_EQ(c->Findings(), k.findings) << msg;
    std::string kept;
    for (const VarNode* v : c->run->model.MacroMemvars) kept += (kept.empty() ? "" : " ") + v->name;
    EXPECT_EQ(kept, k.kept) << msg;
    if (k.model) k.model(*c, msg);
  }
}

// P0 reads X; each Pk calls P(k-1): a walk from P0 would enter all 5000 functions.
TEST(ResolutionRuns, CallStackOverflowEndsTheRun) {
  testing::TempDir dir;
  dir.Write("TARVX.CFG", "SOURCEDIR=.\n");
  std::string src = "PROCEDURE P0\n? X\nRETURN\n";
  for (int k = 1; k < 5000; ++k)
    src += "PROCEDURE P" + std::to_string(k) + "\nDO P" + std::to_string(k - 1) + "\nRETURN\n";
  dir.Write("BIG.PRG", src);
  auto c = Convert(dir);
  std::string msg = "error:\n" + c->error + "\nreport tail:\n" + c->report.substr(c->report.size() > 300 ? c->report.size() - 300 : 0);
  EXPECT_EQ(c->status, 2) << msg;
  EXPECT_NE(c->error.find("\nTarvx: Not enough space  : Call stack overflow\n"), std::string::npos) << msg;
  EXPECT_NE(c->report.find("\nTarvx: Not enough space  : Call stack overflow\n"), std::string::npos) << msg;
  // The run stopped in the reads of the first module: no finding for X was written.
  EXPECT_EQ(c->console.find("Var 'X'"), std::string::npos) << msg;
}

}  // namespace
}  // namespace tarvx
