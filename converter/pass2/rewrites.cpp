// Declarations, routine headers and the statements that assign to set/get variables
// (STORE, FOR, SUM/COUNT/AVERAGE/MENU TO), with the helpers the other rewritings share.
#include "pass2/rewrites.h"

#include <string>

#include "core/dumps.h"
#include "core/fatal.h"
#include "lexer/keywords.h"
#include "core/run.h"
#include "lexer/text.h"
#include "pass2/formatter.h"
#include "pass2/pass2.h"
#include "resolution/resolver.h"

namespace tarvx {

namespace {

bool IdentStart(std::string_view w) { return !w.empty() && (IsAsciiAlpha(w[0]) || w[0] == '_'); }
bool Begins(std::string_view w, char c) { return !w.empty() && w[0] == c; }

}  // namespace

Rewrites::Rewrites(Run& run, PassTwoWriter& p2)
    : run_(run), words_(p2.context().words), model_(run.model), p2_(p2), fmt_(p2.fmt), cx_(p2.context()) {}

std::string Rewrites::Cased(std::string_view w) const {
  std::string s(w);
  run_.cases.SetCase(s);
  return s;
}

std::string& Rewrites::CaseWord(int k) {
  word_buf_.assign(W(k));
  run_.cases.SetCase(word_buf_);
  cx_.words.SetWord(k, word_buf_);
  return word_buf_;
}

bool Rewrites::IsSetGet(std::string_view name, bool memvar_alias) {
  if (!MayBeSetGet(name)) return false;
  if (KeyComp(W(0), "MEMVAR") == 0 && IdentStart(W(1))) return false;
  const FuncNode* f = p2_.CurrPass2Func;
  if (f && f->KeptUses.Find(name)) return false;
  return (memvar_alias || !OwnVariable(name)) && p2_.OutsideScope(name) == NameScope::SetGet;
}

bool Rewrites::OwnVariable(std::string_view name) const {
  const FuncNode* f = p2_.CurrPass2Func;
  if (f && (f->Locals.Find(name) || f->Statics.Find(name))) return true;
  const auto& mods = model_.Modules;
  const int i = p2_.GlobalModNo;
  return i >= 0 && static_cast<size_t>(i) < mods.size() && mods[static_cast<size_t>(i)].Statics.Find(name);
}

void Rewrites::MakeSetGetKeys() {
  const Model& m = run_.model;
  setget_keys_.reset();
  for (const VarList* list : {&m.Externs, &m.PublicList})
    for (const VarNode* v : *list) setget_keys_[NameKey(v->name)] = true;
  keyed_sizes_[0] = m.Externs.size();
  keyed_sizes_[1] = m.PublicList.size();
  keyed_firsts_[0] = Front(m.Externs);
  keyed_firsts_[1] = Front(m.PublicList);
}

bool Rewrites::IsPrivOrParam(std::string_view name) const {
  const FuncNode* f = p2_.CurrPass2Func;
  return f && (f->Privates.Find(name) || f->Params.Find(name));
}

bool Rewrites::IsLocal(std::string_view name) const {
  return IsPrivOrParam(name) || run_.model.RealPublics.Find(name);
}

bool Rewrites::Available(std::string_view name) const {
  const FuncNode* f = p2_.CurrPass2Func;
  return IsPrivOrParam(name) || EqualsNoCase(name, "GETLIST") || (f && f->PassedMemvars.Find(name));
}

void Rewrites::NotPassed(const VarNode* v, const FuncNode* callee) {
  const char* func = p2_.RoutineName(p2_.CurrPass2Func).c_str();
  const std::string why = "passed as NIL to " + p2_.RoutineName(callee);
  cx_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", v->name.c_str(), func, OutName().c_str(), cx_.lineNo, why.c_str());
  cx_.out.outstd("\nVar '%s' passed as NIL to %s. Function %s line %d", v->name.c_str(), p2_.RoutineName(callee).c_str(), func,
                  cx_.lineNo);
}

std::string Rewrites::OutName() const { return BaseName(cx_.currModule); }

void Rewrites::ParamWarning(const std::string& name, bool is_func, int count) {
  cx_.out.outlog(">PARAM Warning : %-15s%-15s%6d %-25s\n", name.c_str(), OutName().c_str(),
                  cx_.lineNo, "exceeds parameter limit");
  cx_.out.outstd("Warning : %s %s has %d parameters\n", is_func ? "Function" : "Procedure",
                  name.c_str(), count);
}

// ---------------------------------------------------------------------------------------
// Declarations and routine headers

const std::string& Rewrites::ExtractIndex(int n) {
  static const std::string kEmpty;
  if (!Begins(W(n), '[')) return kEmpty;
  // «[ n + 1 ]» gives " n + 1 ": every word followed by one blank, at most 20 words.
  std::string text = " ";
  int taken = 0;
  for (int k = n + 1; k < cx_.words.wcount && taken < 20 && !Begins(W(k), ']'); ++k, ++taken) {
    text += CaseWord(k);
    text += ' ';
  }
  p2_.IndexSkip = taken + 1;
  p2_.Aindex = std::move(text);
  return p2_.Aindex;
}

// «DECLARE aList[nCount]» writes the line «aList := array(  nCount  )»; a literal dimension
// («aList[10]») writes nothing, its declaration carries the dimension.
bool Rewrites::ArrayCreation(int& k) {
  std::string_view w = W(k);
  if (!IdentStart(w) || IsKeyWord(w) || W(k + 1) != "[" || IsAsciiDigit(W(k + 2).empty() ? ' ' : W(k + 2)[0]))
    return false;
  std::string name = CaseWord(k);
  ExtractIndex(k + 1);
  fmt_.NewLine();
  fmt_.Put(name + " := array( " + Cased(p2_.Aindex.get()) + " )");
  k = k + 1 + p2_.IndexSkip;
  return true;
}

// «PRIVATE a, b[n], c[5]» with b and c staying PRIVATE writes «PRIVATE b[ n ], c[ 5 ]»
// (then «a»'s array creation, if it had one).
bool Rewrites::PrivateStatement(int& i) {
  const FuncNode* f = p2_.CurrPass2Func;
  const bool kept = f && !f->KeptPrivates.empty();
  int made = kept ? DeclareKept(i) : 0;
  for (int k = i + 1; k < cx_.words.wcount; ++k) {
    if (W(k) == "&&") {
      if (made > 0) fmt_.NewLine();
      return true;
    }
    if (kept && f->KeptPrivates.Find(W(k)) && W(k + 1) == "[") {
      while (k + 1 < cx_.words.wcount && !Begins(W(k), ']')) ++k;  // declared with its dimension
      continue;
    }
    if (ArrayCreation(k)) ++made;
  }
  i = cx_.words.wcount;
  return false;
}

int Rewrites::DeclareKept(int i) {
  const VarList& kept = p2_.CurrPass2Func->KeptPrivates;
  int count = 0, depth = 0;
  for (int k = i + 1; k < cx_.words.wcount; ++k) {
    std::string_view w = W(k);
    if (w == "&&") break;
    if (w == "[" || Begins(w, '(') || Begins(w, '{')) ++depth;
    if (w == "]" || Begins(w, ')') || Begins(w, '}')) --depth;
    if (depth != 0 || !(k == i + 1 || Begins(W(k - 1), ',')) || !kept.Find(w)) continue;
    std::string name = CaseWord(k);
    fmt_.Put(count == 0 ? Cased("PRIVATE") + " " + name : ", " + name);
    ++count;
    if (W(k + 1) == "[") {
      ++k;
      DoArgList(k, cx_.words.wcount, ArgListMode::StopAtComma);  // the dimension, «[ 10 ]»; stops on the comma
      --k;
    }
  }
  return count;
}

void Rewrites::PublicStatement() {
  int made = 0;
  for (int k = 1; k < cx_.words.wcount; ++k) {
    if (W(k) == "&&") {
      if (made > 0) fmt_.NewLine();
      return;
    }
    if (ArrayCreation(k)) ++made;
  }
  if (made > 0) fmt_.NewLine();
  DeclarePublic(0);
}

void Rewrites::DeclarePublic(int i) {
  int count = 0;
  for (int k = i + 1; k < cx_.words.wcount; ++k) {
    std::string_view w = W(k);
    if (Begins(w, ',')) continue;
    if (!run_.model.RealPublics.Find(w)) continue;
    std::string name = CaseWord(k);
    if (count == 0)
      fmt_.Put(Cased("PUBLIC") + " " + name);
    else
      fmt_.Put(", " + name);
    ++count;
    ++k;
    DoArgList(k, cx_.words.wcount, ArgListMode::StopAtComma);  // a dimension such as «[ 10 ]»; stops on the comma
  }
  if (count > 0) fmt_.NewLine();
}

void Rewrites::RoutineHeader(int at) {
  // A routine starts at column 0 whatever blocks the previous one left open: the line under
  // construction, which still holds the old indentation, is emptied with it.
  fmt_.nTab = 0;
  if (fmt_.LineBuff.find_first_not_of(' ') == std::string::npos) {
    fmt_.LineBuff.clear();
    fmt_.CurrLineLen = 0;
  }
  p2_.DoneLocals = 0;
  if (at > 0) fmt_.Put(CaseWord(0) + " ");  // STATIC
  std::string keyword = CaseWord(at);
  fmt_.Put(keyword + " " + CaseWord(at + 1));
  std::string name(W(at + 1));
  FuncNode* fp = run_.model.GetFunP(name, p2_.GlobalModNo);
  cx_.words.SetWord(at + 1, name);  // significant to 14 characters; the header shows it whole
  if (!fp) {
    Dumps(run_.model, cx_.out).ShowModules();
    cfail(FailClass::Internal, "NULL fun '" + name + "' modno = " + std::to_string(p2_.GlobalModNo));
  }
  p2_.CurrPass2Func = fp;
  p2_.ArgsOut = static_cast<int>(fp->Params.size());
  // Parameters that include a memory variable are received by PARAMETERS (DoLocals).
  if (!fp->Params.empty() && !model_.MemvarParams(fp)) {
    bool first = true;
    for (const VarNode* v : fp->Params) {
      fmt_.Put((first ? "( " : ", ") + Cased(v->name));
      first = false;
    }
    fmt_.Put(" )");
    fmt_.Put(" // Amended by TARVEX");
  }
  if (Begins(W(at + 2), '&')) {
    std::string c(W(at + 2));
    c.replace(0, c.size() < 2 ? c.size() : 2, "//");
    cx_.words.SetWord(at + 2, c);
    fmt_.Put(" " + c);
  }
  fmt_.NewLine();
  if (p2_.ArgsOut >= run_.cfg.ParamWarn) ParamWarning(p2_.RoutineName(fp), fp->IsFunc == 1, p2_.ArgsOut);
  if (run_.cfg.Headers) p2_.FuncHeader(fp);
}

// ---------------------------------------------------------------------------------------
// Statements that assign to set/get variables

// «STORE v TO a, b, pub» writes «a := b := v» and then the call «pub( v )» on a line of its own.
// The value is computed once, as the original does: unless writing it again gives the same
// value with no other effect (it calls nothing, reads no target, and reads no variable where
// the statement names a parameter of the routine: RepeatableValue), each call is handed the
// first target instead. «STORE n + 1 TO n, pub» gives «n := n + 1» and «pub( n )», and with
// set/get targets only, «STORE F() TO pub, arr[2]» gives «pub( F() )» and «arr(  2 , pub() )».
bool Rewrites::StoreStatement(int i) {
  const int wc = cx_.words.wcount;
  int to = -1;
  for (int k = i + 1; k < wc; ++k)
    if (EqualsNoCase(W(k), "TO")) {
      to = k;
      break;
    }
  if (to < 0) return false;
  p2_.ToPos = to;
  p2_.ValStart = 1;

  // Whether word k of the target list is a target's name: an index is stepped over to its
  // "]", and «M->» to the arrow.
  auto target_at = [&](int& k) {
    const std::string_view w = W(k);
    if (Begins(w, '[')) {
      while (k + 1 < wc && !Begins(W(k + 1), ']')) ++k;
      ++k;  // onto the "]"
      return false;
    }
    if (EqualsNoCase(w, "M") && W(k + 1) == "->") {
      ++k;
      return false;
    }
    return IdentStart(w);
  };
  // What the targets are handed: the value's words, or once the value is stored, the text
  // that reads it back.
  std::string handed;
  const bool repeat = RepeatableValue(p2_.ValStart, to);
  auto write_value = [&]() {
    if (!handed.empty()) {
      fmt_.Put(handed);
      return;
    }
    int v = p2_.ValStart;
    DoArgList(v, p2_.ToPos, ArgListMode::PassClose);
  };

  int count = 0;
  for (int k = to + 1; k < wc; ++k) {
    if (!target_at(k)) continue;
    const std::string_view w = W(k);
    std::string target;
    if (IsPrivOrParam(w)) {
      target = CaseWord(k);
      if (Begins(W(k + 1), '[')) {
        ExtractIndex(k + 1);
        target += "[" + p2_.Aindex.get() + "]";
        k = k + 1 + p2_.IndexSkip;
      }
    } else if (IsSetGet(w)) {
      continue;
    } else if (Begins(W(k + 1), '[')) {
      target = Cased(w);
      ExtractIndex(k + 1);
      target += "[" + Cased(p2_.Aindex.get()) + "]";
      k = k + 1 + p2_.IndexSkip;
    } else {
      target = std::string(w);
    }
    ++count;
    fmt_.Put(target + " := ");
    if (count == 1 && !repeat) handed = std::move(target);
  }
  if (count > 0) {
    int v = p2_.ValStart;
    DoArgList(v, p2_.ToPos, ArgListMode::PassClose);
    fmt_.NewLine();
  }

  int calls = 0;
  for (int k = to + 1; k < wc; ++k) {
    if (W(k) == "&&") break;
    if (!target_at(k)) continue;
    const std::string_view w = W(k);
    if (IsPrivOrParam(w) || !IsSetGet(w)) continue;
    fmt_.NewLine();
    std::string name = CaseWord(k);
    std::string read = name + "()";
    if (Begins(W(k + 1), '[')) {
      ExtractIndex(k + 1);
      const std::string index = Cased(p2_.Aindex.get());
      fmt_.Put(name + "( " + index + ", ");
      write_value();
      fmt_.Put(" )");
      read = name + "( " + index + " )";
      k = k + 1 + p2_.IndexSkip;
    } else {
      fmt_.Put(name + "( ");
      write_value();
      fmt_.Put(" )");
    }
    if (!repeat && handed.empty()) handed = std::move(read);
    ++calls;
  }
  if (calls > 0) fmt_.NewLine();
  return true;
}

// The loops of one routine: a routine starts with none open, whatever the last one left.
std::vector<std::string>& Rewrites::Loops() {
  if (loops_func_ != p2_.CurrPass2Func) {
    loops_.clear();
    loops_func_ = p2_.CurrPass2Func;
  }
  return loops_;
}

// The words from..to-1 of a STORE value give the same value with no other effect however often
// they are written: no call, macro or assignment, and no name of a target of the statement.
namespace {

// Built-in functions whose call gives the same value again and does nothing else, so that a
// STORE value calling only these may be written once per target: «STORE SPACE( 10 ) TO a, pub»
// stays «pub( SPACE( 10 ) )». INKEY, SETCOLOR, a user function and the like are not here.
bool PureBuiltin(std::string_view name) {
  static constexpr std::string_view kPure[] = {
      "ABS",   "ALLTRIM", "ASC",  "CHR",   "CTOD",  "DATE", "DTOC",  "DTOS",  "EMPTY",     "INT",
      "LEFT",  "LEN",     "LOWER", "LTRIM", "MAX",  "MIN",  "PADC",  "PADL",  "PADR",      "REPLICATE",
      "RIGHT", "ROUND",   "RTRIM", "SPACE", "STR",  "SUBSTR", "TRIM", "UPPER", "VAL"};
  for (std::string_view p : kPure)
    if (EqualsNoCase(name, p)) return true;
  return false;
}

}  // namespace

// A parameter of the routine's own (not one that resolution added) may be passed by
// reference, and then it and another name of the routine are one variable: in Report, called
// «DO Report WITH nV19», «STORE nV19 - 3 TO nP11, gnP6» changes nV19 through nP11 before gnP6
// is stored. A value that reads a variable is therefore not repeatable where the statement
// names such a parameter.
bool Rewrites::RepeatableValue(int from, int to) const {
  const int wc = cx_.words.wcount;
  const FuncNode* f = p2_.CurrPass2Func;
  auto own_param = [&](std::string_view w) { return f && f->Params.Find(w) && !f->NewParams.Find(w); };
  bool reads = false, param = false;
  for (int k = to + 1; k < wc && f && !param; ++k)
    if (IdentStart(W(k)) && own_param(W(k))) param = true;
  for (int k = from; k < to; ++k) {
    const std::string_view w = W(k);
    if (IsMacroWord(w)) return false;
    const bool assigns = w.size() == 2 && (w[1] == '=' ? std::string_view(":+-*/%^").find(w[0]) != std::string_view::npos
                                                        : (w[0] == '+' || w[0] == '-') && w[1] == w[0]);
    if (assigns) return false;  // «:=», «+=» ... «++», «--»
    if (!IdentStart(w)) continue;
    if (Begins(W(k + 1), '(')) {
      if (PureBuiltin(w)) continue;  // its arguments are looked at in turn
      return false;
    }
    reads = true;
    if (own_param(w)) param = true;
    if (reads && param) return false;
    int depth = 0;
    for (int t = to + 1; t < wc; ++t) {
      const std::string_view x = W(t);
      if (x == "[") ++depth;
      if (Begins(x, ']')) --depth;
      if (depth == 0 && EqualsNoCase(x, w)) return false;
    }
  }
  return true;
}

void Rewrites::ForStatement(int& i) {
  std::string name(W(1));
  const bool cover = IdentStart(name) && IsSetGet(name) && !IsPrivOrParam(name);
  Loops().push_back(cover ? name : std::string());
  if (!cover) return;
  const char* func = p2_.RoutineName(p2_.CurrPass2Func).c_str();
  cx_.out.outstd("\nNon-local For Var. '%s'. Function %s line %d", name.c_str(), func, cx_.lineNo);
  cx_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", name.c_str(), func, OutName().c_str(), cx_.lineNo,
                  "NON-LOCAL 'FOR' Var.");
  fmt_.Put(Cased("for") + " " + CaseWord(1) + " := ");
  run_.model.AddToVarList(W(1), p2_.EponList);
  p2_.EponFlag = 1;
  i = 3;
}

