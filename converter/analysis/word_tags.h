// What pass 1's rules ask of every word of a statement, found once per word. The thread
// that splits the modules into statements tags them ahead of the analysis, so that the
// analysis reads one byte per question instead of comparing texts.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lexer/words.h"

namespace tarvx {

// The words that some rule of the walk tests for, each known by one lookup per word. A word
// is at most one of them: the texts differ, and the abbreviations (ELSEIF, WHILE,
// PARAMETERS, four letters or more) do not collide with another text of the list except
// «ELSE», which both of its rules treat alike.
enum class WordKind : uint8_t {
  kOther,
  kNote,
  kWith,
  kSet,
  kUserFunc,  // DBEDIT, MEMOEDIT, ACHOICE
  kStore,
  kDoCall,
  kTo,
  kMenu,
  kRead,
  kSay,
  kGet,
  kCondition,   // IF, ELSE, CASE, ELSEIF (abbreviated), WHILE (abbreviated)
  kParameters,  // PARAMETERS (abbreviated)
};

WordKind KindOf(std::string_view w);

// A word's tag: its WordKind in the low four bits and the flags below.
namespace word_tag {
constexpr uint8_t kKindMask = 0x0F;
constexpr uint8_t kKeyword = 0x10;  // IsKeyWord
constexpr uint8_t kFileAt = 0x20;   // a name here is a file or alias by the words before it
constexpr uint8_t kBracket = 0x40;  // begins with "(", ")" or "=": no rule of the walk takes it
}  // namespace word_tag

inline WordKind TagKind(uint8_t tag) { return static_cast<WordKind>(tag & word_tag::kKindMask); }

// The tests of a file command on the words before word n: after ALIAS, after TO ALTERNATE
// or TO PROCEDURE, anywhere in COPY TO.
bool FileComAfter(const WordStore& words, int n);
// True when a name at word n is a file or alias name by the words before it
// (FileExpectedAfter or FileComAfter), whatever the first word is.
bool FileNameAt(const WordStore& words, int n);

// What the first word makes of a whole statement, for the rules that test it. The texts
// differ, and no abbreviation (four letters or more) of one stands for another.
enum class LineKind : uint8_t {
  kOther,
  kRoutine,         // FUNCTION or PROCEDURE (abbreviated): a header when a name follows
  kExtOrKeyboard,   // EXTERNAL, KEYBOARD
  kReturn,          // RETURN, QUIT
  kPublic,          // PUBLIC
  kStatic,          // STATIC
  kTotals,          // SUM, COUNT, AVERAGE
  kFor,             // FOR
  kLocal,           // LOCAL (abbreviated)
  kPrivate,         // PRIVATE, ARRAY, DECLARE (abbreviated)
  kMemvar,          // MEMVAR (abbreviated)
};

// A statement's tag: the LineKind of its first word in the low four bits, and kFileFirst.
namespace line_tag {
constexpr uint8_t kKindMask = 0x0F;
constexpr uint8_t kFileFirst = 0x10;  // the first word alone makes every name a file or alias
// Some word holds "&" (a macro), not counting a comment "&&": without such a word before the
// statement's end no macro can keep a memory variable (PassOne::KeepMacroMemvars).
constexpr uint8_t kAmpersand = 0x20;
constexpr uint8_t kInput = 0x40;      // IsInputStatement of the first two words
}  // namespace line_tag

inline LineKind TagLineKind(uint8_t tag) { return static_cast<LineKind>(tag & line_tag::kKindMask); }

// The statement's tag from its first word; `file_first` is FirstWordExpectsFile or a file
// command (PassOne::FileCommand), which the caller knows. kAmpersand and kInput are
// TagStatement's.
uint8_t LineTag(std::string_view first, bool file_first);

// Appends the tags of words 0 .. wcount-1 of the statement in `words` to `out`, and returns
// the statement's tag.
uint8_t TagStatement(const WordStore& words, std::vector<uint8_t>& out);

}  // namespace tarvx
