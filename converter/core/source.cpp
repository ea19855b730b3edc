#include "core/source.h"

#include "core/files.h"
#include "core/text.h"
#include "lexer/words.h"

namespace tarvx {

bool SourceFile::Open(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  SetText(std::move(text));
  return true;
}

void SourceFile::SetText(std::string text) {
  text_ = std::move(text);
  pos_ = 0;
  size_t z = text_.find('\x1a');
  end_ = z == std::string::npos ? text_.size() : z;
  size_t nl = text_.find('\n');
  crlf_ = nl != std::string::npos && nl < end_ && nl > 0 && text_[nl - 1] == '\r';
}

bool SourceFile::NextLine(std::string_view& line) {
  if (pos_ >= end_) return false;
  size_t nl = text_.find('\n', pos_);
  size_t stop = (nl == std::string::npos || nl >= end_) ? end_ : nl + 1;
  line = std::string_view(text_).substr(pos_, stop - pos_);
  pos_ = stop;
  return true;
}

void JoinContinuation(SourceFile& src, WordStore& words, int32_t& lineNo) {
  std::string_view line;
  while (words.wcount > 0 && words.Word(words.wcount - 1).substr(0, 1) == ";" &&
         !EqualsNoCase(words.Word(1), "PATH")) {
    if (!src.NextLine(line)) break;
    ++lineNo;
    words.get_words(line);
  }
  words.FlushOpenString();
}

}  // namespace tarvx