// The loop counts on the cover local, handed back at the top of its body; when the loop
// ends, the cover local holds the value after the last step, one past the last value the
// body saw: «FOR nI = 1 TO 3 ... NEXT» leaves nI at 4. So NEXT hands it back again:
// «NEXT» and then «nI(nI)» (EXIT comes out after NEXT as well).
bool Rewrites::NextStatement() {
  std::vector<std::string>& loops = Loops();
  if (loops.empty()) return false;
  const std::string name = std::move(loops.back());
  loops.pop_back();
  if (name.empty()) return false;
  fmt_.FormatWord(0);
  run_.model.AddToVarList(name, p2_.EponList);
  p2_.EponFlag = 1;  // «NEXT nI» names the cover local
  return true;
}

// «SUM nAmount TO nTotal» with nTotal a set/get variable: the fetch line «nTotal := nTotal()»
// goes out first (the statement is still in the line buffer), the hand-back line
// «nTotal(nTotal)» before the next statement. MENU TO needs no fetch.
void Rewrites::ToTargets(int i) {
  // MENU TO, ACCEPT, INPUT, WAIT and SAVE SCREEN only store: their targets need no fetch.
  const bool input = IsInputStatement(W(0), W(1));
  const bool menu = input || EqualsNoCase(W(0), "menu");
  // The targets are names separated by commas, whatever they are called («SUM x TO total»:
  // TOTAL is a command word too); the first word after a target that is no comma (FOR,
  // WHILE, the end) ends them.
  for (int k = i + 1; k < cx_.words.wcount; k += 2) {
    const bool alias = EqualsNoCase(W(k), "M") && W(k + 1) == "->";
    if (alias) k += 2;  // «TO M->name» stores into name
    if (!IdentStart(W(k))) break;
    // A private or parameter of the routine is stored into as it stands.
    const bool local = (alias || input) && IsLocal(W(k));
    if (!local && IsSetGet(W(k), alias)) {
      std::string name = CaseWord(k);
      if (!menu) fmt_.WriteModule(Formatter::blanks(fmt_.nTab) + name + " := " + name + "()\n");
      run_.model.AddToVarList(name, p2_.EponList);
      p2_.EponFlag = 1;
    }
    if (!Begins(W(k + 1), ',')) break;
  }
}

