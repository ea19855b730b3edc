// Variable references, argument lists and calls: how each word of an expression is written
// from what resolution found out about it, and the amendment of calls with the parameters
// that resolution added to the called routine.
#include <string>
#include <vector>

#include "lexer/keywords.h"
#include "core/run.h"
#include "lexer/text.h"
#include "pass2/formatter.h"
#include "pass2/pass2.h"
#include "resolution/resolver.h"
#include "pass2/rewrites.h"

namespace tarvx {

namespace {

bool Begins(std::string_view w, char c) { return !w.empty() && w[0] == c; }
bool IdentStart(std::string_view w) { return !w.empty() && (IsAsciiAlpha(w[0]) || w[0] == '_'); }
bool IsOperatorStart(std::string_view w) {
  return !w.empty() && std::string_view("-+/*^%").find(w[0]) != std::string_view::npos;
}
bool IsIncDec(std::string_view w) { return w.size() == 2 && (w[0] == '+' || w[0] == '-') && w[1] == w[0]; }
// "+=", "-=", "*=", "/=", "%=" or "^=": the operator it applies is its first character.
bool IsCompound(std::string_view w) {
  return w.size() == 2 && w[1] == '=' && std::string_view("+-*/%^").find(w[0]) != std::string_view::npos;
}

}  // namespace

bool Rewrites::IsMacroWord(std::string_view w) {
  if (w.empty() || w.substr(0, 2) == "&&" || w[0] == '\'' || w[0] == '"' || w[0] == '[') return false;
  return Index(w, '&') >= 0;
}

// A "(" or "[" inside a list: written as `text`, one nesting level more, and the contents
// rewritten up to and past the matching closing word.
void Rewrites::OpenBracket(int& wp, int MaxCount, const char* text) {
  fmt_.Put(text);
  ++p2_.ArgLevel;
  ++p2_.ParenDepth;
  ++wp;
  DoArgList(wp, MaxCount, ArgListMode::PassClose);
}

// Word wp of a list opens a bracket: a "(" is written so, a "[" as `square`, and both as
// OpenBracket does. False for any other word.
bool Rewrites::OpenBracketAt(int& wp, int MaxCount, const char* square) {
  const std::string_view w = W(wp);
  if (Begins(w, '(')) {
    OpenBracket(wp, MaxCount, "(");
    return true;
  }
  if (w == "[") {
    OpenBracket(wp, MaxCount, square);
    return true;
  }
  return false;
}

namespace {

struct Nesting {
  explicit Nesting(int& n) : n_(n) { ++n_; }
  ~Nesting() { --n_; }
  int& n_;
};

}  // namespace

// A list nested deeper than kMaxNesting: its words, nested brackets included, are written by
// the word formatter up to its own closing word, which is then treated as the list's rewriter
// would treat it. The statement is reported once.
bool Rewrites::PlainToClose(int& wp, int MaxCount, bool pass_close, bool element) {
  if (!carry.nesting_reported) {
    carry.nesting_reported = true;
    cx_.out.outstd("\nNesting too deep, written unchanged. Module %s line %d", cx_.currModule.c_str(),
                    cx_.lineNo);
    cx_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", "Deep nesting", p2_.RoutineName(p2_.CurrPass2Func).c_str(),
                    OutName().c_str(), cx_.lineNo, "written unchanged");
  }
  int depth = 0;
  while (wp < MaxCount) {
    std::string_view w = W(wp);
    const bool open = Begins(w, '(') || w == "[";
    const bool close = Begins(w, ')') || w == "]";
    if (close && depth == 0) {
      if (w == "]") {
        if (element) {
          if (pass_close) fmt_.Put(" )");
          return true;
        }
        fmt_.Put(" ]");
        ++wp;
      } else if (pass_close || element) {
        fmt_.Put(" )");
        ++wp;
      }
      --p2_.ParenDepth;
      --p2_.ArgLevel;
      return true;
    }
    if (open) ++depth;
    if (close) --depth;
    fmt_.FormatWord(wp);
    ++wp;
  }
  return true;
}

