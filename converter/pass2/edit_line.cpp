#include "pass2/edit_line.h"

#include <cstdint>
#include <string>

#include "analysis/own_assignment.h"
#include "lexer/keywords.h"
#include "core/run.h"
#include "lexer/text.h"
#include "pass2/pass2.h"
#include "pass2/rewrites.h"

namespace tarvx {

namespace {

bool Is(std::string_view w, std::string_view text) { return EqualsNoCase(w, text); }
bool Matches(std::string_view w, std::string_view key) { return KeyComp(w, key) == 0; }
bool Begins(std::string_view w, char c) { return !w.empty() && w[0] == c; }
bool BeginsAny(std::string_view w, std::string_view set) {
  return !w.empty() && set.find(w[0]) != std::string_view::npos;
}
bool IdentStart(std::string_view w) { return !w.empty() && (IsAsciiAlpha(w[0]) || w[0] == '_'); }
bool IsQuoted(std::string_view w) { return BeginsAny(w, "'\"["); }
// FUNCTION or PROCEDURE, abbreviated to four letters or more.
bool IsRoutineKeyword(std::string_view w) { return Matches(w, "FUNCTION") || Matches(w, "PROCEDURE"); }
// The first letter of a word in upper case ('\0' for the empty word). Every keyword test
// below looks at it first: a word equals or abbreviates a keyword only when both begin
// with the same letter, so one compare rules most keywords out.
char Initial(std::string_view w) { return w.empty() ? '\0' : UpperAscii(w[0]); }
// The text as a %s of the formatter would take it: up to a NUL byte, if any.
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// STATIC, PUBLIC, PRIVATE, LOCAL, DECLARE or ARRAY (with abbreviations).
bool IsDeclaration(std::string_view w) {
  switch (Initial(w)) {
    case 'S': return Matches(w, "STATIC");
    case 'P': return Matches(w, "PUBLIC") || Matches(w, "PRIVATE");
    case 'L': return Matches(w, "LOCAL");
    case 'D': return Matches(w, "DECLARE");
    case 'A': return Matches(w, "ARRAY");
    default: return false;
  }
}

// What EditLine asks of the statement's first word, answered once per statement (and again
// only when a rewriting has changed that word): a set of these bits.
enum FirstWord : uint32_t {
  kComment = 1u << 0,      // «* text»
  kDirective = 1u << 1,    // «#...»
  kAt = 1u << 2,           // «@ ...», a possible GET
  kClear = 1u << 3,        // CLEAR
  kRelease = 1u << 4,      // RELEASE
  kPrivate = 1u << 5,      // PRIVATE, DECLARE, ARRAY
  kPublic = 1u << 6,       // PUBLIC
  kState = 1u << 7,        // IF, SUM, ELSEIF, LOCATE, REPLACE: no "=" assigns
  kNote = 1u << 8,         // NOTE
  kToTargets = 1u << 9,    // SUM, MENU, COUNT, AVERAGE: TO names targets
  kSet = 1u << 10,         // SET
  kDeclaration = 1u << 11, // IsDeclaration
  kFor = 1u << 12,         // FOR
  kStartBlock = 1u << 13,  // IF or FOR
  kRoutine = 1u << 14,     // FUNCTION, PROCEDURE
  kInput = 1u << 15,       // ACCEPT, INPUT, WAIT, SAVE SCREEN: TO names a target
  kNext = 1u << 16,        // NEXT
};
// After the first word of a statement with none of these, the statement's own tests leave
// an ordinary word to the field and reference rewriters.
constexpr uint32_t kNotPlain = kComment | kDirective | kRelease | kPrivate | kPublic | kNote;

uint32_t Bit(bool on, FirstWord bit) { return on ? bit : 0u; }

// Each question is answered on its own (no else between them): an abbreviation such as
// LOCA stands for LOCATE and LOCAL at once.
uint32_t Classify(std::string_view w0, std::string_view w1) {
  uint32_t f = Bit(IsDeclaration(w0), kDeclaration) | Bit(IsInputStatement(w0, w1), kInput);
  switch (Initial(w0)) {
    case '*': f |= kComment; break;
    case '#': f |= kDirective; break;
    case '@': f |= kAt; break;
    case 'A': f |= Bit(Matches(w0, "ARRAY"), kPrivate) | Bit(Matches(w0, "average"), kToTargets); break;
    case 'C': f |= Bit(Matches(w0, "CLEAR"), kClear) | Bit(Matches(w0, "count"), kToTargets); break;
    case 'D': f |= Bit(Matches(w0, "DECLARE"), kPrivate); break;
    case 'E': f |= Bit(Matches(w0, "elseif"), kState); break;
    case 'F':
      if (Is(w0, "for")) f |= kFor | kStartBlock;
      f |= Bit(Matches(w0, "FUNCTION"), kRoutine);
      break;
    case 'I':
      if (Is(w0, "if")) f |= kState | kStartBlock;
      break;
    case 'L': f |= Bit(Matches(w0, "locate"), kState); break;
    case 'M': f |= Bit(Is(w0, "menu"), kToTargets); break;
    case 'N': f |= Bit(Is(w0, "note"), kNote) | Bit(Is(w0, "next"), kNext); break;
    case 'P':
      f |= Bit(Matches(w0, "PRIVATE"), kPrivate) | Bit(Matches(w0, "PUBLIC"), kPublic) |
           Bit(Matches(w0, "PROCEDURE"), kRoutine);
      break;
    case 'R': f |= Bit(Matches(w0, "RELEASE"), kRelease) | Bit(Matches(w0, "replace"), kState); break;
    case 'S':
      if (Is(w0, "sum")) f |= kState | kToTargets;
      f |= Bit(Is(w0, "SET"), kSet);
      break;
    default: break;
  }
  return f;
}

// VALID, FILTER, WHILE, TO or CASE: what follows is a condition or a target, no assignment.
bool StartsCondition(std::string_view w) {
  switch (Initial(w)) {
    case 'V': return Matches(w, "valid");
    case 'F': return Matches(w, "FILTER");
    case 'W': return Matches(w, "while");
    case 'T': return Is(w, "to");
    case 'C': return Is(w, "case");
    default: return false;
  }
}

// False when a word with this first letter (upper case) and length can be none of the
// keywords the word tests of EditLine look for, whole or abbreviated to four letters:
// VALID, FILTER, WHILE, TO, CASE, SET, .NOT., READVAR, TYPE, STORE, PARAMETERS, DO, CALL.
bool MayBeTestedKeyword(char c, size_t n) {
  switch (c) {
    case 'V': case 'W': return n == 4 || n == 5;
    case 'F': return n >= 4 && n <= 6;
    case 'T': return n == 2 || n == 4;
    case 'C': return n == 4;
    case 'S': return n >= 3 && n <= 5;
    case '.': return n == 5;
    case 'R': return n == 7;
    case 'P': return n >= 4 && n <= 10;
    case 'D': return n == 2;
    default: return false;
  }
}

// True for a word EditLine's own tests pass over after the first word: no keyword they
// look for, no comment, bracket, ";", "=" or macro, no NUL byte (by which an abbreviation
// test would take a longer word for a keyword).
bool Ordinary(std::string_view w, char c) {
  switch (c) {
    case '&': case '/': case ';': case '(': case ')': case '[': case '=': return false;
    default: break;
  }
  if (MayBeTestedKeyword(c, w.size())) return false;
  for (char ch : w)
    if (ch == '&' || ch == '\0') return false;
  return true;
}

}  // namespace

LineRewriter::LineRewriter(Run& run, PassTwoWriter& p2) : run_(run), p2_(p2), cx_(p2.context()) {}
LineRewriter::~LineRewriter() = default;

bool LineRewriter::ISDECL(std::string_view word) { return IsDeclaration(word); }

// «x = READVAR()»: the statement, then a suggestion to use GetActive():varget().
void LineRewriter::ReadVarCaution(int i) {
  PassTwoWriter& p2 = p2_;
  Formatter& f = p2.fmt;
  WordStore& words = cx_.words;
  for (int k = i; k < words.wcount; ++k) f.FormatWord(k);
  while (p2.bracket > 0) {
    f.Put(" )");
    --p2.bracket;
  }
  f.NewLine();
  f.Put("// TARVEX - Caution");
  f.NewLine();
  f.Put("// A call to 'readvar' followed by a macro can ");
  f.NewLine();
  f.Put("// be replaced by use of 'getactive' and 'varget'");
  f.NewLine();
  std::string w0(words.Word(0));
  run_.cases.SetCase(w0);
  words.SetWord(0, w0);
  std::string ga = "GetActive", vg = "varget";
  run_.cases.SetCase(ga);
  run_.cases.SetCase(vg);
  f.fout("// %s := %s():%s()", w0.c_str(), ga.c_str(), vg.c_str());
  f.NewLine();
  cx_.out.outlog(">READVAR Used  : %-15s%-15s%6d %-25s\n", p2.RoutineName(p2.CurrPass2Func).c_str(),
                  p2.OutName().c_str(), static_cast<int>(cx_.lineNo), "READVAR() may be replaced");
}

// «SET COLOR TO W/N,N/W»: a colour list stays one unspaced piece; anything else after TO
// is rewritten word by word.
void LineRewriter::SetColor(int& i) {
  Formatter& f = p2_.fmt;
  WordStore& words = cx_.words;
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
    for (int k = first; k < words.wcount; ++k) f.Put(UpToNul(words.Word(k)));
    i = words.wcount;
  } else {
    i = first - 1;
  }
}

