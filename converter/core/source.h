// A source module read once into memory and handed out line by line. A line keeps its
// line end ("\n" or "\r\n"); a 0x1A byte ends the file wherever it stands; lines are
// whole, however long.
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

 private:
  std::string text_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool crlf_ = false;
};

class WordStore;

// Whether the statement in `words` goes on in the next line: not for SET PATH (whose ";"
// separates directories); otherwise the first word that begins with ";" marks the line's
// end, and it and every word after it (a trailing comment) are dropped. `scan_from`, when
// given, carries the scan position across the lines of one statement, so a statement
// continued over many lines is scanned once.
int LineContinued(WordStore& words, int* scan_from = nullptr);

// Appends continuation lines to the statement in `words` while LineContinued says so; each
// line read adds 1 to lineNo. Both passes join lines by this one rule, so that pass 2
// rewrites exactly the statements that pass 1 analysed. Ends with the statement complete
// (an open string becomes a word).
void JoinContinuation(SourceFile& src, WordStore& words, int32_t& lineNo);

}  // namespace tarvx