// One word of an argument list or index that is neither a bracket nor a separator:
// ".not." as "!", an operator as it stands, anything else as a possible variable.
void Rewrites::WriteListWord(int& wp, std::string_view w) {
  if (EqualsNoCase(w, ".not.")) {
    fmt_.Put(" !");
  } else if (IsOperatorStart(w)) {
    if (IsIncDec(w) && PreIncDec(wp)) return;
    fmt_.FormatWord(wp);
  } else {
    SubVarName(wp);
  }
}

bool Rewrites::DoArgList(int& wp, int MaxCount, ArgListMode Pflag) {
  Nesting guard(carry.nesting);
  if (carry.nesting > kMaxNesting) return PlainToClose(wp, MaxCount, Pflag == ArgListMode::PassClose, false);
  while (wp < MaxCount) {
    fmt_.WriteGaps(wp);
    if (OpenBracketAt(wp, MaxCount, "[ ")) continue;
    std::string_view w = W(wp);
    if (w == "]") {
      fmt_.Put(" ]");
      ++wp;
      --p2_.ParenDepth;
      --p2_.ArgLevel;
      return true;
    }
    if (Begins(w, ')')) {
      if (Pflag == ArgListMode::PassClose) {
        fmt_.Put(" )");
        ++wp;
      }
      --p2_.ParenDepth;
      --p2_.ArgLevel;
      return true;
    }
    if (IsMacroWord(w)) {
      ProcessMacro(wp);
      ++wp;
      continue;
    }
    if (w.substr(0, 2) == "&&") {
      ++wp;
      return true;
    }
    if (Begins(w, ',')) {
      if (p2_.ArgLevel == 0) ++p2_.ArgsOut;
      if (Pflag == ArgListMode::StopAtComma && p2_.ParenDepth == 0) return false;
      fmt_.Put(", ");
      ++wp;
      continue;
    }
    WriteListWord(wp, w);
    ++wp;
  }
  return true;
}

void Rewrites::DoPubArrIndex(int& wp, int MaxCount, bool SubFlag) {
  Nesting guard(carry.nesting);
  if (carry.nesting > kMaxNesting) {
    PlainToClose(wp, MaxCount, SubFlag, true);
    return;
  }
  while (wp < MaxCount) {
    fmt_.WriteGaps(wp);
    if (OpenBracketAt(wp, MaxCount, "[")) continue;
    std::string_view w = W(wp);
    if (w == "]") {  // closes the element, whose "[" was never written
      if (SubFlag) fmt_.Put(" )");
      return;
    }
    if (Begins(w, ')')) {
      fmt_.Put(" )");
      ++wp;
      --p2_.ParenDepth;
      --p2_.ArgLevel;
      return;
    }
    if (IsMacroWord(w)) {
      ProcessMacro(wp);
      ++wp;
      continue;
    }
    if (w.substr(0, 2) == "&&") {
      ++wp;
      return;
    }
    if (Begins(w, ',')) {
      fmt_.Put(", ");
    } else {
      WriteListWord(wp, w);
    }
    ++wp;
  }
}