// The block keywords at the first word: true when one of them moved the indentation.
int LineRewriter::BlockKeyword() {
  PassTwoWriter& p2 = p2_;
  Formatter& f = p2.fmt;
  std::string_view w0 = cx_.words.Word(0);
  // DO, ENDIF, NEXT, ENDCASE, ENDDO, ELSE, CASE, OTHERWISE, ELSEIF: nothing else moves it.
  switch (Initial(w0)) {
    case 'D': case 'E': case 'N': case 'C': case 'O': break;
    default: return 0;
  }
  std::string_view w1 = cx_.words.Word(1);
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

// «DO name» is written as a call when the name is no keyword, or when it names a routine of
// the program that gets added parameters: «DO Report» of a PROCEDURE Report that inherits
// cTitle becomes «DO Report WITH cTitle», and so does one that passes a set/get variable,
// which needs its cover local («DO Report WITH gnPub»). A keyword-named routine without
// either keeps the plain writing it always had; DO WHILE and DO CASE open their blocks.
bool LineRewriter::DoesCall(std::string_view name, int i) const {
  if (!IsKeyWord(name)) return true;
  if (Is(name, "CASE") || Matches(name, "WHILE")) return false;
  std::string probe(name);
  const FuncNode* fp = run_.model.CalledFunc(probe, p2_.GlobalModNo);
  return fp && (fp->amended > 0 || p2_.rewrites().WithCovers(i));
}

void LineRewriter::EditLine() {
  PassTwoWriter& p2 = p2_;
  Formatter& f = p2.fmt;
  Rewrites& rw = p2.rewrites();
  WordStore& words = cx_.words;

  p2.State = 0;
  p2.bracket = 0;
  p2.ParenDepth = 0;
  p2.NumEquals = 0;
  p2.OwnEq = OwnAssignment(words);
  if (!f.Joined()) f.CurrLineLen = f.nTab;
  if (p2.EponFlag == 1) p2.ListEpons(p2.EponList);
  p2.EponFlag = 0;
  p2.EponList.Clear();

  // The first word is kept as a copy (the rewritings change words in place) and its tests
  // are made again only when a rewriting has changed it.
  std::string& w0 = w0_;
  uint32_t first = 0;
  bool tested = false;
  for (int i = 0; i < words.wcount; ++i) {
    // The word at i. A view into the store: it is fetched again after every rewriting
    // that may have changed words of the statement.
    std::string_view w = words.Word(i);
    char c = Initial(w);
    if (const std::string_view now = words.Word(0); !tested || now != w0) {
      tested = true;
      w0.assign(now);
      first = Classify(w0, words.Word(1));
    }

    // The common case, decided at once: an ordinary word of an ordinary statement.
    if (shortcuts_ && i > 0 && (first & kNotPlain) == 0 && p2.DoneLocals != 0 && Ordinary(w, c)) {
      f.WriteGaps(i);
      if (first & kState) p2.State = 2;
      if (run_.cfg.ForceAlias && rw.FieldTests(i)) continue;
      rw.SubVarName(i);
      continue;
    }

    // Comment line «* text» as «// text».
    if (first & kComment) {
      w0[0] = '/';
      words.SetWord(0, w0);
      line_.assign("/").append(UpToNul(w0));
      f.Put(line_);
      f.NewLine();
      return;
    }
    // Directive, unchanged.
    if (first & kDirective) {
      f.Put(UpToNul(w0));
      f.NewLine();
      return;
    }
    // Trailing comment: «&& text» as « // text», after the set/get calls are closed.
    if (w.size() >= 2 && ((w[0] == '&' && w[1] == '&') || (w[0] == '/' && w[1] == '/'))) {
      f.WriteGaps(i);
      while (p2.bracket > 0) {
        f.Put(" ) ");
        --p2.bracket;
      }
      std::string text(w);
      text[0] = '/';
      text[1] = '/';
      words.SetWord(i, text);
      line_.assign(" ").append(UpToNul(text));
      f.Put(line_);
      f.NewLine();
      return;
    }
    // The function's LOCAL declarations come before its first real statement.
    if (p2.DoneLocals == 0) {
      p2.DoLocals(p2.CurrPass2Func);
      p2.DoneLocals = 1;
    }
    f.WriteGaps(i);
    if ((first & kClear) && words.wcount == 1) {
      std::string clear = "clear", screen = "screen";
      run_.cases.SetCase(clear);
      run_.cases.SetCase(screen);
      line_.assign(clear).append(" ").append(screen);
      f.Put(line_);
      f.NewLine();
      return;
    }
    if (first & kRelease) return;
    if (first & kPrivate) {
      // Runs to the end of the statement; the tests below then see the empty word.
      if (rw.PrivateStatement(i)) return;
      w = words.Word(i);
      c = Initial(w);
    }
    // A ";" left in a statement is text of it (a search path, RUN, FIND, after ENDIF ...).
    if (c == ';') {
      if ((first & kSet) && Is(words.Word(1), "PATH"))
        f.Put(";");  // a path separator
      else
        f.PutSemicolon(words.SemicolonSpacing(i));
      continue;
    }
    if (i == 0 && (first & kStartBlock)) f.IncTab(1);
    if ((first & kState) || StartsCondition(w)) p2.State = 2;
    if (c == 'S' && Is(w, "SET")) {
      const std::string_view next = words.Word(i + 1);
      if (Matches(next, "INDEX")) {
        std::string set = "SET", index = "INDEX";
        run_.cases.SetCase(set);
        run_.cases.SetCase(index);
        line_.assign(set).append(" ").append(index).append(" ");
        f.Put(line_);
        ++i;
        continue;
      }
      if (Matches(next, "COLOR") || Matches(next, "COLOUR")) {
        SetColor(i);
        continue;
      }
    }
    if (c == '.' && Is(w, ".not.")) {
      f.Put("!");
      continue;
    }

    // Block keywords, brackets and assignments; a block keyword skips the latter two.
    bool to_readvar = i == 0 && BlockKeyword();
    if (!to_readvar) {
      if (c == '(' || w == "[") {
        ++p2.ParenDepth;
        f.Put(c == '(' ? "( " : "[ ");
        ++i;
        rw.DoArgList(i, words.wcount, ArgListMode::PassClose);
        --i;
        continue;
      }
      if (c == ')') {
        --p2.ParenDepth;
        to_readvar = true;
      }
    }
    if (!to_readvar && w == "=") {
      if (first & kDeclaration) {
        f.Put(":= ");
        continue;
      }
      if (i == 2 && (first & kFor)) {
        f.Put(":= ");
        continue;
      }
      if (i == 1) {
        f.Put(":= ");
        ++p2.NumEquals;
        continue;
      }
      if (!BeginsAny(words.Word(i - 1), "><=!$#")) {
        // The statement's own assignment («M->x = 1» keeps its "=", which assigns as well).
        if (i == p2.OwnEq && !IsKeyWord(w0)) {
          ++p2.NumEquals;
          f.Put(":= ");
          continue;
        }
        ++p2.NumEquals;
      }
    }

    if (c == 'R' && Is(w, "READVAR") && Begins(words.Word(i + 1), '(')) {
      ReadVarCaution(i);
      return;
    }
    if (w.find('&') != std::string_view::npos && w.substr(0, 2) != "&&" && !IsQuoted(w)) {
      rw.ProcessMacro(i);
      continue;
    }
    if (first & kPublic) {
      rw.PublicStatement();
      return;
    }
    if (first & kNote) {
      f.Put("// ");
      for (int k = 1; k < words.wcount; ++k) f.FormatWord(k);
      f.NewLine();
      return;
    }
    if ((first & (kToTargets | kInput)) && c == 'T' && Is(w, "to")) {
      rw.ToTargets(i);
      w = words.Word(i);
    }
    if (i == 0 && (first & kFor)) {
      rw.ForStatement(i);
      w = words.Word(i);
      c = Initial(w);
    }
    if (i == 0 && (first & kNext) && rw.NextStatement()) continue;
    if (i == 0 && (first & kAt) && rw.GetTest()) return;
    if (c == 'T' && Is(w, "type") && Begins(words.Word(i + 1), '(')) {
      if (IsQuoted(words.Word(i + 2)) && rw.TypeCall(i)) {
        i += 3;
        continue;
      }
      f.Put(" ");
    }
    if (i == 0 && (first & kRoutine) && IdentStart(words.Word(1))) {
      rw.RoutineHeader();
      return;
    }
    if (i == 0 && (first & kDeclaration) && Is(w0, "STATIC") && IsRoutineKeyword(words.Word(1)) &&
        IdentStart(words.Word(2))) {
      rw.RoutineHeader(1);
      return;
    }
    if (c == 'S' && Matches(w, "STORE") && rw.StoreStatement(i)) return;
    if (c == 'P' && Matches(w, "PARAMETERS")) return;
    if ((c == 'D' && Is(w, "DO") && DoesCall(words.Word(i + 1), i)) || (c == 'C' && Is(w, "CALL"))) {
      rw.DoCall(i);
      return;
    }
    if (run_.cfg.ForceAlias && rw.FieldTests(i)) continue;
    rw.SubVarName(i);
  }
  if (p2.bracket > 0) {
    f.Put(" )");
    --p2.bracket;
  }
  f.NewLine();
}

}  // namespace tarvx
