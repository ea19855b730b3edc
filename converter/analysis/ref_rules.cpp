// Executable statements: assignment targets, reads, fields through an alias, calls,
// macros, STORE, SUM/COUNT/AVERAGE, MENU TO, FOR, SAY, GET, SET INDEX, SET COLOR, the
// user functions of DBEDIT, MEMOEDIT and ACHOICE, and the variables that macros keep
// memory variables.
#include "analysis/codes.h"
#include "analysis/pass1.h"
#include "analysis/words_util.h"
#include "lexer/keywords.h"
#include "core/run.h"

namespace tarvx {

using namespace codes;

// At the start of a statement: «x = 1», «x := 1» and «aList[3] = 0» assign x / aList;
// «M->x» marks an assignment-capable line; a first word that is not a keyword and not
// assigned makes the rest an expression («x == 1» assigns nothing). True when the word has
// been consumed. `w0` and `w1` are the statement's first two words.
bool PassOne::LineStart(std::string_view w0, std::string_view w1) {
  if (EqualsNoCase(w0, "M") && w1 == "->") {
    Istate_ = 6;
    return false;
  }
  // The statement's own assignment is its second word (OwnAssign() == 1) exactly when that
  // word is "=": that is OwnAssignment's first test, and any "=" it finds later stands
  // further on. So no walk is needed here.
  const bool own_first = w1 == "=";
  if (KeywordAt(0)) {
    // «filter = "QTY > 1"» registers no variable named like a keyword, but a macro may take
    // the text it assigns.
    if (IsIdentWord(w0) && (own_first || w1 == ":=")) NoteAssigned(0, run_.model.Intern(w0));
    return false;
  }
  if (own_first || w1 == ":=" || BeginsWith(w1, '[')) {
    RegisterVar(i_, w0, w1, kScopeAssign);
    return true;
  }
  Istate_ = 5;
  return false;
}

// A word no earlier rule claimed: a field after an alias arrow, an assignment target
// before the statement's own assignment (OwnAssignment) or before ":=", otherwise a read.
// «? x = 5», «y = x = 5», «DO WHILE x = 1» and «LOCATE FOR x = 1» read x. `w` is the name
// at i_, `next` the word after it, which opens no call.
void PassOne::ReferenceRule(std::string_view w, std::string_view next) {
  if (KeywordAt(i_) && !EqualsNoCase(w, "M") && Istate_ != 6) return;
  const std::string_view before = Word(i_ - 1);
  if (EqualsNoCase(before, "DO")) return;
  if (before == "->") {
    if (!EqualsNoCase(Word(i_ - 2), "M")) {
      GlobClass = kClassAlias;
      RegisterVar(i_, w, next, kScopeField);
      return;
    }
    GlobClass = kClassMemvar;
  }
  // Only a name that begins the statement («M->x = 1») is the target of its "=":
  // «cMsg + x = 5» reads x.
  if ((next == "=" && (Istate_ == 0 || Istate_ == 6) && i_ + 1 == OwnAssign()) || next == ":=") {
    RegisterVar(i_, w, next, kScopeAssign);
    Istate_ = 5;
    return;
  }
  RegisterVar(i_, w, next, kScopeUsed);
}

// «M->x» registers x with the memvar code, «alias->x» registers x as a field, a plain
// name (when `plain_ok`) with the plain code.
void PassOne::AliasPrefix(int memvar_code, int plain_code, bool plain_ok) {
  if (EqualsNoCase(Word(i_), "M") && Word(i_ + 1) == "->") {
    i_ += 2;
    GlobClass = kClassMemvar;
    RegisterVar(i_, Word(i_), Word(i_ + 1), memvar_code);
  } else if (Word(i_ + 1) == "->") {
    i_ += 2;
    GlobClass = kClassAlias;
    RegisterVar(i_, Word(i_), Word(i_ + 1), kScopeField);
  } else if (IsIdentWord(Word(i_)) && plain_ok) {
    RegisterVar(i_, Word(i_), Word(i_ + 1), plain_code);
  }
}

void PassOne::RegisterTwice(int first, int second) {
  const std::string_view name = Word(i_);
  const std::string_view next = Word(i_ + 1);
  int a = i_;
  int b = i_;
  RegisterVar(a, name, next, first);
  RegisterVar(b, name, next, second);
  i_ = a > b ? a : b;
}

// DBEDIT names its user function in the sixth argument, MEMOEDIT and ACHOICE in the
// seventh; a literal there is recorded as a call, which the runtime makes. A name there
// (a variable, or a macro) holds the function's name, which cannot be followed: the report
// says so («ACHOICE(1, 1, 9, 20, aItems, , cUdf)»). Commas count at every depth; the
// scanned words are not analysed further.
void PassOne::UserFunctionArg() {
  const std::string_view w = Word(i_);
  const char c = UpperAscii(w[0]);
  const char* by = c == 'D' ? "DBEDIT" : c == 'M' ? "MEMOEDIT" : "ACHOICE";
  const int funcpos = c == 'D' ? 5 : 6;
  int arg = 0;
  int j = i_ + 1;
  for (; j < wcount(); ++j) {
    const std::string_view a = Word(j);
    if (arg == funcpos) {
      if (BeginsWith(a, '\'') || BeginsWith(a, '"') || BeginsWith(a, '[')) {
        const std::string_view name = a.size() < 2 ? std::string_view() : a.substr(1, a.size() - 2);
        AddToCallList(name, firstcall);
        RuntimeCall(name, by);
      } else if ((IsIdentWord(a) && !EqualsNoCase(a, "NIL")) || BeginsWith(a, '&')) {
        const std::string text = std::string(by) + " user function not followed";
        run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", std::string(a).c_str(), CurrFunk.c_str(),
                        run_.currModule.c_str(), run_.lineNo, text.c_str());
      }
      break;
    }
    if (BeginsWith(a, ',')) ++arg;
  }
  i_ = j;
}

