// The reserved words of the source language, the keyword comparison with abbreviation to
// four letters, the case routines of KEYCASE and WORDCASE, and two small word tests.
#pragma once

#include <string>
#include <string_view>

namespace tarvx {

class WordStore;

// 0 when `word` stands for `key` (equal, or an abbreviation of four or more letters);
// otherwise the sign says which sorts first, as strcmp does, on upper-case letters.
int KeyComp(std::string_view word, std::string_view key);
// 1 when the word is not found in the keyword table by KeyComp, 0 when it is. The first
// slot ("...") is never compared, so it is never reported as a keyword.
int NotKeyWord(std::string_view word);
// Position of the first `c` in `text`, stopping at the first control character; -1 if none.
int Index(std::string_view text, char c);
// 1 when word w of the statement stands where a file, alias, index or procedure name is expected.
int FileExpected(const WordStore& words, int w);

enum class CaseMode { Leave, Lower, Upper };
CaseMode CaseModeFrom(std::string_view setting);  // "LOWER", "UPPER" (any case), else Leave

// SetCase with the two modes chosen from KEYCASE and WORDCASE.
class CaseControl {
 public:
  void Choose(std::string_view keycase, std::string_view wordcase);
  // Changes the word in place and returns it: string literals ('..', "..", [..]) unchanged,
  // keywords by KEYCASE, all other words by WORDCASE.
  std::string& SetCase(std::string& word) const;
  CaseMode key = CaseMode::Leave;
  CaseMode wordmode = CaseMode::Leave;
};

// The table itself (315 words, lower case, in slot order), for tests and the dumps.
extern const char* const KeyWords[315];

}  // namespace tarvx
