// The statement rewritings of pass 2 that the line rewriter (EditLine) hands statements to:
// declarations and routine headers, STORE/FOR/SUM/COUNT/AVERAGE/MENU TO on set/get
// variables, single variable references, GET statements, macros, argument lists and calls.
//
// A set/get variable is a name for which GetScope(name, GlobalModNo) is SetGet: a public
// owned by another module, or an external name. It cannot be stored into, so it is read and written
// through calls of the function of its name (NAME() reads, NAME( v ) stores).
//
// The state that EditLine and these rewritings share while one statement is written (State,
// ParenDepth, NumEquals, bracket, ArgLevel, ArgsOut, IndexSkip, Aindex, ToPos, IndPos,
// EponFlag, EponList, DoneLocals) and the pass-2 position (CurrPass2Func, GlobalModNo) are
// those of the module writer (PassTwoWriter); output goes through its formatter. Word
// positions are those of run.words; a routine that takes `int& i` leaves i on the last word
// it consumed unless its comment says otherwise.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "lexer/text.h"
#include "lexer/words.h"
#include "pass2/pass2.h"

namespace tarvx {

class Run;
class Formatter;
class PassTwoWriter;

// The modes of DoArgList (its Pflag), with their classic numbers.
enum class ArgListMode : int {
  StopAtClose = 0,  // stops on the closing ")" of its level without writing it (the caller closes)
  PassClose = 1,    // writes the closing ")" of its level and moves past it
  StopAtComma = 2,  // as StopAtClose, and also stops (unwritten) on a comma at bracket depth 0
};

class Rewrites {
 public:
  Rewrites(Run& run, PassTwoWriter& p2);

  // ---- Declarations and routine headers ----
  // The index text of the "[" at word n (" w1 w2 ... "), cased; sets Aindex and IndexSkip.
  // Empty (and nothing changed) when word n is not "[".
  const std::string& ExtractIndex(int n);
  // PUBLIC line for the kept publics (RealPublics) named after word i.
  void DeclarePublic(int i);
  // PRIVATE / DECLARE / ARRAY statement: array creations for non-literal dimensions.
  // Returns true when EditLine must return at once (a bare "&&"); otherwise i is left at
  // wcount and EditLine ends the statement as usual.
  bool PrivateStatement(int& i);
  // The PRIVATE declaration of the privates of the statement at word i that stay PRIVATE
  // (left on the line under construction); returns how many it declared.
  int DeclareKept(int i);
  // PUBLIC statement: array creations, then DeclarePublic. Finishes the statement.
  void PublicStatement();
  // FUNCTION / PROCEDURE header, its keyword at word `at` (1 after STATIC) and the name
  // after it. Finishes the statement.
  // Fatal class 0 "NULL fun '%s' modno = %d" for a routine that is not registered.
  void RoutineHeader(int at = 0);

  // ---- Statements that assign to set/get variables ----
  // STORE statement at word i (i is the STORE word): true when it wrote the statement
  // (EditLine finishes); false for a STORE without TO, which EditLine then writes word by
  // word like any other statement (going on with its next test at the same word).
  bool StoreStatement(int i);
  // True when the words from..to-1 of a STORE value give the same value with no other
  // effect however often they are written.
  bool RepeatableValue(int from, int to) const;
  // FOR test at i == 0: a set/get counter writes "for NAME := ", notes the hand-back and
  // moves i to 3; otherwise nothing changes. EditLine goes on with its next test.
  void ForStatement(int& i);
  // At the word "to" (i) of SUM, COUNT, AVERAGE or MENU: notes the set/get targets and
  // writes the fetch lines (not for MENU). Does not move i.
  void ToTargets(int i);
  // NEXT test at i == 0: after the loop of a set/get counter the counter is handed back
  // as well; then it writes NEXT, notes the hand-back and returns true (EditLine goes on
  // with the next word). False for any other NEXT.
  bool NextStatement();