// «STORE 0 TO nA, nB, M->nC», at the word TO: every target is assigned and gets the stored
// value's type. The value before TO has gone through the walk like any expression: in
// «STORE cA + F( n ) TO cB» cA and n are read and F is called.
void PassOne::StoreTargets() {
  for (++i_; i_ < wcount(); ++i_) {
    const std::string_view next = Word(i_ + 1);
    AliasPrefix(kScopeAssign, kScopeAssign, !BeginsWith(next, '=') && !BeginsWith(next, '('));
  }
}

// The result variables after TO of SUM, COUNT and AVERAGE; FOR / WHILE hand the
// condition back to the ordinary rules.
void PassOne::ResultVars() {
  for (++i_; i_ < wcount(); ++i_) {
    const std::string_view w = Word(i_);
    if (EqualsNoCase(w, "for") || EqualsNoCase(w, "while")) {
      Istate_ = 1;
      return;
    }
    if (BeginsWith(w, ',')) continue;
    if (EqualsNoCase(w, "M") && Word(i_ + 1) == "->") {
      i_ += 2;
      GlobClass = kClassMemvar;
      RegisterTwice(kScopeFor, kScopeAssign);
    } else if (Word(i_ + 1) == "->") {
      i_ += 2;
      GlobClass = kClassAlias;
      RegisterVar(i_, Word(i_), Word(i_ + 1), kScopeField);
    } else if (IsIdentWord(w)) {
      RegisterTwice(kScopeFor, kScopeAssign);
    }
  }
}

// «MENU TO nChoice»: the target is assigned and a loop-like variable. With «M->» the
// assignment comes first, so its entry takes the memory-variable class.
void PassOne::MenuTo() {
  i_ += 2;
  if (EqualsNoCase(Word(i_), "M") && Word(i_ + 1) == "->") {
    i_ += 2;
    GlobClass = kClassMemvar;
    RegisterTwice(kScopeAssign, kScopeFor);
  } else if (IsIdentWord(Word(i_))) {
    RegisterTwice(kScopeFor, kScopeAssign);
  }
}

// «ACCEPT "Name" TO cName», INPUT, WAIT and «SAVE SCREEN TO cScreen», at the word TO: the
// target is stored into like MENU TO's (a public of another module needs a cover local).
// The reference rule still reads it where it did (SAVE SCREEN's target stands where the
// file tests expect a file name, hence RegisterName).
void PassOne::InputTarget() {
  int t = i_ + 1;
  if (EqualsNoCase(Word(t), "M") && Word(t + 1) == "->") t += 2;
  if (IsIdentWord(Word(t)) && !BeginsWith(Word(t + 1), '(')) RegisterName(t, Word(t), Word(t + 1), kScopeFor);
}