// ---------------------------------------------------------------------------------------
// TYPE

int Rewrites::TypeTarget(std::string_view name) {
  if (IsPrivOrParam(name) || OwnVariable(name)) return 1;
  if (run_.model.RealPublics.Find(name)) return 0;
  switch (p2_.OutsideScope(name)) {
    case NameScope::SetGet: return 2;
    case NameScope::OwnPublic: return 1;  // a public of this module: its static
    default: break;
  }
  const auto& mods = run_.model.Modules;
  const int m = p2_.GlobalModNo;
  return m >= 0 && static_cast<size_t>(m) < mods.size() && mods[static_cast<size_t>(m)].TreeStatics.Find(name) ? 1 : 0;
}

// TYPE finds its variable by name when the program runs, which a local, a parameter or a
// static of 5.x never has, while S87 programs test with it whether a variable exists:
//   TYPE("nTotal")   a local or parameter     valtype( nTotal )
//                    a set/get variable       valtype( nTotal() )
//                    a memvar, or undeclared  TYPE("nTotal"), as written
// valtype gives the same letter for every value such a variable holds ("U" for NIL, which
// an added parameter that the caller could not pass holds). An expression string
// («TYPE("a[1]")») has no such rewriting (valtype( a[1] ) fails where TYPE gives "U"): it
// stays, reported when it names a variable TYPE cannot see.
bool Rewrites::TypeCall(int i) {
  bool whole = false;
  const std::vector<std::string_view> names = TypeStringNames(W(i + 2), whole);
  if (whole && Begins(W(i + 3), ')')) {
    const int target = TypeTarget(names[0]);
    if (target != 0) {
      fmt_.Put("valtype( " + std::string(names[0]) + (target == 2 ? "() ) " : " ) "));
      return true;
    }
    return false;
  }
  for (std::string_view name : names) {
    if (TypeTarget(name) == 0) continue;
    const std::string n(name);
    const char* func = p2_.RoutineName(p2_.CurrPass2Func).c_str();
    cx_.out.outstd("\nTYPE cannot see '%s'. Function %s line %d", n.c_str(), func, cx_.lineNo);
    cx_.out.outlog(">TYPE Warning  : %-15s%-15s%6d %-25s\n", func, OutName().c_str(), cx_.lineNo,
                    "TYPE cannot see locals");
    break;
  }
  return false;
}

}  // namespace tarvx
