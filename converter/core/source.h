// A source module read once into memory and handed out line by line. A line keeps its
// line end ("\n" or "\r\n"); a 0x1A byte ends the file wherever it stands; lines are
// whole, however long.
#pragma once

#include <string>
#include <string_view>

namespace tarvx {

class SourceFile {
 public:
  // False when the file cannot be opened or read.
  bool Open(const std::string& path);
  void SetText(std::string text);
  // The next physical line, with its line end; false at the end of the file.
  bool NextLine(std::string_view& line);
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

// Appends continuation lines to the statement in `words`: while its last word begins with
// ";" and its second word is not PATH, the next line is split behind it. Each line read
// adds 1 to lineNo. Ends with the statement complete (an open string becomes a word).
void JoinContinuation(SourceFile& src, WordStore& words, int32_t& lineNo);

}  // namespace tarvx