// «DO Incr WITH nCount, x + 1»: an argument that is a variable alone is passed by
// reference (M->nCount, an expression, and a field are not), so the routine may store into it: it is
// registered like a MENU TO target (a public of another module needs a cover local). The
// reference rule still reads every argument. `first` is the word after WITH.
void PassOne::WithTargets(int first) {
  int depth = 0;
  bool start = true;  // at the first word of an argument
  for (int j = first; j < wcount(); ++j) {
    const std::string_view w = Word(j);
    if (IsAmpComment(w) || w.substr(0, 2) == "//" || (w == "/" && BeginsWith(Word(j + 1), '/'))) return;
    if (BeginsWith(w, '(') || w == "[") ++depth;
    if (BeginsWith(w, ')') || w == "]") --depth;
    if (depth == 0 && BeginsWith(w, ',')) {
      start = true;
      continue;
    }
    if (!start) continue;
    start = false;
    int t = j;
    const std::string_view after = Word(t + 1);
    const bool alone = t + 1 >= wcount() || BeginsWith(after, ',') || IsAmpComment(after) ||
                       (BeginsWith(after, '/') && (after.substr(0, 2) == "//" || BeginsWith(Word(t + 2), '/')));
    // A field of the module's databases goes by value, like an expression; the routine's own
    // private or parameter is passed as it stands.
    const std::string_view name = Word(t);
    if (IsIdentWord(name) && alone && !privates.Find(name) && !params.Find(name) &&
        run_.schemas.DBResolve(run_.model.modp - 1, name) != DBName::Field)
      RegisterName(t, name, after, kScopeFor);
  }
}

// «TYPE("nCount")»: the names in a quoted argument are read there, so that a routine whose
// caller owns nCount is given it like any other variable it reads.
void PassOne::TypeNames() {
  bool whole = false;
  for (std::string_view name : TypeStringNames(Word(i_ + 2), whole)) {
    int pos = i_ + 2;
    RegisterVar(pos, name, "", kScopeUsed);
  }
}

void PassOne::ForRule() {
  i_ = 1;
  if (IsIdentWord(Word(1))) RegisterTwice(kScopeFor, kScopeAssign);
}

void PassOne::SayRule() {
  if (KeywordAt(i_ + 1) || BeginsWith(Word(i_ + 2), '(')) return;
  ++i_;
  AliasPrefix(kScopeUsed, kScopeUsed, true);
}

void PassOne::GetRule() {
  ++i_;
  AliasPrefix(kScopeGet, kScopeGet, true);
}

// The names inside a macro word: runs of letters and digits. «&my_var» gives my and var;
// «&cMacro.» gives cMacro. Names are not limited in length. In a file name written as one
// word the text from an operator character to the next "&" is literal: «&cDir/T» gives cDir.
// So is the text after the full stop that ends a name: «&cFile..DBF» gives cFile alone.
void PassOne::MacroNames(int& pos, std::string_view word) {
  size_t start = 1;
  for (size_t k = 1; k <= word.size(); ++k) {
    if (k < word.size() && IsAlnumAscii(word[k])) continue;
    if (k > start) RegisterVar(pos, word.substr(start, k - start), Word(pos + 1), kScopeMacro);
    if (k < word.size() && (IsFileNameOperator(word[k]) || (word[k] == '.' && k > start))) {
      k = word.find('&', k);
      if (k == std::string_view::npos) return;
    }
    start = k + 1;
  }
}

// «SET INDEX TO &cIdx, b»: only the macro names of the line are registered.
void PassOne::SetIndex() {
  for (int j = i_; j < wcount(); ++j) {
    const std::string_view w = Word(j);
    if (w.size() >= 1 && w[0] == '&' && (w.size() < 2 || w[1] != '&')) {
      int pos = j;
      MacroNames(pos, w);
      if (pos > j) j = pos;
    }
  }
}

