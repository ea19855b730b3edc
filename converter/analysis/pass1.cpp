// The statement walk of pass 1: the ordered rule table every word passes through, the
// function headers, and the per-module state.
#include "analysis/pass1.h"

#include <cstdint>

#include "analysis/codes.h"
#include "analysis/word_tags.h"
#include "analysis/words_util.h"
#include "lexer/keywords.h"
#include "core/run.h"

namespace tarvx {

using namespace codes;

PassOne::PassOne(Run& run) : run_(run), words_(run.words) {}
PassOne::~PassOne() = default;


// Everything a function collects starts empty in every module, so a function whose
// registration was refused at the end of one module (a duplicate name) cannot hand its
// lists, flags or parameter count to the first function of the next module.
void PassOne::StartModule() {
  SomeFuncs = false;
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
  Memvars.Clear();
  ClearTexts();
  ReturnFlag = false;
  RetValFlag = false;
  ReadFlag = false;
  GetFlag = false;
  NoParams = 0;
  FormalParams = 0;
  FuncStarted = false;
  BodyFlag = false;
  CurrFunk.clear();
  CurrIsFunc = false;
  CurrIsStatic = false;
}

// Before the first header: a statement that cannot stand outside a routine opens the
// module's implicit routine, RETURN or not. In
//   * totals
//   STATIC nCount
//   x = 21
//   ? Twice( x )
//   FUNCTION Twice( n )
// the comment and the STATIC line open nothing (nCount stays a module static, and the
// implicit routine's header comes after its line); «x = 21» opens the routine, which then
// owns x and the call of Twice. PUBLIC, PRIVATE, PARAMETERS and LOCAL lines open it too;
// comments, directives and the EXTERNAL, MEMVAR and FIELD declarations do not.
void PassOne::ModuleBodyLine(LineKind lk, WordKind k0, bool header) {
  const std::string_view w0 = Word(0);
  const std::string_view w1 = Word(1);
  if (header) return;  // the first header
  if (lk == LineKind::kStatic) {
    Model& m = run_.model;
    if (m.modp > 0) m.Modules[static_cast<size_t>(m.modp - 1)].ModFuncAfter = run_.lineNo;
    return;
  }
  // No statement begins with "/": «// text», and the «/» «*» that open a block comment.
  if (IsAmpComment(w0) || k0 == WordKind::kNote || BeginsWith(w0, '/')) return;
  if (IsIdentWord(w1) && (KeyComp(w0, "EXTERNAL") == 0 || KeyComp(w0, "MEMVAR") == 0 || KeyComp(w0, "FIELD") == 0))
    return;
  BodyFlag = true;
}

void PassOne::EndModule() {
  if (!SomeFuncs) ReturnFlag = true;
  RegisterFunc(CurrFunk);
}

// A header «FUNCTION Calc( a, b )» closes the function in progress, makes Calc current
// and registers its formal parameters in order. `at` is the position of the FUNCTION or
// PROCEDURE word: 1 in «STATIC FUNCTION Calc( a, b )», which makes Calc a static routine.
void PassOne::FunctionHeader(int at) {
  FuncStarted = true;
  RegisterFunc(CurrFunk);
  CurrFunk = std::string(Word(at + 1));
  CurrIsFunc = StartsNoCase(Word(at), "FUNC");
  CurrIsStatic = at > 0;
  i_ = at + 2;
  if (!BeginsWith(Word(at + 2), '(')) return;
  for (i_ = at + 3; i_ < wcount(); ++i_) {
    std::string_view w = Word(i_);
    if (IsAmpComment(w)) break;
    if (BeginsWith(w, ',')) continue;
    if (IsIdentWord(w) && !BeginsWith(Word(i_ + 1), '(')) RegisterVar(i_, w, Word(i_ + 1), kScopeParam);
  }
  FormalParams = NoParams;
}

// The rules are tried in their order for every word; the tests on the statement's first
// two words give the same answer for every word, so they are made once.
void PassOne::ProcessLine() {
  i_ = 0;
  Istate_ = 0;
  own_assign_ = -2;
  store_ = false;
  GlobClass = 0;
  if (wcount() <= 0) return;
  const std::string_view w0 = Word(0);
  const std::string_view w1 = Word(1);
  // 1-2: a comment or directive line.
  if (BeginsWith(w0, '*') || BeginsWith(w0, '#')) return;
  // The tags come from the thread that lexed the statement, or are made here.
  const uint8_t* tags = given_tags_;
  uint8_t line = given_line_tag_;
  given_tags_ = nullptr;
  if (!tags) {
    own_tags_.clear();
    line = TagStatement(words_, own_tags_);
    tags = own_tags_.data();
  }
  struct StatementFlags {
    StatementFlags(PassOne& p, bool first, const uint8_t* tags) : p_(p) {
      p_.file_first_ = first ? 1 : 0;
      p_.tags_ = tags;
    }
    ~StatementFlags() {
      p_.file_first_ = -1;
      p_.tags_ = nullptr;
    }
    PassOne& p_;
  } flags(*this, (line & line_tag::kFileFirst) != 0, tags);
  if (line & line_tag::kAmpersand) KeepMacroMemvars();
  const LineKind lk = TagLineKind(line);
  // «STATIC FUNCTION Name» and «STATIC PROC Name» are headers too, one word further on;
  // «STATIC Func» or «STATIC Proc, x» declare variables.
  const bool static_header = lk == LineKind::kStatic &&
                             (KeyComp(w1, "FUNCTION") == 0 || KeyComp(w1, "PROCEDURE") == 0) &&
                             IsIdentWord(Word(2));
  const bool header = (lk == LineKind::kRoutine && IsIdentWord(w1)) || static_header;
  const WordKind k0 = TagKind(tags[0]);
  const bool set_index = k0 == WordKind::kSet && EqualsNoCase(w1, "INDEX");
  const bool ext_or_keyboard = lk == LineKind::kExtOrKeyboard;
  const bool set_key = k0 == WordKind::kSet && EqualsNoCase(w1, "KEY");
  const bool return_line = lk == LineKind::kReturn;
  const bool public_line = lk == LineKind::kPublic;
  const bool static_line = lk == LineKind::kStatic && !static_header;
  const bool totals_line = lk == LineKind::kTotals;
  const bool for_line = lk == LineKind::kFor;
  const bool local_line = lk == LineKind::kLocal;
  const bool private_line = lk == LineKind::kPrivate;
  // «MEMVAR x, y» declares the names that follow.
  const bool memvar_line = lk == LineKind::kMemvar && IsIdentWord(w1);
  if (!FuncStarted && !BodyFlag) ModuleBodyLine(lk, k0, header);
  const bool input_line = (line & line_tag::kInput) != 0;
  // No test of the statement's first words can claim a later word.
  const bool plain = !set_index && !ext_or_keyboard && !set_key && !public_line && !static_line;
  for (i_ = 0; i_ < wcount(); ++i_) {
    // 5-7: punctuation "(", ")", "=" (no comment test below can take such a word).
    if (tags[i_] & word_tag::kBracket) continue;
    const std::string_view w = Word(i_);
    const WordKind kind = TagKind(tags[i_]);
    // A later word that no rule before 33 tests for (no keyword of the list, no comment,
    // comma or macro) goes to the last rules at once.
    if (i_ > 0 && plain && kind == WordKind::kOther && (w.empty() || (w[0] != '&' && w[0] != '/' && w[0] != ','))) {
      if (IsIdentWord(w)) LastRules(w);
      continue;
    }
    // 3-4: comments.
    if (IsAmpComment(w)) return;
    if (kind == WordKind::kNote) return;
    if (BeginsWith(w, '/') && BeginsWith(Word(i_ + 1), '/')) return;
    if (BeginsWith(w, ',')) Istate_ = 5;
    if (kind == WordKind::kWith) Istate_ = 3;
    // 8: the line start may be an assignment target.
    if (i_ == 0 && LineStart(w0, w1)) continue;
    // 9: function header.
    if (i_ == 0 && header) {
      FunctionHeader(static_header ? 1 : 0);
      return;
    }
    // 10-14: SET INDEX, EXTERNAL, KEYBOARD, SET COLOR, SET KEY.
    if (set_index) {
      SetIndex();
      return;
    }
    if (ext_or_keyboard) return;
    if (kind == WordKind::kSet && (EqualsNoCase(Word(i_ + 1), "COLOR") || EqualsNoCase(Word(i_ + 1), "COLOUR"))) {
      if (SetColour()) return;
      continue;
    }
    if (set_key) {
      // «SET KEY 28 TO Help», «SET KEY -1 TO Help»: the procedure follows TO (a key number
      // with a sign is two words).
      int to = 3;
      while (to < wcount() && !EqualsNoCase(Word(to), "TO")) ++to;
      if (to == wcount()) to = 3;
      AddToCallList(Word(to + 1), firstcall);
      RuntimeCall(Word(to + 1), "SET KEY");
      return;
    }
    // 15: RETURN / QUIT. The value is an expression like any other: «RETURN nA * 2» reads
    // nA and «RETURN Total( aList )» calls Total, and an "=" in it compares.
    if (return_line && i_ == 0) {
      ReturnFlag = true;
      if (wcount() > 1) RetValFlag = true;
      Istate_ = 5;
      continue;
    }
    // 16: user functions of DBEDIT, MEMOEDIT and ACHOICE.
    if (kind == WordKind::kUserFunc) {
      UserFunctionArg();
      continue;
    }
    // 17-19: PUBLIC and STATIC declarations.
    if (public_line) {
      DeclarationList(kScopePublic, kScopePublic + kNoBounds, false);
      return;
    }
    if (static_line) {
      if (FuncStarted)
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
    switch (kind) {
      case WordKind::kStore:
        StoreValType = GetStoreValType(i_ + 1);
        store_ = true;
        Istate_ = 5;  // no "=" of the value assigns
        continue;
      case WordKind::kDoCall:
        ++i_;
        AddToCallList(Word(i_), firstcall);
        if (EqualsNoCase(Word(i_ + 1), "WITH")) WithTargets(i_ + 2);
        continue;
      case WordKind::kTo:
        if (store_) {
          StoreTargets();
          return;
        }
        if (input_line) InputTarget();
        if (!totals_line) break;
        ResultVars();
        if (i_ >= wcount()) return;
        continue;
      case WordKind::kMenu: MenuTo(); continue;
      case WordKind::kRead: ReadFlag = true; continue;
      case WordKind::kSay: SayRule(); continue;
      case WordKind::kGet:
        GetFlag = true;
        GetRule();
        continue;
      default: break;
    }
    if (i_ == 0 && for_line) {
      ForRule();
      continue;
    }
    // 29: conditions.
    if (kind == WordKind::kCondition) {
      Istate_ = 1;
      continue;
    }
    // 30-32: LOCAL, PRIVATE/ARRAY/DECLARE, PARAMETERS.
    if (i_ == 0 && local_line) {
      DeclarationList(kScopeLocal, kScopeLocal + kNoBounds, false);
      return;
    }
    if (i_ == 0 && private_line) {
      DeclarationList(kScopePrivate, kScopePrivate + kNoBounds, false);
      return;
    }
    if (i_ == 0 && memvar_line) {
      DeclarationList(kScopeMemvar, kScopeMemvar, false);
      return;
    }
    if (kind == WordKind::kParameters) {
      ParameterList();
      return;
    }
    LastRules(w);
  }
}

// 33-35: calls, aliases, references. Only a name can be any of them (ReferenceRule takes
// no other word either), so every other word leaves at once.
void PassOne::LastRules(std::string_view w) {
  if (!IsIdentWord(w)) return;
  const std::string_view next = Word(i_ + 1);
  if (BeginsWith(next, '(')) {
    AddToCallList(w, firstcall);
    if (EqualsNoCase(w, "TYPE")) TypeNames();
    return;
  }
  if (next == "->") return;
  ReferenceRule(w, next);
}

}  // namespace tarvx
