// Variable registration: which working list a name goes to, the refusals of each scope,
// the dimension text of an array, and the value-type guess of an assignment.
#include <array>

#include "analysis/codes.h"
#include "analysis/pass1.h"
#include "analysis/word_tags.h"
#include "analysis/words_util.h"
#include "lexer/keywords.h"
#include "core/run.h"

namespace tarvx {

using namespace codes;

namespace {

// The characters NotAVariable looks for, by code: bit 0 for «.» and the file-name
// operators, bit 1 for «&». One load per character instead of a row of tests.
constexpr uint8_t kFileChar = 1;
constexpr uint8_t kAmpChar = 2;
const std::array<uint8_t, 256> kNameStoppers = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    if (ch == '.' || IsFileNameOperator(ch)) t[static_cast<size_t>(c)] |= kFileChar;
  }
  t[static_cast<unsigned char>('&')] |= kAmpChar;
  return t;
}();

// A drive or file name («c:data», «alias.dbf», «data/T» written as one word) or, with
// `amp`, a macro.
bool NotAVariable(std::string_view name, bool amp) {
  const uint8_t stop = amp ? kFileChar | kAmpChar : kFileChar;
  for (char c : name)
    if (kNameStoppers[static_cast<unsigned char>(c)] & stop) return true;
  return false;
}

// The dimension text of the subscript that follows the name at `pp`: a blank, then
// every word from the "[" up to (not including) the first word beginning with "]",
// each followed by a blank, then "]". «[ 10 , 20 ]» gives " [ 10 , 20 ]". At most 19
// words are taken; `pp` ends on the closing bracket (or where the collection stopped).
// A subscript left open runs to the twentieth position: the positions past the end of
// the statement read as empty words, each adding its blank.
std::string DimensionText(const WordStore& words, int& pp) {
  std::string dim = " ";
  int k = pp + 1;
  for (int j = 1; j < 20; ++j, ++k) {
    std::string_view w = words.Word(k);
    if (BeginsWith(w, ']')) break;
    dim.append(w);
    dim.push_back(' ');
  }
  dim.push_back(']');
  pp = k;
  return dim;
}

}  // namespace

void PassOne::RegisterVar(int& pp, std::string_view name, std::string_view NextWord, int scope) {
  // A read of a name already read in this function changes nothing, whatever the tests
  // below would say: most reads are of such names.
  const bool read = scope == kScopeUsed || scope == kScopeMacro;
  if (read && used.Find(name)) return;
  if (scope != kScopeMacro) {
    // The first word's part of both tests is known for the whole statement while
    // ProcessLine walks it.
    const bool first = file_first_ >= 0 ? file_first_ == 1
                                        : FirstWordExpectsFile(Word(0)) || FileCommand(Word(0));
    if (first || FileAt(pp)) return;
  }
  AddName(pp, name, NextWord, scope, read);
}

void PassOne::RegisterName(int& pp, std::string_view name, std::string_view NextWord, int scope) {
  const bool read = scope == kScopeUsed || scope == kScopeMacro;
  if (read && used.Find(name)) return;
  AddName(pp, name, NextWord, scope, read);
}

void PassOne::AddName(int& pp, std::string_view name, std::string_view NextWord, int scope, bool not_used) {
  if (NotAVariable(name, true)) return;
  bool nobounds = false;
  if (scope >= kNoBounds) {
    nobounds = true;
    scope -= kNoBounds;
  }
  VarList* list = nullptr;
  uint8_t vartype = kTypeNone;
  switch (scope) {
    case kScopePublic:
      if (run_.model.RealPublics.Find(name)) return;
      // A public named like one of the compiler's own functions cannot get a set/get
      // function of its name: it stays PUBLIC, as if the publics file named it.
      if (IsReservedFunction(name)) {
        run_.model.AddToVarList(name, run_.model.RealPublics);
        std::string n(name);
        run_.out.outlog("%-17s%-15s%-15s%6d %-25s\n", n.c_str(), CurrFunk.c_str(), run_.currModule.c_str(),
                        run_.lineNo, "Reserved name kept PUBLIC");
        return;
      }
      list = &run_.model.PublicList;
      break;
    case kScopePrivate:
      if (params.Find(name)) return;
      if (used.Find(name)) {
        std::string n(name);
        run_.out.outlog("%-16s %-15s%-15s%6d %-25s\n", n.c_str(), CurrFunk.c_str(), run_.currModule.c_str(),
                        run_.lineNo, "used before declaration.");
        run_.out.outstd("\n>Warning - var '%s' in %s(%s) line %6d %s", n.c_str(), CurrFunk.c_str(),
                        run_.currModule.c_str(), run_.lineNo, "used before declaration.");
      }
      list = &privates;
      break;
    case kScopeParam:
      ++NoParams;
      // «PRIVATE x» then «PARAMETERS x»: x is the parameter, declared once.
      if (VarNode* priv = privates.Find(name)) Model::DeleteFromList(priv, privates);
      list = &params;
      break;
    case kScopeUsed:
    case kScopeMacro:
      if (privates.Find(name) || params.Find(name) || assigns.Find(name)) return;
      list = &used;
      break;
    case kScopeAssign:
      vartype = FindType(pp);
      list = run_.cfg.ImplicitLocals ? &assigns : &used;
      break;
    case kScopeGet: list = &GetVars; break;
    case kScopeFor: list = &ForVars; break;
    case kScopeField: list = &fieldlist; break;
    case kScopeStatic: list = &Staticlist; break;
    case kScopeLocal: list = &Locals; break;
    case kScopeMemvar:
      // Before the module's first routine (and outside its implicit one), for the whole module.
      list = !FuncStarted && !BodyFlag && run_.model.modp > 0
                 ? &run_.model.Modules[static_cast<size_t>(run_.model.modp - 1)].Memvars
                 : &Memvars;
      break;
    default: return;  // 8, 10, 12 and anything outside 1-15
  }
  Model& m = run_.model;
  // A read goes to `used`, which holds no record of the name (`not_used`).
  VarNode* old = not_used ? nullptr : list->Find(name);
  // The name as written, interned (for the record made below and for the assignment's
  // text). A record spelt alike without a dimension holds that very Name already.
  Name interned;
  if (old && old->name.interned() && old->name.dim().empty() && old->name.view() == name)
    interned = old->name;
  else if (!old || scope == kScopeAssign || scope == kScopeFor || scope == kScopeGet)
    interned = m.Intern(name);
  if (scope == kScopeAssign || scope == kScopeFor || scope == kScopeGet) NoteAssigned(pp, interned);
  if (old) {
    if (scope == kScopeAssign) old->VarType = vartype;
    return;
  }
  VarNode* v = m.NewVNode();
  m.NewString(name.size() + 2);
  v->name = interned;
  v->DeclareFlag = kDeclaredVar;
  v->Class = GlobClass;
  GlobClass = kClassPlain;
  v->VarType = vartype;
  v->module = m.modp - 1;
  v->used_outside = 0;
  v->lineNo = run_.lineNo;
  list->Append(v);
  if (BeginsWith(NextWord, '[') && !nobounds) {
    v->type = kTypeArray;
    const std::string dim = DimensionText(run_.words, pp);
    v->name = m.Intern(name, dim);
    m.NewString(dim.size() + 2);
  } else {
    v->type = 0;
  }
  ++m.TotVars;
}