void Rewrites::SubVarName(int& i) {
  if (p2_.EponFlag == 1) {  // the rest of a statement that noted cover locals: plain words
    // «MENU TO M->nPub»: the target is the cover local nPub, written without the alias.
    if (EqualsNoCase(W(i), "M") && W(i + 1) == "->" && p2_.EponList.Find(W(i + 2))) {
      ++i;
      return;
    }
    std::string& word = CaseWord(i);
    word += ' ';
    fmt_.Put(word);
    return;
  }
  if (IsIncDec(W(i)) && PreIncDec(i)) return;
  const std::string_view next = W(i + 1);
  if (Begins(next, '(')) {  // a function call
    ++p2_.ParenDepth;
    std::string& word = CaseWord(i);
    word += "( ";
    fmt_.Put(word);
    std::string name(W(i));
    const FuncNode* fp = run_.model.CalledFunc(name, p2_.GlobalModNo);
    // «AT(...)» calls the compiler's own AT even where the program has a routine AT: the
    // call keeps its own arguments.
    if (fp && fp->amended > 0 && IsReservedFunction(name)) fp = nullptr;
    cx_.words.SetWord(i, name);
    i += 2;
    ++p2_.ArgLevel;
    const int first = i;
    DoArgList(i, cx_.words.wcount, ArgListMode::StopAtClose);
    // The call's own arguments: commas at its own level, plus one, none for «f()».
    int own = 0;
    if (fp && fp->amended > 0 && i > first) {
      own = 1;
      int depth = 0;
      for (int k = first; k < i; ++k) {
        std::string_view w = W(k);
        if (Begins(w, '(') || w == "[") ++depth;
        else if (Begins(w, ')') || w == "]") --depth;
        else if (Begins(w, ',') && depth == 0) ++own;
      }
    }
    if (fp && fp->amended > 0) AppendAdded(fp, own);
    fmt_.Put(" )");
    return;
  }
  const bool arrow_before = W(i - 1) == "->";
  const bool after_m = arrow_before && EqualsNoCase(W(i - 2), "M");
  if (arrow_before && !after_m) {  // the field of «alias->name»
    fmt_.FormatWord(i);
    return;
  }
  if (next == "->") {
    if (EqualsNoCase(W(i), "M")) {  // «M->name»: the alias is dropped, the name rewritten next
      ++i;
      return;
    }
    fmt_.FormatWord(i);
    fmt_.Put("->");
    i += 2;
    fmt_.FormatWord(i);
    return;
  }
  std::string_view w = W(i);
  if (!after_m && run_.cfg.ForceAlias && run_.schemas.DBResolve(p2_.GlobalModNo, w) == DBName::Field &&
      !FileExpected(cx_.words, i) && !ReplaceScope(i)) {
    if (!IsKeyWord(w))
      fmt_.Put("FIELD->" + std::string(w) + " ");
    else
      fmt_.Put(std::string(w) + " ");
    return;
  }
  // A name no external or public can have is written as it stands, local or not.
  if (!MayBeSetGet(w) || IsLocal(w)) {
    fmt_.FormatWord(i);
    return;
  }
  // A file name («SET PRINTER TO cOut» writes the file cOut.prn) is no variable; the
  // variable after RESTORE SCREEN FROM is.
  if (IsSetGet(w, after_m) && !IsCommandWord(i) &&
      !(FileArgumentAt(cx_.words, i) && !(EqualsNoCase(W(0), "RESTORE") && KeyComp(W(1), "SCREEN") == 0))) {
    SetGetVar(i);
    return;
  }
  fmt_.FormatWord(i);
}

// A word at i that belongs to the command, not to an expression: the setting named by SET
// («SET FILTER TO» with a public filter), a keyword right after an operand, where no name
// of a variable can stand («USE (cFile) ALIAS x», «REPLACE ... NEXT 1»), or the alias name
// after ALIAS.
bool Rewrites::IsCommandWord(int i) const {
  if (i <= 0) return false;
  if (EqualsNoCase(W(i - 1), "ALIAS")) return true;
  if (!IsKeyWord(W(i))) return false;
  if (i == 1) return EqualsNoCase(W(0), "SET");
  const std::string_view before = W(i - 1);
  if (before == ")" || before == "]") return true;
  if (before.empty()) return false;
  const char c = before[0];
  if (c == '"' || c == '\'' || c == '&' || IsAsciiDigit(c)) return true;
  return (IsAsciiAlpha(c) || c == '_') && !IsKeyWord(before);
}