  // ---- Variable references ----
  // Writes the word at i and the words that belong to it.
  void SubVarName(int& i);
  // True for a private or parameter of the current function, or a kept public.
  bool IsLocal(std::string_view name) const;
  // Writes a set/get element's index from wp up to the "]" (not moved past it); with
  // SubFlag the "]" is written as " )", closing the element's call.
  void DoPubArrIndex(int& wp, int MaxCount, bool SubFlag);
  // FORCEALIAS field tests (REPLACE target, bare field name): true when one applied and
  // wrote the word with FIELD->. Call only when FORCEALIAS is on.
  bool ReplaceFieldTest(int i);
  bool BareFieldTest(int i);
  bool FieldTests(int i) { return ReplaceFieldTest(i) || BareFieldTest(i); }
  // Off: the set/get lookups are made for every name, none is ruled out by its key first
  // (for tests: the reference the shortcut must agree with).
  void SetShortcuts(bool on) { shortcuts_ = on; }

  // ---- TYPE ----
  // «TYPE("name")» at word i: true when the call became valtype( name ) (a local, parameter
  // or static, which TYPE cannot see in 5.x) or valtype( name() ) (a set/get variable) and
  // EditLine goes on after its ")"; false when TYPE stays as written (a memvar or a name
  // declared nowhere, or an argument that is no quoted single name: then a report line when
  // its string names a variable TYPE cannot see).
  bool TypeCall(int i);

  // ---- GET ----
  // The GET test of a statement whose first word begins with "@": true when it took the
  // statement (ProcessGet wrote it; EditLine finishes), false to go on with the next test.
  bool GetTest();
  // Rewrites the whole @ ... GET statement on a set/get variable; p is set to the end.
  void ProcessGet(int& p, int ModNo);

  // ---- Macros ----
  // Writes the macro word at i (converted on a macro command); i is not moved.
  void ProcessMacro(int& i);
  // True when word wn is a command whose macro becomes a string expression.
  bool IsMacroCom(int wn) const;
  // Converts the macro word at n and appends the expression to macrostr, which it returns.
  const std::string& MacroToStr(int& n);
  // A word that holds "&", not "&&..." and not a quoted or bracketed string.
  static bool IsMacroWord(std::string_view w);

  // ---- Argument lists and calls ----
  // Rewrites words from wp while wp < MaxCount, in the mode Pflag (ArgListMode). Returns
  // false when it stopped on a comma (StopAtComma), true otherwise.
  bool DoArgList(int& wp, int MaxCount, ArgListMode Pflag);
  void WriteListWord(int& wp, std::string_view w);
  // DO name [WITH ...] or CALL name [...] at word i. Finishes the statement.
  void DoCall(int i);
  // Whether the DO at word i passes a set/get variable alone after WITH (a cover local).
  bool WithCovers(int i);

  // What these rewritings carry from one module into the next (the nesting report that is
  // made once per run), part of PassTwoWriter::CarriedState. The macro text is not carried:
  // every macro statement starts it afresh.
  RewritesCarry carry;

