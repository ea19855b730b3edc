// The statement walk of pass 1: the ordered rule table every word passes through, the
// function headers, and the per-module state.
#include "analysis/pass1.h"

#include "analysis/codes.h"
#include "analysis/words_util.h"
#include "core/keywords.h"
#include "core/run.h"

namespace tarvx {

using namespace codes;

PassOne::PassOne(Run& run) : run_(run), words_(run.words) {}
PassOne::~PassOne() = default;


// Everything a function collects starts empty in every module, so a function whose
// registration was refused at the end of one module (a duplicate name) cannot hand its
// lists, flags or parameter count to the first function of the next module.
void PassOne::StartModule() {
  SomeFuncs = 0;
  firstcall = run_.model.NewCallList();
  params.Clear();
  privates.Clear();
  assigns.Clear();
  used.Clear();
  MacroVars.Clear();
  ForVars.Clear();
  GetVars.Clear();
  Staticlist.Clear();
  fieldlist.Clear();
  Locals.Clear();
  ReturnFlag = 0;
  RetValFlag = 0;
  ReadFlag = 0;
  GetFlag = 0;
  NoParams = 0;
  FuncStarted = 0;
  CurrFunk.clear();
  CurrIsFunc = 0;
}

void PassOne::EndModule() {
  if (SomeFuncs == 0) ReturnFlag = 1;
  RegisterFunc(CurrFunk);
}

// A header «FUNCTION Calc( a, b )» closes the function in progress, makes Calc current
// and registers its formal parameters in order.
void PassOne::FunctionHeader() {
  FuncStarted = 1;
  RegisterFunc(CurrFunk);
  CurrFunk = std::string(Word(1));
  CurrIsFunc = StartsNoCase(Word(0), "FUNC") ? 1 : 0;
  i_ = 2;
  if (!BeginsWith(Word(2), '(')) return;
  for (i_ = 3; i_ < wcount(); ++i_) {
    std::string_view w = Word(i_);
    if (IsAmpComment(w)) return;
    if (BeginsWith(w, ',')) continue;
    if (IsIdentWord(w) && !BeginsWith(Word(i_ + 1), '(')) RegisterVar(i_, w, Word(i_ + 1), kScopeParam);
  }
}

void PassOne::ProcessLine() {
  i_ = 0;
  Istate_ = 0;
  GlobClass = 0;
  const std::string_view w0 = Word(0);
  const std::string_view w1 = Word(1);
  for (i_ = 0; i_ < wcount(); ++i_) {
    const std::string_view w = Word(i_);
    // 1-4: comments and directives.
    if (BeginsWith(w0, '*') || BeginsWith(w0, '#')) return;
    if (IsAmpComment(w)) return;
    if (EqualsNoCase(w, "note")) return;
    if (BeginsWith(w, '/') && BeginsWith(Word(i_ + 1), '/')) return;
    // 5-7: punctuation.
    if (BeginsWith(w, '(') || BeginsWith(w, ')') || BeginsWith(w, '=')) continue;
    if (BeginsWith(w, ',')) Istate_ = 5;
    if (EqualsNoCase(w, "WITH")) Istate_ = 3;
    // 8: the line start may be an assignment target.
    if (i_ == 0 && LineStart()) continue;
    // 9: function header.
    if (i_ == 0 && (KeyComp(w0, "FUNCTION") == 0 || KeyComp(w0, "PROCEDURE") == 0) && IsIdentWord(w1)) {
      FunctionHeader();
      return;
    }
    // 10-14: SET INDEX, EXTERNAL, KEYBOARD, SET COLOR, SET KEY.
    if (EqualsNoCase(w0, "SET") && EqualsNoCase(w1, "INDEX")) {
      SetIndex();
      return;
    }
    if (EqualsNoCase(w0, "EXTERNAL") || EqualsNoCase(w0, "KEYBOARD")) return;
    if (EqualsNoCase(w, "SET") && (EqualsNoCase(Word(i_ + 1), "COLOR") || EqualsNoCase(Word(i_ + 1), "COLOUR"))) {
      if (SetColour()) return;
      continue;
    }
    if (EqualsNoCase(w0, "SET") && EqualsNoCase(w1, "KEY")) {
      AddToCallList(Word(4), firstcall);
      return;
    }
    // 15: RETURN / QUIT: every word of the line stops here.
    if (EqualsNoCase(w0, "RETURN") || EqualsNoCase(w0, "quit")) {
      ReturnFlag = 1;
      if (wcount() > 1) RetValFlag = 1;
      continue;
    }
    // 16: user functions of DBEDIT, MEMOEDIT and ACHOICE.
    if (EqualsNoCase(w, "DBEDIT") || EqualsNoCase(w, "MEMOEDIT") || EqualsNoCase(w, "ACHOICE")) {
      UserFunctionArg();
      continue;
    }
    // 17-19: PUBLIC and STATIC declarations.
    if (EqualsNoCase(w0, "PUBLIC")) {
      DeclarationList(kScopePublic, kScopePublic + kNoBounds, false);
      return;
    }
    if (EqualsNoCase(w0, "STATIC")) {
      if (FuncStarted == 1)
        DeclarationList(kScopeStatic, kScopeStatic + kNoBounds, false);
      else
        DeclarationList(0, 1, true);
      return;
    }
    // 20: a macro anywhere in the line.
    if (w.size() >= 1 && w[0] == '&' && (w.size() < 2 || w[1] != '&')) {
      MacroNames(i_, w);
      continue;
    }
    // 21-28: STORE, DO/CALL, SUM/COUNT/AVERAGE, MENU TO, READ, SAY, GET, FOR.
    if (EqualsNoCase(w, "STORE")) {
      StoreRule();
      return;
    }
    if (EqualsNoCase(w, "DO") || EqualsNoCase(w, "CALL")) {
      ++i_;
      AddToCallList(Word(i_), firstcall);
      continue;
    }
    if (EqualsNoCase(w, "to") &&
        (EqualsNoCase(w0, "sum") || EqualsNoCase(w0, "count") || EqualsNoCase(w0, "average"))) {
      ResultVars();
      if (i_ >= wcount()) return;
      continue;
    }
    if (EqualsNoCase(w, "MENU")) {
      MenuTo();
      continue;
    }
    if (EqualsNoCase(w, "READ")) {
      ReadFlag = 1;
      continue;
    }
    if (EqualsNoCase(w, "SAY")) {
      SayRule();
      continue;
    }
    if (EqualsNoCase(w, "GET")) {
      GetFlag = 1;
      GetRule();
      continue;
    }
    if (i_ == 0 && EqualsNoCase(w0, "FOR")) {
      ForRule();
      continue;
    }
    // 29: conditions.
    if (EqualsNoCase(w, "IF") || EqualsNoCase(w, "ELSE") || EqualsNoCase(w, "CASE") || KeyComp(w, "ELSEIF") == 0 ||
        KeyComp(w, "WHILE") == 0) {
      Istate_ = 1;
      continue;
    }
    // 30-32: LOCAL, PRIVATE/ARRAY/DECLARE, PARAMETERS.
    if (i_ == 0 && KeyComp(w0, "LOCAL") == 0) {
      DeclarationList(kScopeLocal, kScopeLocal + kNoBounds, false);
      return;
    }
    if (i_ == 0 && (KeyComp(w0, "PRIVATE") == 0 || KeyComp(w0, "ARRAY") == 0 || KeyComp(w0, "DECLARE") == 0)) {
      DeclarationList(kScopePrivate, kScopePrivate + kNoBounds, false);
      return;
    }
    if (KeyComp(w, "PARAMETERS") == 0) {
      ParameterList();
      return;
    }
    // 33-35: calls, aliases, references.
    if (IsIdentWord(w) && BeginsWith(Word(i_ + 1), '(')) {
      AddToCallList(w, firstcall);
      continue;
    }
    if (Word(i_ + 1) == "->") continue;
    ReferenceRule();
  }
}

}  // namespace tarvx
