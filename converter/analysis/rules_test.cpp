// Statement text -> what lands in which working list (name, Class, VarType, dimension).
#include <gtest/gtest.h>

#include "analysis/pass1_fixture.h"
#include "analysis/words_util.h"

namespace tarvx::testing {
namespace {

struct Case {
  const char* lines;  // statements separated by "\n", analysed in one function
  const char* expected;
  int implicit_locals = 0;
};

class RuleTable : public Pass1Fixture {
 protected:
  void Check(const Case* cases, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      SetUp();
      run->cfg.ImplicitLocals = cases[k].implicit_locals;
      Module("TEST.PRG");
      Lines(cases[k].lines);
      EXPECT_EQ(Working(), cases[k].expected) << "statements: «" << cases[k].lines << "»";
    }
  }
};

// Assignments, reads, fields, calls and the walk's comment and condition rules.
TEST_F(RuleTable, ReferencesAssignmentsAndCalls) {
  static const Case cases[] = {
      {"", ""},
      {"x = 1 && set x", "used:x:0:2"},
      {"NOTE anything x = 1", ""},
      {"a = b note c", "used:a:0:0 used:b:0:0"},
      {"a = b // c", "used:a:0:0 used:b:0:0"},
      {"RETURN nTotal", "used:nTotal:0:0"},
      {"RETURN nA = Twice( nB )", "used:nA:0:0 used:nB:0:0 call:Twice"},
      {"QUIT", ""},
      {"nTotal = nTotal + 1", "used:nTotal:0:0"},
      {"IF nA = nB", "used:nA:0:0 used:nB:0:0"},
      {"ELSEIF nA = nB", "used:nA:0:0 used:nB:0:0"},
      {"? nA, nB := 2", "used:nA:0:0 used:nB:0:2"},
      {"x := 5", "used:x:0:2"},
      {"? x = 5", "used:x:0:0"},
      {"LIST FOR x = 1", "used:x:0:0"},
      {"LOCATE FOR Cname = \"BOB\"", "used:Cname:0:0"},
      {"SET FILTER TO Cname = \"BOB\"", "used:Cname:0:0"},
      {"x == 1", "used:x:0:0"},
      {"cMsg + x = 5", "used:cMsg:0:0 used:x:0:0"},
      {"x = y = 3", "used:x:0:0 used:y:0:0"},
      {"M->x = y = 5", "used:x:1:0 used:y:0:0"},
      {"@ 1, 1 SAY x = 5", "used:x:0:0"},
      {"M->cName = \"A\"", "used:cName:1:3"},
      {"? Customer->Cname", "fields:Cname:2:0"},
      {"nVal := Cust->Amount", "used:nVal:0:0 fields:Amount:2:0"},
      {"nVal := Cust->Total", "used:nVal:0:0"},
      {"? M->cName + 1", "used:cName:1:0"},
      {"aList[3] = 0", "used:aList:0:2: [ 3 ]"},
      {"aGrid[1, nCol] := \"x\"", "used:aGrid:0:3: [ 1 , nCol ]"},
      {"x = 3.5", "used:x:0:5"},
      {"x = -2", "used:x:0:2"},
      {"x = +1.5", "used:x:0:5"},
      {"x = [abc]", "used:x:0:3"},
      {"x = 'abc'", "used:x:0:3"},
      {"x = .T.", "used:x:0:0"},
      {"x = 1\nx = \"a\"", "used:x:0:3"},
      {"x := LEN(y) + MyFunc()", "used:x:0:0 used:y:0:0 call:LEN call:MyFunc"},
      {"MyFunc(a)\nmyfunc(b)", "used:a:0:0 used:b:0:0 call:MyFunc"},
      // A variable passed alone to DO ... WITH is stored into by reference (fors); an
      // expression, an element or M->x goes by value.
      {"DO Report WITH nA, \"x\"", "used:nA:0:0 fors:nA:0:0 call:Report"},
      {"DO Report WITH nA + 1, (nB), aC[1], M->nD, f(nE), nF && note", "used:nA:0:0 used:nB:0:0 "
       "used:aC:0:0: [ 1 ] used:nD:1:0 used:nE:0:0 used:nF:0:0 fors:nF:0:0 call:Report call:f"},
      // The names in TYPE's string are read; a function, an alias and its field are none.
      {"? TYPE(\"nA\"), TYPE('M->nB'), TYPE(\"aC[i] + f(x)\"), TYPE(\"CUST->NAME .AND. .T.\")",
       "used:nA:0:0 used:nB:0:0 used:aC:0:0 used:i:0:0 used:x:0:0 call:TYPE"},
      {"DO Calc WITH a = b", "used:a:0:0 used:b:0:0 call:Calc"},
      {"CALL Asm WITH cBuf", "used:cBuf:0:0 fors:cBuf:0:0 call:Asm"},
      {"DO WHILE nI = 1", "used:nI:0:0 call:WHILE"},
      {"WHILE nI = 1", "used:nI:0:0"},
      {"DO CASE", "call:CASE"},
      {"CASE nKey = 27", "used:nKey:0:0"},
      {"SET KEY 28 TO HelpProc", "call:HelpProc"},
      {"SET KEY 28 TO", "call:"},  // an empty name is a call like any other
      {"DO", "call:"},
      {"DO\nSET KEY 28", "call:"},
      {"EXTERNAL Foo, Bar", ""},
      {"KEYBOARD cKeys", ""},
      {"REPLACE Cname WITH cNew", "used:Cname:0:0 used:cNew:0:0"},
      {"? Cust.Cname", ""},
      {"# include \"x.ch\"", ""},
      {"  * indented comment", ""},
  };
  Check(cases, std::size(cases));
}

// File commands and file positions register nothing but macros.
TEST_F(RuleTable, FilePositions) {
  static const Case cases[] = {
      {"USE Customer ALIAS Cust", ""},
      {"USE &cFile INDEX cIdx", "used:cFile:0:0"},
      {"COPY TO cFile", ""},
      {"SET PROCEDURE TO Lib", ""},
      {"SET ALTERNATE TO cLog", ""},
      {"SELECT nArea", ""},
      {"SELE nArea", ""},
      {"ERASE cTmp", ""},
      {"RUN cCmd", ""},
      {"? cA ALIAS cB", "used:cA:0:0"},
      // A file name written as one word holds no variable, nor does a skeleton.
      {"COPY FILE a/b TO c/d", ""},
      {"SET INDEX TO ix, ix/b", ""},
      {"SAVE ALL EXCEPT x* TO m/v", ""},
      {"USE &cDir/T", "used:cDir:0:0"},
  };
  Check(cases, std::size(cases));
}

// STORE, SUM/COUNT/AVERAGE, MENU TO, FOR, SAY, GET.
TEST_F(RuleTable, TargetsOfStatements) {
  static const Case cases[] = {
      {"STORE 0 TO nA, nB, M->nC", "used:nA:0:2 used:nB:0:2 used:nC:1:2"},
      {"STORE \"a\" TO p, q", "used:p:0:3 used:q:0:3"},
      {"STORE 1.5 TO Cust->Amt, x", "used:x:0:5 fields:Amt:2:0"},
      {"STORE 0 TO a, F(b)", "used:a:0:2 used:b:0:2"},
      // The value is read; a call in the value is a call.
      {"STORE cA + F(n, M->m) TO cB", "used:cA:0:0 used:n:0:0 used:m:1:0 used:cB:0:0 call:F"},
      {"STORE &cM TO x && note y", "used:cM:0:0 used:x:0:0"},
      {"STORE a = b TO x", "used:a:0:0 used:b:0:0 used:x:0:0"},
      {"STORE ACHOICE(1, 2, 3, 4, a, .T., \"Udf\") TO n", "used:n:0:0 call:Udf"},
      {"SUM nAmount TO nTotal FOR lPaid", "used:nAmount:0:0 used:nTotal:0:0 used:lPaid:0:0 fors:nTotal:0:0"},
      {"COUNT TO nCnt WHILE nA > nB", "used:nCnt:0:0 used:nA:0:0 used:nB:0:0 fors:nCnt:0:0"},
      {"AVERAGE a, b TO x, y", "used:a:0:0 used:b:0:0 used:x:0:0 used:y:0:0 fors:x:0:0 fors:y:0:0"},
      {"SUM a TO M->nT", "used:a:0:0 used:nT:0:0 fors:nT:1:0"},
      {"SUM a TO Cust->nT", "used:a:0:0 fields:nT:2:0"},
      {"MENU TO nChoice", "used:nChoice:0:0 fors:nChoice:0:0"},
      {"MENU TO M->nChoice", "used:nChoice:1:0 fors:nChoice:0:0"},
      // Input statements store into their TO target like MENU TO; SAVE SCREEN's target stands
      // where the file tests expect a file name, so it is not read.
      {"ACCEPT \"Name\" TO cName", "used:cName:0:0 fors:cName:0:0"},
      {"INPUT cPrompt TO M->nVal", "used:cPrompt:0:0 used:nVal:1:0 fors:nVal:0:0"},
      {"WAIT TO cKey", "used:cKey:0:0 fors:cKey:0:0"},
      {"SAVE SCREEN TO cScr", "fors:cScr:0:0"},
      {"SAVE TO cFile", ""},
      {"FOR i = 1 TO nMax STEP nStep", "used:i:0:2 used:nMax:0:0 used:nStep:0:0 fors:i:0:0"},
      {"FOR i := 1.5 TO 9", "used:i:0:5 fors:i:0:0"},
      {"@ 10, 5 SAY \"Name\" GET cName PICTURE \"@!\"", "gets:cName:0:0"},
      {"@ 1, 2 SAY cVal", "used:cVal:0:0"},
      {"@ 1, 2 SAY M->cVal", "used:cVal:1:0"},
      {"@ 1, 2 SAY Cust->Cname", "fields:Cname:2:0"},
      {"@ 1, 2 SAY Upper(cVal)", "used:cVal:0:0 call:Upper"},
      {"@ 1, 2 GET M->cVal VALID nA > 0", "used:nA:0:0 gets:cVal:1:0"},
      {"@ 1, 2 GET Cust->Cname", "fields:Cname:2:0"},
      {"@ 1, 2 GET aArr[3]", "gets:aArr:0:0: [ 3 ]"},
  };
  Check(cases, std::size(cases));
}

// Macros, SET INDEX, SET COLOR and the user functions of DBEDIT, MEMOEDIT and ACHOICE.
TEST_F(RuleTable, MacrosColoursAndUserFunctions) {
  static const std::string long_name(200, 'n');
  static const std::string long_macro = "? &" + long_name + ".";
  static const std::string long_udf = "ACHOICE(1, 2, 3, 4, a, .T., \"" + long_name + "\")";
  static const std::string long_macro_expected = "used:" + long_name + ":0:0";
  static const std::string long_udf_expected = "call:" + long_name;
  const Case cases[] = {
      {"cFile := &cMacro.", "used:cFile:0:0 used:cMacro:0:0"},
      {"? &my_var", "used:my:0:0 used:var:0:0"},
      {"? &cA.&cB", "used:cA:0:0 used:cB:0:0"},
      // The text after a terminating full stop names nothing: no variable DBF or txt.
      {"USE &cFile..DBF", "used:cFile:0:0"},
      {"? &cA.txt&cB", "used:cA:0:0 used:cB:0:0"},
      {"x = 1\n? &x", "used:x:0:2"},
      {"? &", ""},
      {long_macro.c_str(), long_macro_expected.c_str()},
      {"SET INDEX TO &cIdx, other", "used:cIdx:0:0"},
      {"SET INDEX TO a, b", ""},
      {"SET COLOR TO W+/B", ""},
      {"SET COLOR TO \"W/B\", \"N/W\"", ""},
      {"SET COLOR TO cStd", "used:cStd:0:0"},
      {"SET COLOUR TO &cClr", "used:cClr:0:0"},
      {"SET COLOR TO (aClr[2])", "used:aClr:0:0: [ 2 ]"},
      {"? a SET COLOR TO cStd", "used:a:0:0 used:cStd:0:0"},  // resumes after its own TO
      {"x := ACHOICE(1, 2, 10, 40, aItems, .T., \"MyFunc\")", "used:x:0:0 call:MyFunc"},
      {"ACHOICE(1, 2, 10, 40, aItems, .T., \"MyFunc\", nPos)", "used:nPos:0:0 call:MyFunc"},
      {"DBEDIT(1,2,3,4,aF,\"UdfX\")", "call:UdfX"},
      {"MEMOEDIT(c, 1, 2, 3, 4, .T., 'MemoUdf', 80)", "call:MemoUdf"},
      {"x := MEMOEDIT(c, 1, 2, 3, 4, .T., cUdf)", "used:x:0:0"},
      {"ACHOICE(1, 2, 3, 4, a)", ""},
      {"ACHOICE(1, 2, 3, 4, a, .T., \"\")", "call:"},
      {long_udf.c_str(), long_udf_expected.c_str()},
  };
  Check(cases, std::size(cases));
}

// PUBLIC, PRIVATE/ARRAY/DECLARE, LOCAL, both STATICs, PARAMETERS.
TEST_F(RuleTable, Declarations) {
  static const Case cases[] = {
      {"PUBLIC gnCount, gcName", "publics:gnCount:0:0 publics:gcName:0:0"},
      {"PUBLIC aTab[10]", "publics:aTab:0:0: [ 10 ]"},
      {"PUBLIC aTab[nMax]", "publics:aTab:0:0"},
      {"PUBLIC aTb[3]\nPUBLIC aTb[4]", "publics:aTb:0:0: [ 3 ]"},
      // A subscript left open: the collection runs to the twentieth position, the empty
      // words past the end of the statement adding their blanks.
      {"PUBLIC aTb[10", "publics:aTb:0:0: [ 10                  ]"},
      {"PUBLIC x && y", "publics:x:0:0"},
      {"PUBL x", "used:x:0:0"},
      {"LOCAL nA := 0, nB := nA + 1, cC", "locals:nA:0:0 locals:nB:0:0 locals:cC:0:0"},
      {"LOCAL oX := TBrowseNew(1, 2)", "locals:oX:0:0"},
      {"LOCAL a[3], b[n], c", "locals:a:0:0: [ 3 ] locals:b:0:0 locals:c:0:0"},
      {"LOCAL a = 1, b", "locals:b:0:0"},
      {"LOCAL aX := {1, y}, z", "locals:aX:0:0 locals:z:0:0"},
      {"LOCA a", "locals:a:0:0"},
      {"PRIVATE cOld, aSave[5]", "privates:cOld:0:0 privates:aSave:0:0: [ 5 ]"},
      {"PRIVATE a[10, n]", "privates:a:0:0: [ 10 , n ]"},
      // At most 19 words of a subscript: the index stops on the twentieth («10»), so the
      // closing bracket counts as a bracket of its own and «b» is inside none at depth 0.
      {"PRIVATE a[1,2,3,4,5,6,7,8,9,10], b", "privates:a:0:0: [ 1 , 2 , 3 , 4 , 5 , 6 , 7 , 8 , 9 , ]"},
      {"DECL x", "privates:x:0:0"},
      {"PRIV x", "privates:x:0:0"},
      {"ARRAY aList[20]", "privates:aList:0:0: [ 20 ]"},
      {"PARAMETERS p1, p2 && comment", "params:p1:0:0 params:p2:0:0"},
      {"PARA p1, F(p2)", "params:p1:0:0 params:p2:0:0"},
      {"PARAMETERS p\nPRIVATE p, q", "params:p:0:0 privates:q:0:0"},
      // A parameter wins over a private declared before it.
      {"PRIVATE p, q, a[3]\nPARAMETERS p, a", "params:p:0:0 params:a:0:0 privates:q:0:0"},
      {"FUNCTION F\nMEMVAR nLev, cHlp && note", "memvars:nLev:0:0 memvars:cHlp:0:0"},
      {"FUNCTION F\nMEMV nLev\n? nLev", "memvars:nLev:0:0 used:nLev:0:0"},
      // Before the first routine, for the whole module; in the module's implicit routine, its.
      {"MEMVAR nLev", "modmemvars:nLev:0:0"},
      {"? 1\nMEMVAR nLev", "memvars:nLev:0:0"},
      {"STATIC nCount := 0", "modstatics:nCount:0:0"},
      {"STATIC aM[n], b, aN[4]", "modstatics:aM:0:0 modstatics:b:0:0 modstatics:aN:0:0: [ 4 ]"},
      {"STATIC a\nSTATIC A", "modstatics:a:0:0"},
      {"FUNCTION F\nSTATIC nCount := 0, aS[2]", "statics:nCount:0:0 statics:aS:0:0: [ 2 ]"},
      {"FUNCTION F\nSTATIC aS[n]", "statics:aS:0:0"},
  };
  Check(cases, std::size(cases));
}

// The variables that a macro keeps memory variables (the model's MacroMemvars, in order):
// macros that substitute text, and every variable of a code-block clause that mixes a macro
// with other words. A lone macro elsewhere and the macros of macro commands keep nothing.
TEST_F(RuleTable, MacrosKeepMemvars) {
  static const Case cases[] = {
      {"? \"Hello &cName\", 'x&cB.', [&c_C]", "cName cB c_C"},
      {"? \"Tom & Jerry\", \"a&1\", \"&&\"", ""},
      {"v&cFld = 5", "cFld"},
      {"INDEX ON k TO FC&wn..NTX", "wn"},
      {"? &cName.txt, &cA&cB", "cName cA cB"},
      {"? &cVar, &cVar.\n&cVar = 1\nDO WHILE k = &cVar", ""},
      {"USE &cFile..DBF\nCOPY TO c&cF.bak FOR k = &cV\nSET COLOR TO &cClr\nSET COLOUR TO &cClr.", ""},
      {"SET COLOR TO W/&cBack", "cBack"},
      {"DELETE FOR k = &cFld", "k cFld"},
      {"LOCATE FOR CUST->NAME = &cV .AND. M->nM > n WHILE j < 2", "cV nM n"},
      {"DELETE FOR &cCond WHILE k > 1\nDELETE NEXT n FOR &cCond.\nREPLACE a WITH &cV FOR k", ""},
      {"SET FILTER TO &cCond\nINDEX ON &cKey TO x", ""},
      {"SET FILTER TO k = &cV", "k cV"},
      {"INDEX ON k + &cV TO x", "k cV"},
      {"COUNT FOR UPPER(&cV) = \"A\" TO n", "cV"},
      {"SUM a TO s FOR k = \"&cV\"", "cV k"},
      {"SUM &cV TO nT\nAVERAGE FIELD->a + &cW, b TO nA, nB FOR k > 1", "cV nT cW b nA nB"},
      {"@ 1, 2 GET x VALID k = &cV\n@ 1, 2 GET y WHEN &cW PICTURE \"@!\" RANGE 1, &cR", "k cV cR"},
      {"SET RELATION TO k + &cV INTO b\nLIST OFF a, &cW + 1, &cL TO PRINT", "k cV cW"},
      {"x = 1 && see \"&y\"\n? 1 // v&z\nNOTE \"&w\"", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    Module("TEST.PRG");
    Lines(c.lines);
    std::string kept;
    for (const VarNode* v : run->model.MacroMemvars) kept += (kept.empty() ? "" : " ") + std::string(v->name);
    EXPECT_EQ(kept, c.expected) << "statements: «" << c.lines << "»";
  }
}

// Each kept variable is reported once, where a macro first keeps it, with its routine (the
// module's own routine in the module body).
TEST_F(RuleTable, KeptMemvarReportedOnce) {
  Module("TEST.PRG");
  Lines("? \"&cA\"\nFUNCTION Fx\n? v&cA\n? \"&cB\" + \"&cB\"");
  char a[128], b[128];
  std::snprintf(a, sizeof a, "%-17s%-15s%-15s%6d %-25s\n", "cA", "TEST", "TEST.PRG", 1, "Macro keeps memvar");
  std::snprintf(b, sizeof b, "%-17s%-15s%-15s%6d %-25s\n", "cB", "Fx", "TEST.PRG", 4, "Macro keeps memvar");
  EXPECT_EQ(Report(), std::string(a) + b);
  EXPECT_NE(console.find("\nVar 'cB' in function Fx(TEST.PRG line 4 ) named by a macro: stays a memvar"),
            std::string::npos)
      << console;
}

// The macros that evaluate a variable's text ("&w", "joined:&w" when other text stands in
// the word), and what the routine assigns to its variables ("v=text" for a string constant,
// "v=?" for anything else), each once.
TEST_F(RuleTable, MacroTextsAndAssignments) {
  static const Case cases[] = {
      {"? &cVar, &cVar.\n&cVar = 1\nDO WHILE k = &cVar", "&cVar &cVar. &cVar &cVar"},
      {"SET FILTER TO &cCond\nDELETE FOR &cC2 WHILE k > &cN\nREPLACE NAME WITH &cV", "&cCond &cC2 &cN &cV"},
      {"v&cSfx = 5\n? &cA&cB, x&cC..y", "joined:v&cSfx joined:&cA&cB joined:x&cC..y"},
      {"@ 1, 1 GET &cG\nACCEPT \"?\" TO &cT\nINDEX ON &cKey TO x", "&cG &cT &cKey"},
      // Macro commands, file and alias positions, routines, calls, aliases, SELECT, REPLACE's
      // fields, strings and comments.
      {"USE &cFile\nCOPY TO &cF\nSET COLOR TO &cClr\nSET INDEX TO &cX1, &cX2\nINDEX ON k TO &cNtx", ""},
      {"DO &cProc WITH 1\nCALL &cProc\nSELECT &cArea\nREPLACE &cFld WITH 1\n? &cA->NAME, N->&cF", ""},
      {"? \"&cS\"\nx = 1 && ? &cC\n? 1 // &cD", "x=?"},
      {"cA = \"nX > 1\"\ncB := 'Y'\nM->cC = [nZ]\ncD = \"\"", "cA=\"nX > 1\" cB='Y' cC=[nZ] cD=\"\""},
      {"STORE \"nA\" TO cA, M->cB\nSTORE \"x\" + cC TO cD", "cA=\"nA\" cB=\"nA\" cD=?"},
      {"cA = \"x\" && note\ncA = \"x\"\ncA = \"y\"\ncA = cB\ncA = cC", "cA=\"x\" cA=\"y\" cA=?"},
      {"cA = \"x\" + cB\ncC = \"&cD\"\ncE = \"a\" = cF\naX[1] = \"q\"", "cA=? cC=? cE=? aX=?"},
      {"FOR i = 1 TO 2\nNEXT\nACCEPT \"?\" TO cA\n@ 1, 1 GET cB\nMENU TO nC\nSUM k TO nD", "i=? cA=? cB=? nC=? nD=?"},
      {"? cA = \"x\"\nIF cA = \"y\"\nENDIF", ""},
      {"filter = \"QTY > 1\"\ntotal := n + 1", "filter=\"QTY > 1\" total=?"},
  };
  for (const Case& c : cases) {
    SetUp();
    Module("TEST.PRG");
    Lines(c.lines);
    std::string got;
    auto add = [&](const std::string& s) { got += (got.empty() ? "" : " ") + s; };
    for (const MacroUse& u : p1().macros) add((u.joined ? "joined:" : "") + std::string(u.word.view()));
    for (const TextAssign& t : p1().texts) add(std::string(t.var.view()) + "=" + (t.text.empty() ? "?" : std::string(t.text.view())));
    EXPECT_EQ(got, c.expected) << "statements: «" << c.lines << "»";
  }
}

// The names a string constant gives a macro that evaluates it.
TEST(MacroText, Names) {
  static const std::pair<const char*, const char*> cases[] = {
      {"\"nAmt > nLimit\"", "nAmt nLimit"},
      {"'a_1 + _b * 2.5 + 3e4'", "a_1 _b"},
      {"[nA .AND. .NOT. lB .OR. .T.]", "nA lB"},
      {"\"UPPER( cName ) = 'BOB' .AND. CUST->NAME = \"", "cName"},
      {"\"Cust -> Name + M->nMax + m -> nMin + nArr[2]\"", "nMax nMin nArr"},
      {"\"x = 'unclosed\"", "x"},
      {"\"\"", ""},
      {"\"", ""},
  };
  for (const auto& [text, expected] : cases) {
    std::string got;
    ForEachTextName(text, [&](std::string_view n) { got += (got.empty() ? "" : " ") + std::string(n); });
    EXPECT_EQ(got, expected) << "text: «" << text << "»";
  }
}

// With IMPLICITLOCALS=YES assignment targets have a list of their own.
TEST_F(RuleTable, ImplicitLocals) {
  static const Case cases[] = {
      {"x = 1\n? x", "assigns:x:0:2", 1},
      {"? x\nx = 1", "assigns:x:0:2 used:x:0:0", 1},
      {"x = 1\n? x", "used:x:0:2", 0},
      {"PARAMETERS p\n? p\np = 1", "params:p:0:0 assigns:p:0:2", 1},
      // A STORE reads its value: nA stays a read of a caller's variable.
      {"STORE nA TO nB", "assigns:nB:0:0 used:nA:0:0", 1},
  };
  Check(cases, std::size(cases));
}

}  // namespace
}  // namespace tarvx::testing
