// Executable statements: assignment targets, reads, fields through an alias, calls,
// macros, STORE, SUM/COUNT/AVERAGE, MENU TO, FOR, SAY, GET, SET INDEX, SET COLOR and the
// user functions of DBEDIT, MEMOEDIT and ACHOICE.
#include "analysis/codes.h"
#include "analysis/pass1.h"
#include "analysis/words_util.h"
#include "core/keywords.h"
#include "core/run.h"

namespace tarvx {

using namespace codes;

// At the start of a statement: «x = 1», «x := 1» and «aList[3] = 0» assign x / aList;
// «M->x» marks an assignment-capable line; a first word that is not a keyword and not
// assigned makes the rest an expression («x == 1» assigns nothing). True when the word has
// been consumed.
bool PassOne::LineStart() {
  const std::string_view w0 = Word(0);
  const std::string_view w1 = Word(1);
  if (EqualsNoCase(w0, "M") && w1 == "->") {
    Istate_ = 6;
    return false;
  }
  if (KeywordAt(0)) return false;
  if (OwnAssign() == 1 || w1 == ":=" || BeginsWith(w1, '[')) {
    RegisterVar(i_, w0, w1, kScopeAssign);
    return true;
  }
  Istate_ = 5;
  return false;
}

// A word no earlier rule claimed: a field after an alias arrow, an assignment target
// before the statement's own assignment (OwnAssignment) or before ":=", otherwise a read.
// «? x = 5», «y = x = 5», «DO WHILE x = 1» and «LOCATE FOR x = 1» read x.
void PassOne::ReferenceRule() {
  const std::string_view w = Word(i_);
  if (KeywordAt(i_) && !EqualsNoCase(w, "M") && Istate_ != 6) return;
  if (!IsIdentWord(w) || BeginsWith(Word(i_ + 1), '(')) return;
  if (EqualsNoCase(Word(i_ - 1), "DO")) return;
  if (Word(i_ - 1) == "->") {
    if (!EqualsNoCase(Word(i_ - 2), "M")) {
      GlobClass = kClassAlias;
      RegisterVar(i_, w, Word(i_ + 1), kScopeField);
      return;
    }
    GlobClass = kClassMemvar;
  }
  const std::string_view next = Word(i_ + 1);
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
// seventh; a literal there is recorded as a call. Commas count at every depth; the
// scanned words are not analysed further.
void PassOne::UserFunctionArg() {
  const std::string_view w = Word(i_);
  const int funcpos = (w[0] == 'd' || w[0] == 'D') ? 5 : 6;
  int arg = 0;
  int j = i_ + 1;
  for (; j < wcount(); ++j) {
    const std::string_view a = Word(j);
    if (arg == funcpos) {
      if (BeginsWith(a, '\'') || BeginsWith(a, '"') || BeginsWith(a, '['))
        AddToCallList(a.size() < 2 ? std::string_view() : a.substr(1, a.size() - 2), firstcall);
      break;
    }
    if (BeginsWith(a, ',')) ++arg;
  }
  i_ = j;
}

// «STORE 0 TO nA, nB, M->nC»: every target is assigned and gets the stored value's type.
void PassOne::StoreRule() {
  ++i_;
  StoreValType = GetStoreValType(i_);
  while (i_ < wcount() && !EqualsNoCase(Word(i_), "TO")) ++i_;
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
void PassOne::MacroNames(int& pos, std::string_view word) {
  size_t start = 1;
  for (size_t k = 1; k <= word.size(); ++k) {
    if (k < word.size() && IsAlnumAscii(word[k])) continue;
    if (k > start) RegisterVar(pos, word.substr(start, k - start), Word(pos + 1), kScopeMacro);
    if (k < word.size() && IsFileNameOperator(word[k])) {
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

}  // namespace tarvx
