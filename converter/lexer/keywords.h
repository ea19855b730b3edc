// The reserved words of the source language, the keyword comparison with abbreviation to
// four letters, the case routines of KEYCASE and WORDCASE, and two small word tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lexer/text.h"

namespace tarvx {

class WordStore;

// 0 when `word` stands for `key` (equal, or an abbreviation of four or more letters);
// otherwise the sign says which sorts first, as strcmp does, on upper-case letters.
inline int KeyComp(std::string_view word, std::string_view key) {
  for (size_t i = 0;; ++i) {
    if (i == word.size()) {
      if (i == key.size()) return 0;
      // The word ends where the key goes on: an abbreviation of four or more letters
      // stands for the key («RETU», «repl»); a shorter one sorts first.
      return word.size() >= 4 ? 0 : -static_cast<unsigned char>(UpperAscii(key[i]));
    }
    if (i == key.size()) return static_cast<unsigned char>(UpperAscii(word[i]));
    const int a = static_cast<unsigned char>(UpperAscii(word[i]));
    const int b = static_cast<unsigned char>(UpperAscii(key[i]));
    if (a != b) return a - b;
  }
}
// True when the word is found in the keyword table by KeyComp (the rule NotKeyWord, which
// gives 0 for such a word and 1 for any other, with the answer turned round). The first
// slot ("...") is never compared, so it is never reported as a keyword. Answered from a
// hash set that holds exactly the texts the bisection over the table finds.
bool IsKeyWord(std::string_view word);
// The bisection itself, over the sorted table (the reference IsKeyWord's set is built from).
bool IsKeyWordByBisection(std::string_view word);
// Position of the first `c` in `text`, stopping at the first control character; -1 if none.
int Index(std::string_view text, char c);
// True when word w of the statement stands where a file, alias, index or procedure name is
// expected.
bool FileExpected(const WordStore& words, int w);
// The two halves of FileExpected: the test of the statement's first word alone (the same
// for every word of a statement), and the tests of the words around word w.
bool FirstWordExpectsFile(std::string_view first);
bool FileExpectedAfter(const WordStore& words, int w);
// FileExpectedAfter's tests of the statement's first two words, for a name after TO, after
// TO or INTO, and after FROM.
bool FileAfterTo(std::string_view first);
bool FileAfterToOrInto(std::string_view first, std::string_view second);
bool FileAfterFrom(std::string_view first);
// ACCEPT, INPUT, WAIT and SAVE SCREEN: statements that store into the variable after TO.
bool IsInputStatement(std::string_view first, std::string_view second);
// True when word w begins a file-name argument: a file, alias or file skeleton that the
// command takes as written, up to the next blank or ",". «USE data/T», «COPY TO out/x»,
// «SAVE TO m ALL LIKE x*», each name of «SET INDEX TO ix/a, ix/b». The lexer keeps such an
// argument one word, whatever operator characters it holds.
bool FileArgumentAt(const WordStore& words, int w);
// The operator characters that such an argument keeps as written («data/T», «c:x», «x*»),
// and that no name holds.
inline bool IsFileNameOperator(char c) {
  switch (c) {
    case '!': case '#': case '$': case '%': case '*': case '+': case '-': case '/': case ':':
    case '<': case '=': case '>': case '@': case '^': case '{': case '}': return true;
    default: return false;
  }
}
// True when a statement opened by `first` and `second` is a macro command: one that takes a
// file name or a colour, whose macros are written as string expressions («USE &cFile» is
// USE ( cFile )). USE, APPEND, COPY, CREATE, RENAME, ERASE, RESTORE, RUN, !, SAVE and SET
// COLOR / SET COLOUR; SET FILTER is none (its macro is a condition, kept as it stands).
bool IsMacroCommand(std::string_view first, std::string_view second);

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

// The variables that the string argument of TYPE names, as the compiler's TYPE would read
// them: «"nCount"» and «"M->nCount"» name nCount, «"a[i] + 1"» names a and i. A function
// («"UPPER(x)"» names x only), an alias and the field after it («"CUST->NAME"» names none),
// an operator or constant between dots («.AND.», «.T.»), a number and a string inside the
// string are no names. `whole` is set when the string is one name and nothing else. A word
// that is no quoted string names nothing.
std::vector<std::string_view> TypeStringNames(std::string_view quoted, bool& whole);

// True when a routine of this name cannot be defined in 5.x: the compiler takes the name for
// one of its own functions (error E0008 "Redefinition of predefined function") and always
// calls its own function for «NAME(...)». A name stands for such a function when it is the
// whole name or an abbreviation of four letters or more («SUBS» is SUBSTR, «FIELD» is
// FIELDNAME), without regard to case; DBSELECTAREA counts only when written whole.
bool IsReservedFunction(std::string_view name);
// Those functions, lower case, in alphabetical order (for tests and the README).
extern const char* const ReservedFunctions[66];

// The table itself (315 words, lower case, in slot order), for tests and the dumps.
extern const char* const KeyWords[315];

}  // namespace tarvx