// A set/get variable: «pub» reads pub(), «pub = v» stores pub( v ) (closed at the statement's
// end), «arr[i]» reads arr( i ), «arr[i] = v» stores arr(  i , v ).
void Rewrites::SetGetVar(int& i) {
  const int wc = cx_.words.wcount;
  std::string name = CaseWord(i);
  p2_.IndexSkip = 0;
  const VarNode* entry = run_.model.PublicList.Find(name);
  const bool array = entry && (entry->type & 1);
  p2_.IndPos = -1;
  const int start = i;
  if (Begins(W(i + 1), '[')) {
    ++i;
    p2_.IndPos = i;
    while (i < wc && !Begins(W(i), ']')) ++i;
  }
  std::string_view after = W(i + 1);
  // «pub++», «pub -= 2», «arr[2]++»; an element of a function's array keeps its operator.
  if ((IsIncDec(after) || IsCompound(after)) && (p2_.IndPos < 0 || array)) {
    const bool statement = start == 0 || (start == 2 && W(1) == "->");
    const int op = i + 1;
    if (IsIncDec(after)) {
      i = op;
      WriteOperatorAssign(name, p2_.IndPos, after[0], -1, -1, false);
    } else {
      i = OperandEnd(op + 1) - 1;
      WriteOperatorAssign(name, p2_.IndPos, after[0], op + 1, i + 1, !statement);
    }
    return;
  }
  // Stored only by the statement's own assignment: «? pub = 5» and «DELETE FOR pub = 5» read.
  const bool assign = (after == "=" && i + 1 == p2_.OwnEq) || after == ":=" || start == 0;
  if (assign) {
    ++p2_.NumEquals;
    if (p2_.IndPos < 0) {
      fmt_.Put(name + "( ");
      ++i;
      ++p2_.bracket;
      return;
    }
    if (array) {
      i = p2_.IndPos + 1;
      fmt_.Put(name + "(  ");
      DoPubArrIndex(i, wc, false);
      fmt_.Put(", ");
      i += 2;
      DoArgList(i, wc, ArgListMode::PassClose);
      p2_.bracket += 2;
      return;
    }
    // Not declared as an array, yet indexed: the function returns the array (a reference),
    // so the element is changed in place: «NAME()[ index ] := value», «NAME()[ index ] += 2».
    fmt_.Put(name + "()");
    int k = p2_.IndPos;
    OpenBracket(k, wc, "[ ");
    const std::string_view op = W(k);
    fmt_.Put(IsIncDec(op) || IsCompound(op) ? " " + std::string(op) + " " : std::string(" := "));
    if (k < wc) ++k;  // the "=" or ":="
    DoArgList(k, wc, ArgListMode::PassClose);
    i = k;
    return;
  }
  if (p2_.IndPos < 0) {
    fmt_.Put(name + "() ");
    return;
  }
  if (!array) {  // «NAME()[ index ]»: the element of the array the function returns
    fmt_.Put(name + "()");
    int k = p2_.IndPos;
    OpenBracket(k, wc, "[ ");
    i = k - 1;
    return;
  }
  i = p2_.IndPos + 1;
  fmt_.Put(name + "( ");
  DoPubArrIndex(i, wc, true);
}

// «++pub» and «--arr[2]» at the operator's word i (pub a set/get variable, arr one declared
// as an array): true when written, i then on the operand's last word.
bool Rewrites::PreIncDec(int& i) {
  int n = i + 1;
  if (EqualsNoCase(W(n), "M") && W(n + 1) == "->") n += 2;
  if (!SetGetNameAt(n)) return false;
  const VarNode* entry = run_.model.PublicList.Find(W(n));
  const bool array = entry && (entry->type & 1);
  const bool element = W(n + 1) == "[";
  if (element && !array) return false;  // «++NAME()[ index ]» changes the element in place
  const char op = W(i)[0];
  const bool statement = i == 0;
  std::string name = CaseWord(n);
  i = n;
  if (element) {
    ++i;
    while (i < cx_.words.wcount && !Begins(W(i), ']')) ++i;
  }
  WriteOperatorAssign(name, element ? n + 1 : -1, op, -1, -1, !statement);
  return true;
}