 private:
  std::string Cased(std::string_view w) const;
  std::string& CaseWord(int k);  // SetCase on word k in place; returns its new text
  // `memvar_alias`: the name is written «M->name», which no local or static hides. A name
  // of a MEMVAR statement, and one the routine reads as a caller's private that stays
  // PRIVATE (KeptUses), is a memvar and never one.
  bool IsSetGet(std::string_view name, bool memvar_alias = false);
  // A LOCAL or STATIC of the current routine, or a STATIC of the module: the compiler takes
  // the name for that variable, whatever public of another module has it.
  bool OwnVariable(std::string_view name) const;
  // False when no external or public has a name of that length, first and last letter:
  // then the name is no set/get variable and its lookups can be skipped.
  bool MayBeSetGet(std::string_view name) {
    if (!shortcuts_) return true;
    const Model& m = model_;
    if (m.Externs.size() != keyed_sizes_[0] || m.PublicList.size() != keyed_sizes_[1] ||
        Front(m.Externs) != keyed_firsts_[0] || Front(m.PublicList) != keyed_firsts_[1])
      MakeSetGetKeys();
    return setget_keys_[NameKey(name)];
  }
  // Names equal without regard to case have the same length and the same first and last
  // letters in upper case, and so the same key.
  static size_t NameKey(std::string_view name) {
    if (name.empty()) return 0;
    const size_t first = static_cast<unsigned char>(UpperAscii(name.front()));
    const size_t last = static_cast<unsigned char>(UpperAscii(name.back()));
    return (first * 64 + last * 7 + name.size() * 131) % kSetGetKeys;
  }
  static const VarNode* Front(const VarList& list) { return list.empty() ? nullptr : list.front(); }
  void MakeSetGetKeys();
  bool IsPrivOrParam(std::string_view name) const;
  bool ArrayCreation(int& k);  // the array-creation test of PRIVATE/PUBLIC at word k
  void AppendAdded(const FuncNode* fp, int own_args);
  bool Available(std::string_view name) const;
  // An added parameter of the callee that the calling routine does not have: the call
  // passes NIL where the S87 callee read the caller's variable. Reported at the call.
  void NotPassed(const VarNode* v, const FuncNode* callee);
  void OpenBracket(int& wp, int MaxCount, const char* text);
  bool OpenBracketAt(int& wp, int MaxCount, const char* square);
  void SetGetVar(int& i);
  // What TYPE's string makes of a name in the output: 0 a memvar or no variable, 1 a local,
  // parameter or static, 2 a set/get variable.
  int TypeTarget(std::string_view name);
  // The arguments of DO ... WITH from k up to end, those at the positions in `covers` (set/get
  // variables passed alone) written as their cover locals.
  void WithArguments(int& k, int end, const std::vector<int>& covers);
  bool PreIncDec(int& i);
  bool SetGetNameAt(int i);
  int OperandEnd(int k) const;
  void WriteOperatorAssign(const std::string& name, int index, char op, int from, int to, bool value);
  void CoveredArgs(int k, int end, std::vector<int>& covers);
  bool IsCommandWord(int i) const;
  bool ReplaceTarget(int i) const;
  bool ReplaceScope(int i) const;
  std::string_view W(int k) const { return words_.Word(k); }
  void ParamWarning(const std::string& name, bool is_func, int count);
  std::string OutName() const;  // output file name without directory
  // Beyond kMaxNesting nested lists the words up to the list's closing word are written as
  // they stand (the rewriters recurse once per level, and the stack is finite).
  // `pass_close`: the closing word is written and passed (DoArgList's PassClose, or the
  // SubFlag of DoPubArrIndex).
  bool PlainToClose(int& wp, int MaxCount, bool pass_close, bool element);
  static constexpr int kMaxNesting = 1000;

  Run& run_;
  const WordStore& words_;  // the writer's word store, read on every word
  const Model& model_;      // run_.model
  PassTwoWriter& p2_;
  Formatter& fmt_;
  WriterContext cx_;
  // The keys (NameKey) of every external and public name, made again whenever one of the
  // two lists has changed since (their sizes and first records are the test).
  bool shortcuts_ = true;
  static constexpr size_t kSetGetKeys = 4096;
  std::bitset<kSetGetKeys> setget_keys_;
  size_t keyed_sizes_[2] = {SIZE_MAX, SIZE_MAX};
  const VarNode* keyed_firsts_[2] = {nullptr, nullptr};
  // The counters of the FOR loops open in loops_func_, innermost last: the name of a set/get
  // counter, "" for any other.
  std::vector<std::string>& Loops();
  std::vector<std::string> loops_;
  const FuncNode* loops_func_ = nullptr;
  std::string macrostr;
  std::string word_buf_;
};

}  // namespace tarvx