// «SET COLOR TO W+/B» is a literal colour; «SET COLOR TO cStd» is analysed from the word
// after TO by the ordinary rules. True when the line is finished.
bool PassOne::SetColour() {
  const int set = i_;
  for (int j = set + 3; j < wcount(); ++j) {
    const std::string_view w = Word(j);
    if (BeginsWith(w, '/') || BeginsWith(w, '+') || BeginsWith(w, ',') || BeginsWith(w, '*')) return true;
  }
  i_ = set + 2;  // the walk goes on with the word after TO
  return false;
}

namespace {

// The words that end a clause of a database command: the next clause begins there
// (abbreviations of four letters or more count, as the compiler's command rules take them).
bool EndsClause(std::string_view w) {
  static constexpr std::string_view kWords[] = {"FOR",    "WHILE", "NEXT",  "RECORD", "REST",    "ALL",
                                                "TO",     "WITH",  "FIELDS", "OFF",   "INTO",    "UNIQUE",
                                                "PICTURE", "VALID", "WHEN",  "RANGE", "COLOR",   "SEND"};
  if (w.size() < 2 || !IsAsciiAlpha(w[0])) return false;
  for (std::string_view k : kWords)
    if (KeyComp(w, k) == 0) return true;
  return false;
}

// +1 for a word that opens a bracket, a parenthesis or a brace, -1 for one that closes it.
int NestingStep(std::string_view c) {
  if (BeginsWith(c, '(') || c == "[" || BeginsWith(c, '{')) return 1;
  if (BeginsWith(c, ')') || BeginsWith(c, ']') || BeginsWith(c, '}')) return -1;
  return 0;
}

// SUM and AVERAGE, whose block adds each expression into its TO target.
bool AddsIntoTargets(std::string_view w0) { return EqualsNoCase(w0, "sum") || KeyComp(w0, "AVERAGE") == 0; }

}  // namespace

// A macro the compiler cannot apply to a declared name keeps every variable it names a
// memory variable (KeepMemvar):
//   - a macro in a string, «? "Hello &cName"»: the text is substituted at run time;
//   - a macro joined to other text in one word, «v&cFld = 5», «INDEX ON k TO FC&wn..NTX»,
//     «? &cName.txt»; not in a macro command, whose macro words become string expressions
//     («USE &cFile..DBF» is USE ( cFile + ".DBF" )), except in a SET COLOR list, which is
//     taken as text («SET COLOR TO W/&cBack»);
//   - a macro in a clause that the compiler makes a code block (FOR and WHILE of a database
//     command, VALID, WHEN and RANGE of a GET, the condition of SET FILTER, the relation of
//     SET RELATION, the key of INDEX ON, each expression of LIST and DISPLAY), unless the
//     macro is the whole clause: a block may not mix a macro with declared names, so in
//     «DELETE FOR k = &cFld» both k and cFld stay memory variables, in «DELETE FOR &cCond»
//     nothing does. The block of SUM and AVERAGE holds their TO targets as well: in «SUM
//     &cFld TO nTotal» both stay memory variables.
// A lone «&cName» anywhere else is evaluated, and cName may become a LOCAL.
void PassOne::KeepMacroMemvars() {
  const int end = StatementEnd();
  const std::string_view w0 = Word(0);
  const std::string_view w1 = Word(1);
  const bool macro_command = IsMacroCommand(w0, w1);
  int colour_list = -1;  // SET COLOR TO a list: the position of its first word
  if (macro_command && EqualsNoCase(w0, "set")) {
    for (int j = 3; j < end; ++j)
      if (BeginsWith(Word(j), '/') || BeginsWith(Word(j), '+') || BeginsWith(Word(j), ',') ||
          BeginsWith(Word(j), '*'))
        colour_list = 3;
  }
  auto keep_names = [&](std::string_view w) { ForEachMacroName(w, [&](std::string_view n) { KeepMemvar(n); }); };
  for (int j = 0; j < end; ++j) {
    const std::string_view w = Word(j);
    if (IsStringWord(w)) {
      keep_names(w);
    } else if (IsMacroWord(w)) {
      if (colour_list >= 0 && j >= colour_list) keep_names(w);
      else if (!macro_command && !IsLoneMacro(w)) keep_names(w);
      NoteMacro(j, macro_command);
    }
  }
  if (macro_command) return;  // its macros are string expressions: no block holds one

  // The code-block clauses: where each begins, and whether its TO targets belong to it.
  const bool totals = AddsIntoTargets(w0);
  const bool list = KeyComp(w0, "LIST") == 0 || KeyComp(w0, "DISPLAY") == 0;
  for (int start = 0; start < end; ++start) {
    const std::string_view w = Word(start);
    int first = -1;  // the clause's first word
    if (start == 0) {
      if (totals) first = 1;
      if (list) first = EqualsNoCase(w1, "OFF") ? 2 : 1;
    } else if (EqualsNoCase(w, "FOR") || (KeyComp(w, "WHILE") == 0 && !(start == 1 && EqualsNoCase(w0, "DO"))) ||
               KeyComp(w, "VALID") == 0 || EqualsNoCase(w, "WHEN") || KeyComp(w, "RANGE") == 0) {
      first = start + 1;
    } else if (start == 2 && EqualsNoCase(w0, "SET") && EqualsNoCase(w, "TO") &&
               (KeyComp(w1, "FILTER") == 0 || KeyComp(w1, "RELATION") == 0)) {
      first = 3;
    } else if (start == 1 && KeyComp(w0, "INDEX") == 0 && EqualsNoCase(w, "ON")) {
      first = 2;
    }
    if (first < 0) continue;
    // SUM and AVERAGE add into their TO targets inside the block of their expressions.
    const bool with_targets = start == 0 && totals;
    int last = first;  // one past the clause
    for (int depth = 0; last < end; ++last) {
      const std::string_view c = Word(last);
      depth += NestingStep(c);
      // (FIELD before "->" is an alias, not FIELDS.)
      if (depth <= 0 && EndsClause(c) && Word(last + 1) != "->" && !(with_targets && EqualsNoCase(c, "TO"))) break;
    }
    // LIST and DISPLAY make a block of each expression of their list.
    for (int from = first; from < last;) {
      int to = from;
      for (int depth = 0; to < last; ++to) {
        depth += NestingStep(Word(to));
        if (list && start == 0 && depth <= 0 && BeginsWith(Word(to), ',')) break;
      }
      KeepBlockClause(from, to, !with_targets);
      from = to + 1;
    }
    if (last > start) start = last - 1;
  }
}

