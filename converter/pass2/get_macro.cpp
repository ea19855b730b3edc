// GET statements on set/get variables and the macros of the macro commands.
#include <string>

#include "analysis/words_util.h"
#include "lexer/keywords.h"
#include "core/run.h"
#include "lexer/text.h"
#include "pass2/formatter.h"
#include "pass2/pass2.h"
#include "resolution/resolver.h"
#include "pass2/rewrites.h"

namespace tarvx {

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

}  // namespace

bool Rewrites::GetTest() {
  const int wc = cx_.words.wcount;
  int get = -1;
  for (int k = 0; k < wc; ++k)
    if (EqualsNoCase(W(k), "GET")) {
      get = k;
      break;
    }
  if (get < 0) return false;
  int nk = get + 1;
  if (W(get + 2) == "->") {
    if (!EqualsNoCase(W(get + 1), "M")) return false;  // a field with its alias
    nk = get + 3;
  }
  std::string name(W(nk));
  if (!IsSetGet(name, nk != get + 1) || IsPrivOrParam(name)) return false;
  int p = 0;
  ProcessGet(p, p2_.GlobalModNo);
  return true;
}

// «@ 5, 10 SAY "Code" GET cCode PICTURE "@!" VALID !EMPTY(cCode)» on a set/get cCode edits
// the cover local cCode: loaded before the statement, reloaded by WHEN, stored back through
// cCode( cCode ) by VALID before the source's condition is tested.
void Rewrites::ProcessGet(int& p, int /*ModNo*/) {
  int saypos = -1, getpos = -1, picpos = -1, validpos = -1, rangepos = -1;
  p2_.State = 2;
  int end = cx_.words.wcount;
  for (int k = 0; k < end; ++k) {
    std::string_view w = W(k);
    if (EqualsNoCase(w, "SAY")) saypos = k;
    else if (EqualsNoCase(w, "GET")) getpos = k;
    else if (KeyComp(w, "PICTURE") == 0 || EqualsNoCase(w, "PICT")) picpos = k;
    else if (KeyComp(w, "VALID") == 0) validpos = k;
    else if (KeyComp(w, "RANGE") == 0) rangepos = k;
  }
  if (end > 0 && W(end - 1).substr(0, 2) == "&&") --end;  // the trailing comment is dropped
  int namesize = 1;
  int nk = getpos + 1;
  if (EqualsNoCase(W(getpos + 1), "M") && W(getpos + 2) == "->") {
    nk = getpos + 3;
    namesize = 3;
  }
  fmt_.Put("// GET command amended to ...");
  fmt_.NewLine();
  const std::string name = CaseWord(nk);
  fmt_.Put(name + " := " + name + "()");
  fmt_.NewLine();
  fmt_.Put("@ ");
  p = 1;
  if (saypos >= 0) {
    DoArgList(p, saypos, ArgListMode::PassClose);
    fmt_.Put(" " + Cased("SAY") + " ");
    p = saypos + 1;
  }
  DoArgList(p, getpos, ArgListMode::PassClose);
  fmt_.Put(" " + Cased("GET") + " " + name + " ");
  p = getpos + namesize + 1;
  if (picpos >= 0) {
    DoArgList(p, picpos, ArgListMode::PassClose);
    fmt_.Put(Cased("PICTURE") + " ");
    p = picpos + 1;
  }
  const std::string when = " " + Cased("WHEN") + " { || " + name + " := " + name + "(), .t. } ";
  if (validpos >= 0) {
    DoArgList(p, validpos, ArgListMode::PassClose);
    p = validpos + 1;
    fmt_.Put(when);
    fmt_.Put(" " + Cased("valid") + " { || " + name + "( " + name + " ) != NIL .and. ");
    DoArgList(p, end, ArgListMode::PassClose);
    fmt_.Put(" }");
  } else if (rangepos >= 0) {
    DoArgList(p, rangepos, ArgListMode::PassClose);
    p = rangepos + 1;
    fmt_.Put(when);
    fmt_.Put(" " + Cased("valid") + " { || " + name + "( " + name + " ) != NIL .and. CheckRange( " + name +
             ", ");
    p2_.CallsCheckRange = true;
    DoArgList(p, end, ArgListMode::PassClose);
    fmt_.Put(" ) }");
  } else {
    DoArgList(p, end, ArgListMode::PassClose);
    fmt_.Put(when);
    fmt_.Put(" " + Cased("VALID") + " { || ");
    fmt_.Put(" " + name + "( " + name + " ) != NIL }");
  }
  fmt_.NewLine();
  p = cx_.words.wcount;
}

