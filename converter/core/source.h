// A source module read once into memory and handed out line by line. A line keeps its
// line end ("\n" or "\r\n"); lines are whole, however long. A 0x1A byte (Ctrl-Z, the old
// end-of-file mark) ends the file when nothing but blanks and line ends follows it;
// otherwise the text goes on past it, as the compiler reads it (see SetText).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tarvx {

class SourceFile {
 public:
  // False when the file cannot be opened or read.
  bool Open(const std::string& path);
  void SetText(std::string text);
  // The next physical line, with its line end; false at the end of the file.
  bool NextLine(std::string_view& line) {
    if (pos_ >= end_) return false;
    const char* const start = text_.data() + pos_;
    const size_t left = end_ - pos_;
    const void* nl = std::memchr(start, '\n', left);
    const size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) + 1 : left;
    line = std::string_view(start, len);
    pos_ += len;
    return true;
  }
  // True when the module's lines end in CR LF (taken from its first line end).
  bool crlf() const { return crlf_; }
  bool AtEnd() const { return pos_ >= end_; }
  // Where the next line begins, and the text between two such places.
  size_t Pos() const { return pos_; }
  std::string_view Text(size_t from, size_t to) const { return std::string_view(text_).substr(from, to - from); }
  // The line of the first Ctrl-Z that has text after it; 0 when there is none.
  int32_t ctrlz_line() const { return ctrlz_line_; }

 private:
  std::string text_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool crlf_ = false;
  int32_t ctrlz_line_ = 0;
};

class WordStore;

// Whether the statement in `words` goes on in the next line. Only a last ";" (one that
// nothing but comments follows) continues a statement: it and the comments after it are
// taken out and leave blanks (WordStore::ContinueAt); a search path (SET PATH) is never
// continued. Any other ";" ends the statement, and the words after it wait as the next
// one (WordStore::SplitAt), except in a statement whose rest of line the compiler takes as
// text (RawTextStatement), where the ";" is part of that text. A /* */ comment still open
// at the end of the line also goes on. `scan_from`, when given, carries the scan position
// across the lines of one statement, so a statement continued over many lines is scanned
// once.
bool LineContinued(WordStore& words, int* scan_from = nullptr);

// A statement whose rest of line the compiler reads as text: SET PATH, SET COLOR (COLOUR),
// RUN, "!", FIND and NOTE; and ENDIF, ENDDO and ENDCASE, after which it ignores the rest
// («ENDIF ; n++» never counts n).
bool RawTextStatement(const WordStore& words);

// Appends continuation lines to the statement in `words` while LineContinued says so; each
// line read adds 1 to lineNo. Both passes join and split lines by this one rule, so that
// pass 2 rewrites exactly the statements that pass 1 analysed; after each statement of a
// line, WordStore::NextStatement gives the next one, which is joined here in turn. Ends
// with the statement complete (an open string becomes a word when the line holds no more
// statements).
void JoinContinuation(SourceFile& src, WordStore& words, int32_t& lineNo);

}  // namespace tarvx