// A module-level STATIC: the record built here is only the template of the copy that
// goes into the module's Statics (if no static of that name is there yet).
void PassOne::RegisterStatic(int& pp, std::string_view name, std::string_view NextWord, int flag) {
  if (NotAVariable(name, false)) return;
  const bool nobounds = flag == 1;
  Model& m = run_.model;
  VarNode* v = m.NewVNode();
  m.NewString(name.size() + 2);
  v->name = m.Intern(name);
  v->DeclareFlag = kDeclaredStatic;
  v->Class = kClassPlain;
  v->VarType = kTypeNone;
  v->module = m.modp - 1;
  v->used_outside = 0;
  v->lineNo = run_.lineNo;
  if (BeginsWith(NextWord, '[') && !nobounds) {
    v->type = kTypeArray;
    const std::string dim = DimensionText(run_.words, pp);
    v->name = m.Intern(name, dim);
    m.NewString(dim.size() + 2);
  }
  ++m.TotVars;
  if (m.modp > 0) m.AddToVList(v, m.Modules[static_cast<size_t>(m.modp - 1)].Statics);
  m.RecycleVar(v);
}

// The type of the value assigned to the name at p: the word after the first "=" or
// ":=" from p on; on a STORE line the type of the stored value.
uint8_t PassOne::FindType(int p) const {
  if (KeyComp(Word(0), "STORE") == 0) return StoreValType;
  for (int k = p; k < wcount(); ++k) {
    std::string_view w = Word(k);
    if (w == "=" || w == ":=") {
      if (k + 1 >= wcount()) return kTypeNone;
      return static_cast<uint8_t>(WordType(k + 1));
    }
  }
  return kTypeNone;
}

// 3 for a string literal, 5 for a number with a decimal point, 2 for another number
// (a sign is a word of its own: «-», «2» gives 2), 0 for anything else.
int PassOne::WordType(int i) const {
  std::string_view w = Word(i);
  if (w.empty()) return kTypeNone;
  const char c = w[0];
  if (c == '\'' || c == '"' || c == '[') return kTypeString;
  if (c == '+' || c == '-' || IsAsciiDigit(c)) {
    std::string_view num = IsAsciiDigit(c) ? w : Word(i + 1);
    return num.find('.') != std::string_view::npos ? kTypeDecimal : kTypeInteger;
  }
  return kTypeNone;
}

bool PassOne::FileCommand(std::string_view w0) {
  // use, create, append, erase, rename, run, and SELECT abbreviated to four letters or more.
  if (w0.size() < 3 || w0.size() > 6) return false;
  switch (UpperAscii(w0[0])) {
    case 'U': return EqualsNoCase(w0, "use");
    case 'C': return EqualsNoCase(w0, "create");
    case 'A': return EqualsNoCase(w0, "append");
    case 'E': return EqualsNoCase(w0, "erase");
    case 'R': return EqualsNoCase(w0, "rename") || EqualsNoCase(w0, "run");
    case 'S': return KeyComp(w0, "select") == 0;
    default: return false;
  }
}

bool PassOne::IsFileCom(int n) const { return FileCommand(Word(0)) || IsFileComAfter(n); }

bool PassOne::FileAt(int i) const {
  if (tags_ && i >= 0 && i < wcount()) return (tags_[i] & word_tag::kFileAt) != 0;
  return FileNameAt(words_, i);
}

bool PassOne::IsFileComAfter(int n) const { return FileComAfter(words_, n); }

}  // namespace tarvx
