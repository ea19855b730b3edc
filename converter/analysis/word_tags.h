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
constexpr uint8_t kKeyword = 0x10;  // NotKeyWord gives 0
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

// Appends the tags of words 0 .. wcount-1 of the statement in `words` to `out`.
void TagStatement(const WordStore& words, std::vector<uint8_t>& out);

}  // namespace tarvx