// Whether the name at i is written as a set/get variable (SetGetVar) where it stands.
bool Rewrites::SetGetNameAt(int i) {
  const std::string_view w = W(i);
  const std::string_view next = W(i + 1);
  if (!IdentStart(w) || Begins(next, '(') || next == "->") return false;
  const bool arrow_before = W(i - 1) == "->";
  const bool after_m = arrow_before && EqualsNoCase(W(i - 2), "M");
  if (arrow_before && !after_m) return false;
  if (!after_m && run_.cfg.ForceAlias && run_.schemas.DBResolve(p2_.GlobalModNo, w) == DBName::Field &&
      !FileExpected(cx_.words, i) && !ReplaceScope(i))
    return false;
  if (!MayBeSetGet(w) || IsLocal(w)) return false;
  return IsSetGet(w, after_m) && !IsCommandWord(i);
}

// The end of the operand that starts at word k of an assignment inside an expression: the first
// comma, closing bracket or comment outside the brackets that open after k, or the statement's end.
int Rewrites::OperandEnd(int k) const {
  int depth = 0;
  for (; k < cx_.words.wcount; ++k) {
    const std::string_view w = W(k);
    if (w.substr(0, 2) == "&&" || w.substr(0, 2) == "//") break;
    if (Begins(w, '(') || Begins(w, '{') || w == "[") {
      ++depth;
    } else if (Begins(w, ')') || Begins(w, '}') || w == "]") {
      if (--depth < 0) break;
    } else if (Begins(w, ',') && depth == 0) {
      break;
    }
  }
  return k;
}

// The store through the set/get function that stands for an operator on it: «pub( pub() - 2 )»,
// «arr(  2 , arr( 2 ) + 1 )». `index` is the element's "[" (-1 for a scalar);
// the operand is the words from..to-1, or 1 when from < 0. The function hands back the value it
// had, which is the value of «pub++»; with `value`, the form stands where the new value is read
// («? ++pub», «x := (pub += 2)») and is «( pub( pub() + 1 ), pub() )».
void Rewrites::WriteOperatorAssign(const std::string& name, int index, char op, int from, int to, bool value) {
  const int wc = cx_.words.wcount;
  auto read = [&]() {
    if (index < 0) {
      fmt_.Put(name + "()");
      return;
    }
    int k = index + 1;
    fmt_.Put(name + "( ");
    DoPubArrIndex(k, wc, true);
  };
  if (value) fmt_.Put("( ");
  if (index < 0) {
    fmt_.Put(name + "( ");
  } else {
    int k = index + 1;
    fmt_.Put(name + "(  ");
    DoPubArrIndex(k, wc, false);
    fmt_.Put(", ");
  }
  read();
  fmt_.Put(std::string(" ") + op + " ");
  if (from < 0) {
    fmt_.Put("1");
  } else {
    const bool group = to - from > 1;
    if (group) fmt_.Put("( ");
    int k = from;
    DoArgList(k, to, ArgListMode::PassClose);
    if (group) fmt_.Put(" )");
  }
  fmt_.Put(" )");
  if (value) {
    fmt_.Put(", ");
    read();
    fmt_.Put(" )");
  }
}

// A REPLACE target position: word 1, or after a comma of the list.
bool Rewrites::ReplaceTarget(int i) const {
  if (KeyComp(W(0), "replace") != 0) return false;
  return i == 1 || (Begins(W(i - 1), ',') && p2_.ParenDepth == 0);
}

// The scope of a REPLACE at a target position: «REPLACE NEXT 1 x WITH y», REST, RECORD n.
// A name followed by WITH is the field being replaced, whatever it is called.
bool Rewrites::ReplaceScope(int i) const {
  const std::string_view w = W(i);
  if (KeyComp(w, "NEXT") != 0 && KeyComp(w, "REST") != 0 && KeyComp(w, "RECORD") != 0) return false;
  return !EqualsNoCase(W(i + 1), "WITH") && ReplaceTarget(i);
}

