#include "core/source.h"

#include <algorithm>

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

int LineContinued(WordStore& words, int* scan_from) {
  // Words before *scan_from were kept by an earlier call and hold no ";".
  const int k = words.FindSemicolonWord(scan_from ? std::min(*scan_from, words.wcount) : 0);
  if (k < 0) return 0;
  if (EqualsNoCase(words.Word(0), "SET") && EqualsNoCase(words.Word(1), "PATH")) return 0;
  words.wcount = k;
  if (scan_from) *scan_from = k;
  return 1;
}

void JoinContinuation(SourceFile& src, WordStore& words, int32_t& lineNo) {
  std::string_view line;
  int scan_from = 0;
  while (LineContinued(words, &scan_from)) {
    if (!src.NextLine(line)) break;
    ++lineNo;
    words.get_words(line);
  }
  words.FlushOpenString();
}

}  // namespace tarvx
