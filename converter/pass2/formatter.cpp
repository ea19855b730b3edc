#include "pass2/formatter.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <algorithm>

#include "lexer/keywords.h"
#include "core/channels.h"
#include "core/run.h"
#include "lexer/text.h"

namespace tarvx {

namespace {

constexpr int kMaxTab = 48;
constexpr long long kMaxJoined = 1024;

// A set of characters as a table of 256 flags.
struct CharSet {
  bool in[256] = {};
  constexpr explicit CharSet(const char* chars) {
    for (; *chars; ++chars) in[static_cast<unsigned char>(*chars)] = true;
  }
  // c is a character (0..255) or -1 for none, which no set holds.
  bool Has(int c) const { return c >= 0 && in[c]; }
};

// Pieces beginning with one of these stay with what stands before them.
constexpr CharSet kStaysLeft("</=>*");
// Operators written with a blank on either side.
constexpr CharSet kSpacedOperator("+/*^%=><!$#");
// What, as the next word, keeps a name close to it.
constexpr CharSet kCloseAfterName(",(-+/*^%");

// The first character of a word (0..255), -1 for the empty word.
int First(std::string_view w) { return w.empty() ? -1 : static_cast<unsigned char>(w[0]); }
bool IsText(std::string_view w, char c) { return w.size() == 1 && w[0] == c; }
bool IsArrow(std::string_view w) { return w.size() == 2 && w[0] == '-' && w[1] == '>'; }

}  // namespace

Formatter::Formatter(Run& run, WordStore& words) : run_(run), words_(words) {}

void Formatter::fout(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  piece_.clear();
  AppendFormatV(piece_, fmt, ap);
  va_end(ap);
  Put(piece_);
}

// Inlined into its two callers: it is called for every word written.
[[gnu::always_inline]] inline void Formatter::PutParts(bool lead, std::string_view text, bool trail) {
  if (separator_) PutSeparator();
  const size_t size = static_cast<size_t>(lead) + text.size() + static_cast<size_t>(trail);
  const int first = lead ? ' ' : !text.empty() ? First(text) : trail ? ' ' : -1;
  // «=», «<», «>», «/» and «*» pieces stay with what stands before them.
  long long len = static_cast<long long>(size) + CurrLineLen + 2;
  if (len > run_.cfg.MaxLineLen && !kStaysLeft.Has(first)) {
    LineBuff += ';';
    EndLine();
  }
  CurrLineLen += static_cast<int>(size);
  if (lead) LineBuff += ' ';
  LineBuff.append(text);
  if (trail) LineBuff += ' ';
}

void Formatter::Put(std::string_view piece) { PutParts(false, piece, false); }

void Formatter::NewLine() {
  // The statement's gaps not yet written stay on its line (a comment at its end).
  if (begun_ && !in_gaps_ && words_.GapBefore(INT32_MAX)) WriteGapsNow(INT32_MAX);
  EndLine();
}

void Formatter::EndLine() {
  separator_ = false;  // when nothing followed it, the line goes out as it was reopened
  joined_ = false;
  if (!LineBuff.empty()) {
    // A line without a line break of its own (nearly every line) goes out in one append.
    if (crlf_ && LineBuff.find('\n') != std::string::npos)
      WriteModule(LineBuff);
    else
      ModText.append(LineBuff);
    if (crlf_) ModText += '\r';
    ModText += '\n';
  }
  LineBuff.assign(static_cast<size_t>(nTab), ' ');
  CurrLineLen = nTab;
}

void Formatter::IncTab(int n) {
  long long t = nTab + static_cast<long long>(n) * run_.cfg.TabWidth;
  if (t < 0) t = 0;
  if (t > kMaxTab) t = kMaxTab;
  nTab = static_cast<int>(t);
  if (n < 0 && !joined_) LineBuff.assign(static_cast<size_t>(nTab), ' ');
}

void Formatter::Append(std::string_view text) {
  if (separator_) PutSeparator();
  LineBuff.append(text);
  CurrLineLen += static_cast<int>(text.size());
}

void Formatter::PutSeparator() {
  separator_ = false;
  const bool blank = !LineBuff.empty() && LineBuff.back() == ' ';
  LineBuff.append(blank ? "; " : " ; ");
  CurrLineLen += blank ? 2 : 3;
}

// A blank is written only where the walk comes to its place, as the empty word it stands
// for would have been; one that a rewriting passed over while taking the words itself
// (STORE, PUBLIC ...) is left out. A comment is always written, at the latest at the end of
// its statement's line.
void Formatter::WriteGapsNow(int n) {
  in_gaps_ = true;
  while (words_.GapBefore(n)) {
    bool blank = false;
    int at = 0;
    const std::string_view text = words_.TakeGap(blank, &at);
    if (!blank)
      PutComment(text);
    else if (at == n)
      PutParts(false, {}, true);  // as an empty word is written
  }
  in_gaps_ = false;
}

// A comment as it stands, a blank on either side; never moved to a new line.
void Formatter::PutComment(std::string_view text) {
  if (separator_) PutSeparator();
  if (LineBuff.find_first_not_of(' ') != std::string::npos && LineBuff.back() != ' ') Append(" ");
  Append(text);
  Append(" ");
}

void Formatter::EndStatement() {
  if (words_.GapBefore(INT32_MAX)) {
    in_gaps_ = true;
    while (words_.GapBefore(INT32_MAX)) {
      bool blank = false;
      const std::string_view text = words_.TakeGap(blank);
      if (!blank) PutComment(text);
    }
    in_gaps_ = false;
  }
  if (joined_ || LineBuff.find_first_not_of(' ') != std::string::npos) EndLine();
  begun_ = false;
}

bool Formatter::JoinLine(size_t mark) {
  if (LineBuff.find_first_not_of(' ') != std::string::npos || ModText.empty() || ModText.back() != '\n') return false;
  size_t end = ModText.size() - 1;
  if (crlf_ && end > 0 && ModText[end - 1] == '\r') --end;
  const size_t nl = end == 0 ? std::string::npos : ModText.rfind('\n', end - 1);
  const size_t start = nl == std::string::npos ? 0 : nl + 1;
  if (start < mark || start >= end) return false;
  const std::string_view last(ModText.data() + start, end - start);
  // A line already as long as a line may be takes no more (nor, so that reopening a line
  // stays cheap, one of more than kMaxJoined characters); after a comment the next
  // statement would be commented out.
  if (static_cast<long long>(last.size()) >= std::min<long long>(run_.cfg.MaxLineLen, kMaxJoined) ||
      last.find("//") != std::string_view::npos || last.find("&&") != std::string_view::npos ||
      last.find_first_not_of(' ') == std::string_view::npos)
    return false;
  LineBuff.assign(last);
  ModText.resize(start);
  CurrLineLen = static_cast<int>(LineBuff.size());
  joined_ = true;
  separator_ = true;
  return true;
}

void Formatter::PutSemicolon(int spacing) {
  // «FIND abc;def» as it stood: the blank the word before left goes when there was none.
  if (!(spacing & 1) && !separator_ && !LineBuff.empty() && LineBuff.back() == ' ' &&
      LineBuff.find_first_not_of(' ') != std::string::npos) {
    LineBuff.pop_back();
    --CurrLineLen;
  } else if ((spacing & 1) && !LineBuff.empty() && LineBuff.back() != ' ') {
    Append(" ");
  }
  Append((spacing & 2) ? "; " : ";");
}

void Formatter::Clear() {
  LineBuff.clear();
  CurrLineLen = 0;
}

void Formatter::FormatWord(int n) {
  WordStore& words = words_;
  const bool gaps = words.HasGaps();
  if (gaps) WriteGaps(n);
  std::string_view w = words.Word(n);
  const CaseControl& cases = run_.cases;
  if (cases.key != CaseMode::Leave || cases.wordmode != CaseMode::Leave) {
    scratch_.assign(w);
    cases.SetCase(scratch_);
    if (scratch_ != w) words.SetWord(n, scratch_);
    w = scratch_;  // the word as it now stands in the store
  }
  // A blank gap stands where an empty word stood (the ";" of a continued line).
  const std::string_view prev = gaps && words.BlankBefore(n) ? std::string_view() : words.Word(n - 1);
  const std::string_view next = gaps && words.BlankBefore(n + 1) ? std::string_view() : words.Word(n + 1);
  const int c = First(w);

  // The word goes out with a blank before it (lead), after it (trail), both or neither.
  bool lead = false;
  bool trail = false;
  if (IsArrow(next) || IsArrow(w)) {
    // alias->field written close
  } else if (IsArrow(prev)) {
    trail = true;
  } else if (IsText(next, ':') || IsText(w, ':')) {
    // object:message written close
  } else if (IsText(prev, ':')) {
    trail = true;
  } else if (IsText(w, '-')) {
    // The minus sign: close to an opening bracket or a comma, «f( -1», «a, -b».
    const int p = First(prev);
    lead = trail = p != '(' && p != ',';
  } else if (c == '-') {
    // "--" and "-=" whole, spaced like "++" and "+=": «n -- », «n -= 2».
    lead = trail = true;
  } else if (c == '(') {
    trail = First(next) != ')';
  } else if (c >= '0' && c <= '9') {
    trail = First(next) != ',';
  } else if (c == '*' && First(prev) == '*') {
    trail = true;
  } else if (c == '*' && First(next) == '*') {
    lead = true;
  } else if (kSpacedOperator.Has(c)) {
    lead = trail = true;
  } else if (IsText(w, '@') || c == ',') {
    trail = true;
  } else if (IsText(next, '[') || kCloseAfterName.Has(First(next))) {
    lead = First(prev) == ')';
  } else {
    trail = true;
  }
  PutParts(lead, w, trail);
}

void Formatter::WriteModule(std::string_view text) {
  if (!crlf_) {
    ModText.append(text);
    return;
  }
  for (size_t p = 0; p < text.size();) {
    const size_t nl = text.find('\n', p);
    if (nl == std::string_view::npos) {
      ModText.append(text.substr(p));
      return;
    }
    ModText.append(text.substr(p, nl - p));
    ModText.append("\r\n", 2);
    p = nl + 1;
  }
}

void Formatter::WriteVerbatim(std::string_view text) { ModText.append(text); }

void Formatter::StartModule(bool crlf) {
  ModText.clear();
  crlf_ = crlf;
}

std::string Formatter::blanks(int n) {
  if (n < 0) n = 0;
  if (n > 127) n = 127;
  return std::string(static_cast<size_t>(n), ' ');
}

bool Formatter::IsStartBlock(std::string_view word) { return EqualsNoCase(word, "if") || EqualsNoCase(word, "for"); }

bool Formatter::IsEndBlock(std::string_view word) { return KeyComp(word, "endif") == 0 || EqualsNoCase(word, "next"); }

}  // namespace tarvx
