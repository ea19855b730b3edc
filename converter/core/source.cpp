#include "core/source.h"

#include <algorithm>

#include "core/files.h"
#include "lexer/keywords.h"
#include "lexer/text.h"
#include "lexer/words.h"

namespace tarvx {

bool SourceFile::Open(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  SetText(std::move(text));
  return true;
}

namespace {

bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Ctrl-Z bytes with text after them are taken out of `text` (up to `end`); one with text
// before and after it on its line becomes a line end (`eol`), for the compiler ends the
// statement there: «x := 1^Z? x» is two statements. Returns the new end.
size_t DropCtrlZ(std::string& text, size_t end, std::string_view eol) {
  std::string out;
  out.reserve(end + 16);
  bool text_before = false;  // the line of `out` holds text so far
  size_t probe = 0;          // the first byte after the ^Z last looked at that is no blank, or its line end
  for (size_t k = 0; k < end; ++k) {
    const char c = text[k];
    if (c != '\x1a') {
      out.push_back(c);
      if (c == '\n')
        text_before = false;
      else if (!Blank(c))
        text_before = true;
      continue;
    }
    if (!text_before) continue;
    if (probe <= k) {
      probe = k + 1;
      while (probe < end && text[probe] != '\n' && Blank(text[probe])) ++probe;
    }
    if (probe < end && text[probe] != '\n') {
      out.append(eol);
      text_before = false;
    }
  }
  const size_t n = out.size();
  out.append(text, end, std::string::npos);
  text.swap(out);
  return n;
}

}  // namespace

// «RETURN^Z» at the end of a module, or a ^Z on a line of its own with nothing after it,
// ends the text as it always did. Text after a ^Z (a routine appended to the module later)
// is read on: the ^Z bytes are dropped and ctrlz_line() tells where the first one stood.
void SourceFile::SetText(std::string text) {
  text_ = std::move(text);
  pos_ = 0;
  ctrlz_line_ = 0;
  size_t nl = text_.find('\n');
  const bool crlf = nl != std::string::npos && nl > 0 && text_[nl - 1] == '\r';
  const size_t z = text_.find('\x1a');
  end_ = text_.size();
  if (z != std::string::npos) {
    size_t last = text_.size();  // one past the last byte that is no blank
    while (last > z && Blank(text_[last - 1])) --last;
    if (last <= z) {
      end_ = z;
    } else {
      ctrlz_line_ = 1 + static_cast<int32_t>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(z), '\n'));
      const size_t tail = text_.find('\x1a', last);
      end_ = DropCtrlZ(text_, tail == std::string::npos ? text_.size() : tail, crlf ? "\r\n" : "\n");
    }
  }
  nl = text_.find('\n');
  crlf_ = nl != std::string::npos && nl < end_ && nl > 0 && text_[nl - 1] == '\r';
}

namespace {

// "&& ..." and "// ..." words: the rest of their line is a comment.
bool IsCommentWord(std::string_view w) { return w.size() >= 2 && (w[0] == '&' || w[0] == '/') && w[1] == w[0]; }

}  // namespace

bool RawTextStatement(const WordStore& words) {
  const std::string_view w0 = words.Word(0);
  if (w0.empty()) return false;
  switch (UpperAscii(w0[0])) {
    case 'S': {
      if (!EqualsNoCase(w0, "SET")) return false;
      const std::string_view w1 = words.Word(1);
      return EqualsNoCase(w1, "PATH") || KeyComp(w1, "COLOR") == 0 || KeyComp(w1, "COLOUR") == 0;
    }
    case 'R': return EqualsNoCase(w0, "RUN");
    case '!': return w0 == "!";
    case 'F': return EqualsNoCase(w0, "FIND");
    case 'N': return EqualsNoCase(w0, "NOTE");
    case 'E': return KeyComp(w0, "ENDIF") == 0 || KeyComp(w0, "ENDDO") == 0 || KeyComp(w0, "ENDCASE") == 0;
    default: return false;
  }
}

bool LineContinued(WordStore& words, int* scan_from) {
  // Words before *scan_from were kept by an earlier call and hold no ";" that matters.
  int from = scan_from ? std::min(*scan_from, words.wcount) : 0;
  for (;;) {
    const int k = words.FindSemicolonWord(from);
    if (k < 0) return words.pstate == LexState::InComment;  // a comment still open goes on
    bool last = true;  // nothing but comments after the ";"
    for (int j = k + 1; j < words.wcount && last; ++j) last = IsCommentWord(words.Word(j));
    if (last) {
      // A search path ends in ";" (and a comment left open is the statement's end).
      if (EqualsNoCase(words.Word(0), "SET") && EqualsNoCase(words.Word(1), "PATH"))
        return words.pstate == LexState::InComment;
      words.ContinueAt(k);
      if (scan_from) *scan_from = k;
      return true;
    }
    if (!RawTextStatement(words)) {
      words.SplitAt(k);
      return false;
    }
    from = k + 1;  // text of the statement; a last ";" may still continue it
  }
}

void JoinContinuation(SourceFile& src, WordStore& words, int32_t& lineNo) {
  std::string_view line;
  int scan_from = 0;
  while (LineContinued(words, &scan_from)) {
    if (!src.NextLine(line)) break;
    ++lineNo;
    words.get_words(line);
  }
  // A string open at the end of the line is the last word of the statement, unless more
  // statements of the line wait (then it is theirs).
  if (!words.HasRest()) words.FlushOpenString();
}

}  // namespace tarvx
