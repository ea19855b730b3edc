#include "rewrite/edit_line.h"

#include <string>

#include "core/keywords.h"
#include "core/run.h"
#include "core/text.h"
#include "output/pass2.h"
#include "rewrite/rewrites.h"

namespace tarvx {

namespace {

bool Is(std::string_view w, std::string_view text) { return EqualsNoCase(w, text); }
bool Matches(std::string_view w, std::string_view key) { return KeyComp(w, key) == 0; }
bool Begins(std::string_view w, std::string_view p) { return w.substr(0, p.size()) == p; }
bool BeginsAny(std::string_view w, std::string_view set) {
  return !w.empty() && set.find(w[0]) != std::string_view::npos;
}
bool IdentStart(std::string_view w) { return !w.empty() && (IsAsciiAlpha(w[0]) || w[0] == '_'); }
bool IsQuoted(std::string_view w) { return BeginsAny(w, "'\"["); }
// False when the word cannot equal or abbreviate any of the keywords EditLine tests a word
// against: both need the keyword's first letter.
bool MayBeKeyword(std::string_view w) {
  if (w.empty()) return false;
  switch (UpperAscii(w[0])) {
    case 'V': case 'F': case 'W': case 'T': case 'C': case 'S': case '.': case 'R': case 'P': case 'D':
      return true;
    default:
      return false;
  }
}

}  // namespace

LineRewriter::LineRewriter(Run& run) : run_(run) {}
LineRewriter::~LineRewriter() = default;

int LineRewriter::ISDECL(std::string_view word) {
  for (const char* k : {"STATIC", "PUBLIC", "PRIVATE", "LOCAL", "DECLARE", "ARRAY"})
    if (Matches(word, k)) return 1;
  return 0;
}

// «x = READVAR()»: the statement, then a suggestion to use GetActive():varget().
void LineRewriter::ReadVarCaution(int i) {
  PassTwoWriter& p2 = *run_.pass2;
  Formatter& f = p2.fmt;
  WordStore& words = run_.words;
  for (int k = i; k < words.wcount; ++k) f.FormatWord(k);
  while (p2.bracket > 0) {
    f.fout(" )");
    --p2.bracket;
  }
  f.NewLine();
  f.fout("// TARVEX - Caution");
  f.NewLine();
  f.fout("// A call to 'readvar' followed by a macro can ");
  f.NewLine();
  f.fout("// be replaced by use of 'getactive' and 'varget'");
  f.NewLine();
  std::string w0(words.Word(0));
  run_.cases.SetCase(w0);
  words.SetWord(0, w0);
  std::string ga = "GetActive", vg = "varget";
  run_.cases.SetCase(ga);
  run_.cases.SetCase(vg);
  f.fout("// %s := %s():%s()", w0.c_str(), ga.c_str(), vg.c_str());
  f.NewLine();
  run_.out.outlog(">READVAR Used  : %-15s%-15s%6d %-25s\n", p2.CurrPass2Func ? p2.CurrPass2Func->name.c_str() : "",
                  p2.OutName().c_str(), static_cast<int>(run_.lineNo), "READVAR() may be replaced");
}

// «TYPE("cName")» or «TYPE('M->cName')» as «valtype( cName ) ».
void LineRewriter::ValType(int i) {
  std::string_view s = run_.words.Word(i + 2).substr(1);
  if (Begins(s, "M->")) s.remove_prefix(3);
  if (!s.empty()) s.remove_suffix(1);
  run_.pass2->fmt.fout("valtype( %s ) ", std::string(s).c_str());
}

// «SET COLOR TO W/N,N/W»: a colour list stays one unspaced piece; anything else after TO
// is rewritten word by word.
void LineRewriter::SetColor(int& i) {
  Formatter& f = run_.pass2->fmt;
  WordStore& words = run_.words;
  // The template's own SET and TO, whatever the source wrote; the colour word as written.
  std::string set = "SET", col(words.Word(i + 1)), to = "TO";
  run_.cases.SetCase(set);
  run_.cases.SetCase(col);
  run_.cases.SetCase(to);
  words.SetWord(i + 1, col);
  f.fout("%s %s %s ", set.c_str(), col.c_str(), to.c_str());
  // The words after TO: normally words 3 on; counted from SET, so that a SET COLOR that
  // does not open the statement neither writes the earlier words again nor comes back to
  // its own SET for ever.
  const int first = i + 3;
  bool list = false;
  for (int k = first; k < words.wcount; ++k)
    if (BeginsAny(words.Word(k), "/+,*")) list = true;
  if (list) {
    for (int k = first; k < words.wcount; ++k) f.fout("%s", std::string(words.Word(k)).c_str());
    i = words.wcount;
  } else {
    i = first - 1;
  }
}

// The block keywords at the first word: true when one of them moved the indentation.
int LineRewriter::BlockKeyword() {
  PassTwoWriter& p2 = *run_.pass2;
  Formatter& f = p2.fmt;
  std::string_view w0 = run_.words.Word(0), w1 = run_.words.Word(1);
  if (Is(w0, "DO") && Is(w1, "CASE")) {
    f.IncTab(2);
  } else if (Is(w0, "DO") && Matches(w1, "WHILE")) {
    f.IncTab(1);
    p2.State = 2;
  } else if (Formatter::IsEndBlock(w0)) {
    f.IncTab(-1);
  } else if (Matches(w0, "endcase")) {
    f.IncTab(-2);
  } else if (Matches(w0, "enddo")) {
    f.IncTab(-1);
  } else if (Is(w0, "else") || Is(w0, "case") || Matches(w0, "otherwise") || Matches(w0, "elseif")) {
    f.IncTab(-1);
    f.IncTab(1);
    p2.State = 2;
  } else {
    return 0;
  }
  return 1;
}

void LineRewriter::EditLine() {
  PassTwoWriter& p2 = *run_.pass2;
  Formatter& f = p2.fmt;
  Rewrites& rw = p2.rewrites();
  WordStore& words = run_.words;

  p2.State = 0;
  p2.bracket = 0;
  p2.ParenDepth = 0;
  p2.NumEquals = 0;
  f.CurrLineLen = f.nTab;
  if (p2.EponFlag == 1) p2.ListEpons(p2.EponList);
  p2.EponFlag = 0;
  p2.EponList.Clear();

  std::string w0, w;  // copies: the rewritings change words in place
  // The tests of the first word, made again only when a rewriting has changed it.
  bool tested = false;
  bool w0_clear = false, w0_release = false, w0_private = false, w0_state = false, w0_public = false,
       w0_note = false, w0_totargets = false;
  for (int i = 0; i < words.wcount; ++i) {
    w.assign(words.Word(i));
    // Every keyword test of the word below needs its first letter to be that of one of
    // valid, filter, while, to, case, set, .not., readvar, type, store, parameters, do, call.
    bool kw = MayBeKeyword(w);
    if (const std::string_view first = words.Word(0); !tested || first != w0) {
      tested = true;
      w0.assign(first);
      w0_clear = Matches(w0, "CLEAR");
      w0_release = Matches(w0, "RELEASE");
      w0_private = Matches(w0, "PRIVATE") || Matches(w0, "DECLARE") || Matches(w0, "ARRAY");
      w0_state = Is(w0, "if") || Is(w0, "sum") || Matches(w0, "elseif") || Matches(w0, "locate") ||
                 Matches(w0, "replace");
      w0_public = Matches(w0, "PUBLIC");
      w0_note = Is(w0, "note");
      w0_totargets = Is(w0, "sum") || Is(w0, "menu") || Matches(w0, "count") || Matches(w0, "average");
    }

    // Comment line «* text» as «// text».
    if (Begins(w0, "*")) {
      w0[0] = '/';
      words.SetWord(0, w0);
      f.fout("/%s", w0.c_str());
      f.NewLine();
      return;
    }
    // Directive, unchanged.
    if (Begins(w0, "#")) {
      f.fout("%s", w0.c_str());
      f.NewLine();
      return;
    }
    // Trailing comment: «&& text» as « // text», after the set/get calls are closed.
    if (Begins(w, "&&") || Begins(w, "//")) {
      while (p2.bracket > 0) {
        f.fout(" ) ");
        --p2.bracket;
      }
      w[0] = '/';
      w[1] = '/';
      words.SetWord(i, w);
      f.fout(" %s", w.c_str());
      f.NewLine();
      return;
    }
    // The function's LOCAL declarations come before its first real statement.
    if (p2.DoneLocals == 0) {
      p2.DoLocals(p2.CurrPass2Func);
      p2.DoneLocals = 1;
    }
    if (w0_clear && words.wcount == 1) {
      std::string clear = "clear", screen = "screen";
      run_.cases.SetCase(clear);
      run_.cases.SetCase(screen);
      f.fout("%s %s", clear.c_str(), screen.c_str());
      f.NewLine();
      return;
    }
    if (w0_release) return;
    if (w0_private) {
      // Runs to the end of the statement; the tests below then see the empty word.
      if (rw.PrivateStatement(i)) return;
      w.assign(words.Word(i));
      kw = MayBeKeyword(w);
    }
    if (Begins(w, ";")) {
      if (Is(w0, "SET") && Is(words.Word(1), "PATH")) f.fout(";");  // a path separator
      continue;
    }
    if (i == 0 && Formatter::IsStartBlock(w0)) f.IncTab(1);
    if (w0_state || (kw && (Matches(w, "valid") || Matches(w, "FILTER") || Matches(w, "while") ||
                            Is(w, "to") || Is(w, "case"))))
      p2.State = 2;
    if (kw && Is(w, "SET") && Matches(words.Word(i + 1), "INDEX")) {
      std::string set = "SET", index = "INDEX";
      run_.cases.SetCase(set);
      run_.cases.SetCase(index);
      f.fout("%s %s ", set.c_str(), index.c_str());
      ++i;
      continue;
    }
    if (kw && Is(w, "SET") && (Matches(words.Word(i + 1), "COLOR") || Matches(words.Word(i + 1), "COLOUR"))) {
      SetColor(i);
      continue;
    }
    if (kw && Is(w, ".not.")) {
      f.fout("!");
      continue;
    }

    // Block keywords, brackets and assignments; a block keyword skips the latter two.
    bool to_readvar = i == 0 && BlockKeyword();
    if (!to_readvar) {
      if (w == "[" || Begins(w, "(")) {
        ++p2.ParenDepth;
        f.fout(w == "[" ? "[ " : "( ");
        ++i;
        rw.DoArgList(i, words.wcount, 1);
        --i;
        continue;
      }
      if (Begins(w, ")")) {
        --p2.ParenDepth;
        to_readvar = true;
      }
    }
    if (!to_readvar && w == "=") {
      if (ISDECL(w0)) {
        f.fout(":= ");
        continue;
      }
      if (i == 2 && Is(w0, "FOR")) {
        f.fout(":= ");
        continue;
      }
      if (i == 1) {
        f.fout(":= ");
        ++p2.NumEquals;
        continue;
      }
      if (!BeginsAny(words.Word(i - 1), "><=!$#")) {
        // One assignment per statement, never in a condition or inside brackets.
        if (p2.State != 2 && p2.NumEquals == 0 && p2.ParenDepth == 0 && NotKeyWord(w0)) {
          ++p2.NumEquals;
          f.fout(":= ");
          continue;
        }
        ++p2.NumEquals;
      }
    }

    if (kw && Is(w, "READVAR") && Begins(words.Word(i + 1), "(")) {
      ReadVarCaution(i);
      return;
    }
    if (w.find('&') != std::string::npos && !Begins(w, "&&") && !IsQuoted(w)) {
      rw.ProcessMacro(i);
      continue;
    }
    if (w0_public) {
      rw.PublicStatement();
      return;
    }
    if (w0_note) {
      f.fout("// ");
      for (int k = 1; k < words.wcount; ++k) f.FormatWord(k);
      f.NewLine();
      return;
    }
    if (w0_totargets && kw && Is(w, "to"))
      rw.ToTargets(i);
    if (i == 0 && Is(w0, "for")) {
      rw.ForStatement(i);
      w.assign(words.Word(i));
      kw = MayBeKeyword(w);
    }
    if (i == 0 && Begins(w0, "@") && rw.GetTest()) return;
    if (kw && Is(w, "type") && Begins(words.Word(i + 1), "(")) {
      if (IsQuoted(words.Word(i + 2))) {
        ValType(i);
        i += 3;
        continue;
      }
      f.fout(" ");
    }
    if (i == 0 && (Matches(w0, "FUNCTION") || Matches(w0, "PROCEDURE")) && IdentStart(words.Word(1))) {
      rw.RoutineHeader();
      return;
    }
    if (kw && Matches(w, "STORE") && rw.StoreStatement(i)) return;
    if (kw && Matches(w, "PARAMETERS")) return;
    if (kw && ((Is(w, "DO") && NotKeyWord(words.Word(i + 1))) || Is(w, "CALL"))) {
      rw.DoCall(i);
      return;
    }
    if (run_.cfg.ForceAlias && rw.FieldTests(i)) continue;
    rw.SubVarName(i);
  }
  if (p2.bracket > 0) {
    f.fout(" )");
    --p2.bracket;
  }
  f.NewLine();
}

}  // namespace tarvx