bool Rewrites::ReplaceFieldTest(int i) {
  if (!ReplaceTarget(i)) return false;
  if (W(i + 1) == "->" || EqualsNoCase(W(i), "all") || ReplaceScope(i)) return false;
  fmt_.Put(" FIELD->" + CaseWord(i) + " ");
  return true;
}

bool Rewrites::BareFieldTest(int i) {
  std::string_view w = W(i);
  const FuncNode* f = p2_.CurrPass2Func;
  if (Begins(W(i + 1), '(')) return false;
  if (f && (f->Privates.Find(w) || f->Params.Find(w))) return false;
  if (run_.model.PublicList.Find(w)) return false;
  if (run_.schemas.DBResolve(p2_.GlobalModNo, w) != DBName::Field) return false;
  if (FileExpected(cx_.words, i) || IsKeyWord(w) || W(i - 1) == "->" || ReplaceScope(i)) return false;
  fmt_.Put("FIELD->" + CaseWord(i) + " ");
  return true;
}

// The added parameters of a function call, after its `own_args` arguments: empty ones for the
// declared parameters it leaves out, then each added one, by reference when the caller has it.
void Rewrites::AppendAdded(const FuncNode* fp, int own_args) {
  int written = own_args;
  auto sep = [&]() { return std::string(written > 0 ? ", " : ""); };
  while (written < fp->NoParams) {
    fmt_.Put(sep());
    ++written;
  }
  for (const VarNode* v : fp->NewParams) {
    const bool avail = Available(v->name);
    if (!avail) NotPassed(v, fp);
    std::string arg = avail ? "@" + Cased(v->name) : "";
    fmt_.Put(sep() + arg);
    ++written;
  }
}

void Rewrites::WithArguments(int& k, int end, const std::vector<int>& covers) {
  size_t next = 0;
  while (k < end) {
    if (next < covers.size() && covers[next] == k) {
      fmt_.FormatWord(k);
      ++k;
      ++next;
      if (k >= end) break;
    }
    if (DoArgList(k, end, ArgListMode::StopAtComma)) break;  // the end, or a ")" that closes nothing
    fmt_.Put(", ");
    ++k;
  }
}

// A set/get variable passed alone goes by reference through its cover local: loaded
// before the call, handed back after it («DO Incr WITH nPub» as «nPub := nPub()»,
// «DO Incr WITH nPub», «nPub(nPub)»); its call nPub() would pass a copy. The positions of
// such arguments among the words k .. end-1 of a WITH list. («M->nPub» is an expression
// and goes by value, as its call does.)
void Rewrites::CoveredArgs(int k, int end, std::vector<int>& covers) {
  for (int a = k; a < end; ++a) {
    const std::string_view after = W(a + 1);
    const bool alone =
        a + 1 >= end || Begins(after, ',') || after.substr(0, 2) == "&&" || after.substr(0, 2) == "//";
    if (alone && IdentStart(W(a)) && !IsLocal(W(a)) && IsSetGet(W(a))) covers.push_back(a);
    // on to the next argument: past the comma at the call's own level
    for (int depth = 0; a < end; ++a) {
      const std::string_view w = W(a);
      if (Begins(w, '(') || w == "[") ++depth;
      else if (Begins(w, ')') || w == "]") --depth;
      else if (depth == 0 && Begins(w, ',')) break;
    }
  }
}

bool Rewrites::WithCovers(int i) {
  if (!EqualsNoCase(W(i + 2), "WITH")) return false;
  std::vector<int> covers;
  CoveredArgs(i + 3, cx_.words.wcount, covers);
  return !covers.empty();
}

