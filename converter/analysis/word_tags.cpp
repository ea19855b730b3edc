/*
 * Turns each statement, already split into words, into one byte per word and one byte for the
 * statement as a whole. TagStatement walks the words once, carrying the class of the preceding
 * word from step to step, and LineTag supplies the statement's byte from its first word.
 * FileNameAt answers the file-name question for a single word without tags; PassOne::FileAt falls
 * back on it when it has no tag for the word, so both ways must give the same answer.
 */
#include "analysis/word_tags.h"

#include "analysis/pass1.h"
#include "analysis/words_util.h"
#include "lexer/keywords.h"
#include "lexer/text.h"

namespace tarvx {

// The length test admits 2 letters («to») to 10 («PARAMETERS»), so a new word outside that range
// needs it widened, besides a place under its own first letter. Thanks to the switch a word meets
// at most three comparisons.
WordKind KindOf(std::string_view w) {
  if (w.size() < 2 || w.size() > 10 || !IsAsciiAlpha(w[0])) return WordKind::kOther;
  switch (UpperAscii(w[0])) {
    case 'A':
      if (EqualsNoCase(w, "ACHOICE")) return WordKind::kUserFunc;
      break;
    case 'C':
      if (EqualsNoCase(w, "CALL")) return WordKind::kDoCall;
      if (EqualsNoCase(w, "CASE")) return WordKind::kCondition;
      break;
    case 'D':
      if (EqualsNoCase(w, "DO")) return WordKind::kDoCall;
      if (EqualsNoCase(w, "DBEDIT")) return WordKind::kUserFunc;
      break;
    case 'E':
      if (EqualsNoCase(w, "ELSE") || KeyComp(w, "ELSEIF") == 0) return WordKind::kCondition;
      break;
    case 'G':
      if (EqualsNoCase(w, "GET")) return WordKind::kGet;
      break;
    case 'I':
      if (EqualsNoCase(w, "IF")) return WordKind::kCondition;
      break;
    case 'M':
      if (EqualsNoCase(w, "MENU")) return WordKind::kMenu;
      if (EqualsNoCase(w, "MEMOEDIT")) return WordKind::kUserFunc;
      break;
    case 'N':
      if (EqualsNoCase(w, "note")) return WordKind::kNote;
      break;
    case 'P':
      if (KeyComp(w, "PARAMETERS") == 0) return WordKind::kParameters;
      break;
    case 'R':
      if (EqualsNoCase(w, "READ")) return WordKind::kRead;
      break;
    case 'S':
      if (EqualsNoCase(w, "SET")) return WordKind::kSet;
      if (EqualsNoCase(w, "SAY")) return WordKind::kSay;
      if (EqualsNoCase(w, "STORE")) return WordKind::kStore;
      break;
    case 'T':
      if (EqualsNoCase(w, "to")) return WordKind::kTo;
      break;
    case 'W':
      if (EqualsNoCase(w, "WITH")) return WordKind::kWith;
      if (KeyComp(w, "WHILE") == 0) return WordKind::kCondition;
      break;
    default: break;
  }
  return WordKind::kOther;
}

namespace {

// COPY TO: every name of the statement is a file name.
bool CopyTo(std::string_view first, std::string_view second) {
  return EqualsNoCase(second, "to") && EqualsNoCase(first, "copy");
}

}  // namespace

// In «set alte to log» word 3 follows TO and word 1 abbreviates ALTERNATE, so log is a file name.
// The COPY TO test does not look at n: it holds for the words COPY and TO themselves too.
bool FileComAfter(const WordStore& words, int n) {
  const std::string_view before = words.Word(n - 1);
  if (EqualsNoCase(before, "alias")) return true;
  if (EqualsNoCase(before, "to") &&
      (KeyComp(words.Word(n - 2), "alternate") == 0 || KeyComp(words.Word(n - 2), "procedure") == 0))
    return true;
  return CopyTo(words.Word(0), words.Word(1));
}

// TagStatement reaches the same answer without calling this, so a change here needs its switch,
// and perhaps BeforeClass, changed as well.
bool FileNameAt(const WordStore& words, int n) { return FileExpectedAfter(words, n) || FileComAfter(words, n); }

namespace {

// The words after which FileNameAt can hold, told apart by length and first letter.
enum class Before : uint8_t { kOther, kColon, kAliasOrLike, kTo, kInto, kFrom };

// Only a lone ":" counts; «::» and «:=» fall to kOther. After kTo, kInto and kFrom the class alone
// decides nothing yet: TagStatement still has to look at the statement's other words.
Before BeforeClass(std::string_view w) {
  if (w.size() == 1) return w[0] == ':' ? Before::kColon : Before::kOther;
  if (w.size() < 2 || w.size() > 5) return Before::kOther;
  switch (UpperAscii(w[0])) {
    case 'A': return EqualsNoCase(w, "alias") ? Before::kAliasOrLike : Before::kOther;
    case 'L': return EqualsNoCase(w, "like") ? Before::kAliasOrLike : Before::kOther;
    case 'T': return EqualsNoCase(w, "to") ? Before::kTo : Before::kOther;
    case 'I': return EqualsNoCase(w, "into") ? Before::kInto : Before::kOther;
    case 'F': return EqualsNoCase(w, "from") ? Before::kFrom : Before::kOther;
    default: return Before::kOther;
  }
}

}  // namespace

// EqualsNoCase wants the whole word where KeyComp takes an abbreviation: «func» gives kRoutine,
// but «retu» stays kOther.
uint8_t LineTag(std::string_view w0, bool file_first) {
  LineKind k = LineKind::kOther;
  if (KeyComp(w0, "FUNCTION") == 0 || KeyComp(w0, "PROCEDURE") == 0)
    k = LineKind::kRoutine;
  else if (EqualsNoCase(w0, "EXTERNAL") || EqualsNoCase(w0, "KEYBOARD"))
    k = LineKind::kExtOrKeyboard;
  else if (EqualsNoCase(w0, "RETURN") || EqualsNoCase(w0, "quit"))
    k = LineKind::kReturn;
  else if (EqualsNoCase(w0, "PUBLIC"))
    k = LineKind::kPublic;
  else if (EqualsNoCase(w0, "STATIC"))
    k = LineKind::kStatic;
  else if (EqualsNoCase(w0, "sum") || EqualsNoCase(w0, "count") || EqualsNoCase(w0, "average"))
    k = LineKind::kTotals;
  else if (EqualsNoCase(w0, "FOR"))
    k = LineKind::kFor;
  else if (KeyComp(w0, "LOCAL") == 0)
    k = LineKind::kLocal;
  else if (KeyComp(w0, "PRIVATE") == 0 || KeyComp(w0, "ARRAY") == 0 || KeyComp(w0, "DECLARE") == 0)
    k = LineKind::kPrivate;
  else if (KeyComp(w0, "MEMVAR") == 0)
    k = LineKind::kMemvar;
  // «func Calc» gives 0x01 and «sele 2» gives 0x10. A LineKind of 16 or more would run into the
  // flag bits.
  return static_cast<uint8_t>(static_cast<uint8_t>(k) | (file_first ? line_tag::kFileFirst : 0));
}

// FileNameAt for every word at once: the tests on the first two words are made once per
// statement, and the word before is classified when it is itself tagged.
uint8_t TagStatement(const WordStore& words, std::vector<uint8_t>& out) {
  const int n = words.wcount;
  if (n <= 0) return 0;
  const std::string_view first = words.Word(0);
  const std::string_view second = words.Word(1);
  const bool copy_to = CopyTo(first, second);
  // The tests on the first two words that only a TO, INTO or FROM needs, made for the first
  // of them.
  int8_t after_to = -1, set_file = -1, after_from = -1;
  // -1 means not asked yet. The first call stores 0 or 1 and later calls reuse it, which is sound
  // because the tests depend on words 0 and 1 alone.
  const auto Once = [](int8_t& known, auto test) {
    if (known < 0) known = test() ? 1 : 0;
    return known == 1;
  };
  const auto AfterTo = [&] { return Once(after_to, [&] { return FileAfterTo(first); }); };
  const auto SetFile = [&] { return Once(set_file, [&] { return FileAfterToOrInto(first, second); }); };
  const auto AfterFrom = [&] { return Once(after_from, [&] { return FileAfterFrom(first); }); };
  const size_t base = out.size();
  out.resize(base + static_cast<size_t>(n));
  // Taken after the resize, which may move the vector's storage; nothing in the loop below grows
  // `out`, so the pointer stays valid.
  uint8_t* tags = out.data() + base;
  Before before = Before::kOther;  // class of word i-1
  bool ampersand = false;
  for (int i = 0; i < n; ++i) {
    const std::string_view w = words.Word(i);
    // The scan for "&" stops at the first hit. A quoted string holding "&" counts as well; only
    // the "&&" comment is left out.
    if (!ampersand && HoldsByte(w, '&') && !IsAmpComment(w)) ampersand = true;
    uint8_t tag = static_cast<uint8_t>(KindOf(w));
    if (IsKeyWord(w)) tag |= word_tag::kKeyword;
    bool file = copy_to;
    switch (before) {
      case Before::kOther: break;
      case Before::kColon:
      case Before::kAliasOrLike: file = true; break;
      case Before::kTo:
        // FileComAfter is needed here only for ALTERNATE TO and PROCEDURE TO: its ALIAS test has a
        // class of its own above, and COPY TO is already in `copy_to`.
        file = file || AfterTo() || SetFile() || FileComAfter(words, i);
        break;
      case Before::kInto: file = file || SetFile(); break;
      case Before::kFrom: file = file || AfterFrom(); break;
    }
    if (file) tag |= word_tag::kFileAt;
    // The first character decides, so «==» and «(x» get the flag and «:=» does not.
    if (!w.empty() && (w[0] == '(' || w[0] == ')' || w[0] == '=')) tag |= word_tag::kBracket;
    tags[i] = tag;
    // Must come last: the switch above has to see the class of word i-1, not of word i.
    before = BeforeClass(w);
  }
  uint8_t line = LineTag(first, FirstWordExpectsFile(first) || PassOne::FileCommand(first));
  if (ampersand) line |= line_tag::kAmpersand;
  if (IsInputStatement(first, second)) line |= line_tag::kInput;
  return line;
}

}  // namespace tarvx