// Words first .. last-1 as one code block: when a macro stands in it (and is not the whole
// block, where `lone_ok` lets one be), every variable of the block stays a memory variable.
void PassOne::KeepBlockClause(int first, int last, bool lone_ok) {
  bool macro = false;
  for (int k = first; k < last && !macro; ++k) {
    const std::string_view c = Word(k);
    if (IsMacroWord(c)) macro = true;
    else if (IsStringWord(c)) ForEachMacroName(c, [&](std::string_view) { macro = true; });
  }
  if (!macro || (lone_ok && last - first == 1 && IsLoneMacro(Word(first)))) return;
  for (int k = first; k < last; ++k) {
    const std::string_view c = Word(k);
    if (IsMacroWord(c)) {
      ForEachMacroName(c, [&](std::string_view n) { KeepMemvar(n); });
      continue;
    }
    // A variable as the reference rules take it: no call, no alias, no field after one
    // (unless the alias is M), no keyword, no database field.
    if (!IsIdentWord(c) || KeywordAt(k) || BeginsWith(Word(k + 1), '(') || Word(k + 1) == "->") continue;
    const bool memvar = Word(k - 1) == "->" && EqualsNoCase(Word(k - 2), "M");
    if (Word(k - 1) == "->" && !memvar) continue;
    if (!memvar && run_.schemas.DBResolve(run_.model.modp - 1, c) == DBName::Field) continue;
    KeepMemvar(c);
  }
}

// The first time a name is found to stay a memory variable it is recorded, reported once,
// and named on the console.
void PassOne::KeepMemvar(std::string_view name) {
  Model& m = run_.model;
  if (m.MacroMemvars.Find(name)) return;
  VarNode* v = m.AddToVarList(m.Intern(name), m.MacroMemvars);
  if (!v) return;
  v->module = static_cast<int16_t>(m.modp - 1);
  v->lineNo = run_.lineNo;
  const std::string n(name);
  const std::string func = CurrentRoutine();
  run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", n.c_str(), func.c_str(), run_.currModule.c_str(), run_.lineNo,
                  "Macro keeps memvar");
  run_.out.outstd("\nVar '%s' in function %s(%s line %d ) named by a macro: stays a memvar", n.c_str(),
                  func.c_str(), run_.currModule.c_str(), run_.lineNo);
}

