/*
 * Builds the text of an output module from words and formatted pieces. FormatWord and fout each
 * fill the shared piece_ and hand it to Put, which collects the current line in LineBuff and
 * breaks it when too long; NewLine then moves the line to ModText. WriteModule and WriteVerbatim
 * append to ModText directly, so a line still pending in LineBuff would come out after their text.
 */
#include "output/formatter.h"

#include <cstdarg>
#include <cstdio>

#include "core/keywords.h"
#include "core/output.h"
#include "core/run.h"
#include "core/text.h"

namespace tarvx {

namespace {

constexpr int kMaxTab = 48;

bool BeginsWith(std::string_view w, char c) { return !w.empty() && w[0] == c; }
bool BeginsWithAny(std::string_view w, std::string_view set) {
  return !w.empty() && set.find(w[0]) != std::string_view::npos;
}

}  // namespace

Formatter::Formatter(Run& run) : run_(run) {}

void Formatter::fout(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  piece_.clear();
  AppendFormatV(piece_, fmt, ap);
  va_end(ap);
  Put(piece_);
}

void Formatter::Put(std::string_view piece) {
  // «=», «<», «>», «/» and «*» pieces stay with what stands before them.
  long long len = static_cast<long long>(piece.size()) + CurrLineLen + 2;
  // Two spare columns are counted in: with MaxLineLen 80 and 70 characters pending, a piece of 8
  // still fits, while one of 9 makes 81 and moves to a new line.
  if (len > run_.cfg.MaxLineLen && !BeginsWithAny(piece, "</=>*")) {
    LineBuff += ';';
    NewLine();
  }
  CurrLineLen += static_cast<int>(piece.size());
  LineBuff.append(piece);
}

void Formatter::NewLine() {
  // An empty buffer writes nothing, so at nTab 0 repeated calls add no blank lines.
  if (!LineBuff.empty()) {
    WriteModule(LineBuff);
    WriteModule("\n");
  }
  LineBuff.assign(static_cast<size_t>(nTab), ' ');
  CurrLineLen = nTab;
}

void Formatter::IncTab(int n) {
  long long t = nTab + static_cast<long long>(n) * run_.cfg.TabWidth;
  if (t < 0) t = 0;
  if (t > kMaxTab) t = kMaxTab;
  nTab = static_cast<int>(t);
  // Closing a block replaces whatever the pending line holds, so it must come before that line's
  // words; a deeper indent waits for NewLine.
  if (n < 0) LineBuff.assign(static_cast<size_t>(nTab), ' ');
}

void Formatter::Clear() {
  LineBuff.clear();
  CurrLineLen = 0;
}

void Formatter::FormatWord(int n) {
  WordStore& words = run_.words;
  scratch_.assign(words.Word(n));
  run_.cases.SetCase(scratch_);
  if (scratch_ != words.Word(n)) words.SetWord(n, scratch_);
  const std::string_view w = scratch_;  // the word as it now stands in the store
  std::string_view prev = words.Word(n - 1);
  std::string_view next = words.Word(n + 1);

  std::string& out = piece_;
  out.clear();
  auto word = [&] { out.append(w); };
  auto word_space = [&] {
    out.append(w);
    out += ' ';
  };
  // The first matching case wins, so this one stands before the '-' case: a, -> and b give "a->b "
  // without a spaced minus.
  if (next == "->" || w == "->") {
    word();
  } else if (prev == "->") {
    word_space();
  } else if (next == ":" || w == ":") {
    word();
  } else if (prev == ":") {
    word_space();
  } else if (BeginsWith(w, '-')) {
    // After '(' or ',' the minus is a sign and takes no blanks.
    out = (BeginsWith(prev, '(') || BeginsWith(prev, ',')) ? "-" : " - ";
  } else if (BeginsWith(w, '(')) {
    word();
    if (!BeginsWith(next, ')')) out += ' ';
  } else if (!w.empty() && IsAsciiDigit(w[0])) {
    word();
    if (!BeginsWith(next, ',')) out += ' ';
  } else if (BeginsWith(w, '*') && BeginsWith(prev, '*')) {
    word_space();
  } else if (BeginsWith(w, '*') && BeginsWith(next, '*')) {
    out += ' ';
    word();
  } else if (BeginsWithAny(w, "+/*^%=><!$#")) {
    out += ' ';
    word_space();
  } else if (w == "@") {
    word_space();
  } else if (BeginsWith(w, ',')) {
    word_space();
  } else if (next == "[" || BeginsWithAny(next, ",(-+/*^%")) {
    if (BeginsWith(prev, ')')) out += ' ';
    word();
  } else {
    word_space();
  }
  Put(out);
}

void Formatter::WriteModule(std::string_view text) {
  if (!crlf_) {
    ModText.append(text);
    return;
  }
  // Expects bare line feeds: a line already ending in CR LF would get a second CR, so copied
  // source lines go through WriteVerbatim.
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

int Formatter::IsStartBlock(std::string_view word) {
  return (EqualsNoCase(word, "if") || EqualsNoCase(word, "for")) ? 1 : 0;
}

int Formatter::IsEndBlock(std::string_view word) {
  return (KeyComp(word, "endif") == 0 || EqualsNoCase(word, "next")) ? 1 : 0;
}

}  // namespace tarvx