void Rewrites::DoCall(int i) {
  const bool from_func = p2_.CurrPass2Func && p2_.CurrPass2Func->IsFunc == 1;
  int k = i + 1;
  std::string name(W(k));
  FuncNode* fp = run_.model.CalledFunc(name, p2_.GlobalModNo);
  cx_.words.SetWord(k, name);
  const int name_pos = k;
  ++k;
  p2_.ArgsOut = 0;
  const bool amended = fp && fp->amended > 0;
  if (EqualsNoCase(W(k), "WITH")) {
    ++k;
    p2_.ArgLevel = 0;
    p2_.State = 2;
    // An amended call ends its arguments at a trailing comment, which then follows the
    // added ones: «DO p WITH a // note» gives «DO p WITH a, b // note».
    int end = cx_.words.wcount;
    if (amended)
      for (int c = k; c < end; ++c)
        if (W(c).substr(0, 2) == "//" || W(c).substr(0, 2) == "&&") end = c;
    const int comment = end;
    std::vector<int> covers;
    CoveredArgs(k, end, covers);
    for (int a : covers) {
      if (p2_.EponList.Find(W(a))) continue;
      const std::string cased = CaseWord(a);
      fmt_.Put(cased + " := " + cased + "()");
      fmt_.NewLine();
      run_.model.AddToVarList(cased, p2_.EponList);
      // A routine that also assigns the public itself, not through its parameter, has
      // that change overwritten by the hand-back; in S87 both were one variable.
      cx_.out.outlog(">DO WITH COVER : %-15s%-15s%6d %-25s\n",
                      p2_.RoutineName(p2_.CurrPass2Func).c_str(), OutName().c_str(),
                      cx_.lineNo, cased.c_str());
    }
    fmt_.Put(Cased("DO") + " " + CaseWord(name_pos) + " " + Cased("WITH") + " ");
    if (covers.empty())
      DoArgList(k, end, ArgListMode::PassClose);
    else
      WithArguments(k, end, covers);
    ++p2_.ArgsOut;
    if (amended) {
      while (p2_.ArgsOut < fp->NoParams) {
        fmt_.Put(", ");
        ++p2_.ArgsOut;
      }
      for (const VarNode* v : fp->NewParams) {
        if (Available(v->name)) {
          fmt_.Put((from_func ? ", @" : ", ") + Cased(v->name));
          ++p2_.ArgsOut;
        } else {
          NotPassed(v, fp);
          fmt_.Put(", ");
        }
      }
      if (comment < cx_.words.wcount) {
        std::string text(W(comment));
        text[0] = text[1] = '/';
        fmt_.Put(" " + text);
      }
      fmt_.NewLine();
      fmt_.Put("// Call amended");
    }
    if (!covers.empty()) p2_.EponFlag = 1;  // the hand-back lines come before the next statement
    if (p2_.ArgsOut >= run_.cfg.ParamWarn) {
      if (fp)
        ParamWarning(p2_.RoutineName(fp), fp->IsFunc == 1, p2_.ArgsOut);
      else
        ParamWarning(name, false, p2_.ArgsOut);
    }
    fmt_.NewLine();
    return;
  }
  if (amended) {
    p2_.CaseRoutine(fp);
    fmt_.Put(Cased("DO") + " " + CaseWord(name_pos) + " " + Cased("WITH") + " ");
    bool any = false;
    for (int n = 0; n < fp->NoParams; ++n) {
      fmt_.Put(", ");
      any = true;
    }
    bool first = true;
    for (const VarNode* v : fp->NewParams) {
      const bool avail = Available(v->name);
      if (!avail) NotPassed(v, fp);
      std::string arg = avail ? (from_func ? "@" : "") + Cased(v->name) : "";
      if (!first) arg = ", " + arg;
      if (!arg.empty()) {
        fmt_.Put(arg);
        any = true;
      }
      first = false;
    }
    if (!any) fmt_.Put(" " + Cased("NIL"));
    fmt_.NewLine();
    fmt_.Put("// Call amended");
    fmt_.NewLine();
    return;
  }
  fmt_.Put(Cased("DO") + " " + CaseWord(name_pos));
  fmt_.NewLine();
}

}  // namespace tarvx