int PassOne::StatementEnd() const {
  const int wc = wcount();
  int end = 0;
  for (; end < wc; ++end) {
    const std::string_view w = Word(end);
    if (IsAmpComment(w) || (tags_ && TagKind(tags_[end]) == WordKind::kNote)) break;
    if (BeginsWith(w, '/') && (BeginsWith(Word(end + 1), '/') || (w.size() > 1 && w[1] == '/'))) break;
  }
  return end;
}

// A macro that the compiled program evaluates at run time, as an expression («? &cVar»,
// «SET FILTER TO &cCond», «DELETE FOR &cCond») or as the name of a variable («&cVar = 5»,
// «ACCEPT TO &cVar»): the text it takes may name a variable that is a LOCAL or a static
// after the conversion, which the macro cannot see. Not such a macro: one of a macro
// command or in a file or alias position (its text becomes a string), the routine of a DO
// or CALL, a macro before "(" or beside an alias arrow, the area of SELECT and the field
// names of REPLACE. A macro word that the statement holds twice is recorded once.
void PassOne::NoteMacro(int j, bool macro_command) {
  if (macro_command) return;
  // A later item of a list stands where its first one does: «SET INDEX TO &cA, &cB».
  int first = j;
  while (first >= 2 && Word(first - 1) == ",") first -= 2;
  if (FileAt(j) || FileAt(first)) return;
  const std::string_view before = Word(j - 1);
  const std::string_view after = Word(j + 1);
  if (EqualsNoCase(before, "DO") || EqualsNoCase(before, "CALL") || before == "->" || after == "->" ||
      BeginsWith(after, '('))
    return;
  const std::string_view w0 = Word(0);
  if (KeyComp(w0, "SELECT") == 0 || (KeyComp(w0, "REPLACE") == 0 && EqualsNoCase(after, "WITH"))) return;
  const std::string_view w = Word(j);
  bool named = false;
  ForEachMacroName(w, [&](std::string_view) { named = true; });
  if (!named) return;
  for (auto it = macros.rbegin(); it != macros.rend() && it->line == run_.lineNo; ++it)
    if (it->word == w) return;
  macros.push_back(MacroUse{run_.model.Intern(w), run_.lineNo, !IsLoneMacro(w)});
}

// The text of «cCond = "nA > 1"» (the statement's own assignment, or ":=", with nothing
// after the string), of «M->cCond = "nA > 1"» and of «STORE "nA" TO cA, cB» is recorded
// for its targets; every other assignment (an expression, a string holding a macro, which
// S87 substitutes as it assigns, a FOR, GET or ACCEPT target) as an empty text.
void PassOne::NoteAssigned(int pp, const Name& var) {
  std::string_view text;
  const std::string_view w1 = Word(pp + 1);
  const bool start = pp == 0 || (pp == 2 && EqualsNoCase(Word(0), "M") && Word(1) == "->");
  // The tag of a first word «STORE» (KindOf) is the same test.
  const bool store = tags_ ? TagKind(tags_[0]) == WordKind::kStore : EqualsNoCase(Word(0), "STORE");
  if (store) {
    if (IsStringWord(Word(1)) && EqualsNoCase(Word(2), "TO")) text = Word(1);
  } else if (start && ((w1 == "=" && (pp == 0 || pp + 1 == OwnAssign())) || w1 == ":=") && IsStringWord(Word(pp + 2)) &&
             StatementEnd() == pp + 3) {
    text = Word(pp + 2);
  }
  if (!text.empty()) ForEachMacroName(text, [&](std::string_view) { text = {}; });
  const Name t = text.empty() ? Name() : run_.model.InternText(text);
  if (!texts_seen_.Insert(var.data(), t.empty() ? nullptr : t.data())) return;
  texts.push_back(TextAssign{var, t});
}

void PassOne::ClearTexts() {
  macros.clear();
  texts.clear();
  texts_seen_.Clear();
}

}  // namespace tarvx