// ---------------------------------------------------------------------------------------
// Macros

void Rewrites::ProcessMacro(int& i) {
  const std::string word = CaseWord(i);
  // «&cPub» (or «&cPub.») of a set/get variable: no memory variable of that name is left for
  // the macro to find, so it takes the value from the function, «&( cPub() )».
  std::string_view lone;
  if (IsLoneMacro(word)) lone = std::string_view(word).substr(1, word.size() - (word.back() == '.' ? 2 : 1));
  const bool setget = !lone.empty() && !IsMacroCom(0) && !IsLocal(lone) && IsSetGet(lone);
  if (setget) fmt_.Put("&( " + std::string(lone) + "() ) ");
  if (IsMacroCom(0) || setget) {
    if (!setget) {
      macrostr.clear();
      MacroToStr(i);
      fmt_.Put(" " + macrostr + " ");
    }
    if (run_.cfg.FlagMacros) {
      cx_.out.outstd("\nReplaced macro '%s' Module %s line %d", word.c_str(), cx_.currModule.c_str(),
                      cx_.lineNo);
      cx_.out.outlog(">MACRO Warning : %-15s%-15s%6d %-25s\n", word.c_str(), OutName().c_str(), cx_.lineNo,
                      "Replaced macro");
    }
    return;
  }
  fmt_.FormatWord(i);
  if (run_.cfg.FlagMacros) {
    cx_.out.outstd("\nLeft macro '%s' Module %s line %d", word.c_str(), cx_.currModule.c_str(), cx_.lineNo);
    cx_.out.outlog(">MACRO Warning : %-15s%-15s%6d %-25s\n", word.c_str(), OutName().c_str(), cx_.lineNo,
                    "Ignored macro");
  }
}

bool Rewrites::IsMacroCom(int wn) const { return IsMacroCommand(W(wn), W(wn + 1)); }

// «c:\data\&cFile.dbf» gives ( "c:\data\" + cFile + "dbf" ): the literal text and the macro
// names become pieces of a string expression; a set/get name is called, «&cPub» ( cPub() ).
const std::string& Rewrites::MacroToStr(int& n) {
  const std::string s(W(n));
  size_t pos = 0;
  while (pos < s.size() && s[pos] != '&' && !IsControl(s[pos])) ++pos;
  int pieces = 0;
  if (pos > 0) {
    macrostr += "( \"" + s.substr(0, pos) + "\"";
    ++pieces;
  } else {
    macrostr += "( ";
  }
  // A control character ends a name or a text piece and is then passed over like any other
  // character that follows no "&" or ".".
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == '&') {
      size_t e = ++pos;
      while (e < s.size() && s[e] != '&' && s[e] != '.' && s[e] != ',' && !IsControl(s[e]) && !IsFileNameOperator(s[e]))
        ++e;
      std::string name = s.substr(pos, e - pos);
      pos = e;
      const bool setget = IsSetGet(name);
      name = Cased(name);
      if (setget) name += "()";
      macrostr += pieces == 0 ? name + " " : " + " + name + " ";
      ++pieces;
      if (pos < s.size() && IsFileNameOperator(s[pos])) {
        // «&cDir/T.dbf» gives ( cDir + "/T.dbf" ): the text up to the next macro, full
        // stops included.
        e = s.find('&', pos);
        if (e == std::string::npos) e = s.size();
        macrostr += "+ \"" + s.substr(pos, e - pos) + "\" ";
        pos = e;
      }
    } else if (c == '.') {
      // The full stop that ends a macro name is dropped; the text after it is literal up to
      // the next macro, full stops included: «&cFile..DBF» gives ( cFile + ".DBF" ).
      size_t e = ++pos;
      while (e < s.size() && s[e] != '&' && !IsControl(s[e])) ++e;
      if (e > pos) macrostr += "+ \"" + s.substr(pos, e - pos) + "\" ";
      pos = e;
    } else {
      ++pos;
    }
  }
  macrostr += ")";
  return macrostr;
}

}  // namespace tarvx
