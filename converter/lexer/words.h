// The word store and the line lexer: splits a source line into the words of a statement.
//
// A table-driven state machine over the line's characters: every character selects a
// handler through `action`, and every handler acts by the state `pstate` (1 between words,
// 2 inside a word, 4 bracket string, 5 double-quoted, 6 single-quoted). get_words only
// appends, so continuation lines add their words behind those of the statement so far,
// and the state carries over. The store grows as needed: no statement is too long.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvx {

class WordStore {
 public:
  WordStore();

  // Empties the store before the first line of a statement (wcount 0, wap 0, pstate 1).
  void Clear();
  // Splits `line` (with or without its line end) and appends its words. A NUL byte inside
  // the line is a blank. A string still open at the end of the line is not a word yet.
  void get_words(std::string_view line);
  // At the end of a statement: a string still open becomes a word as it stands.
  void FlushOpenString();

  // The text of word i; the empty text for any i outside 0 .. wcount-1. The view stays
  // valid until the store is next changed (Clear, get_words, FlushOpenString, SetWord).
  std::string_view Word(int i) const {
    if (i < 0 || i >= wcount || static_cast<size_t>(i) >= windex_.size()) return {};
    const Span& s = windex_[static_cast<size_t>(i)];
    return std::string_view((s.replaced ? replaced_ : warray_).data() + s.start, s.len);
  }
  // Replaces the text of word i (pass 2 rewrites words in place); ignored outside the store.
  // Word(i) then gives the new text; `text` may be a view of any word of the store.
  void SetWord(int i, std::string_view text);

  // Off: every character goes through its handler, without the run scans (for tests: the
  // reference the scans must agree with).
  void SetRunScans(bool on) { runs_ = on; }

  int wcount = 0;
  int pstate = 1;

 private:
  // Where the text of one complete word lives: in warray_ as read, or in replaced_ once
  // SetWord has given it a text longer than its slot.
  struct Span {
    size_t start;
    size_t len;
    bool replaced;
  };
  // The handlers, one per character class; each acts by pstate and returns true when the
  // rest of the line has become a word (the line is done). `p` may be moved past a pair.
  bool w_space(char c);
  bool norm(char c);
  bool token(std::string_view line, size_t& p);
  bool quote(char c);
  bool quotesingle(char c);
  bool ampersand(std::string_view line, size_t p);
  bool clipdot(std::string_view line, size_t p);
  bool o_string(char c);
  bool c_string(char c);

  void Append(char c) { warray_.push_back(c); }
  void EndWord();
  void SingleWord(char c);
  void RestOfLine(std::string_view line, size_t p);
  void BracketRule(char c);

  std::string warray_;          // the words' texts as read, then the word being built
  size_t wap_ = 0;              // start of the word being built (the end of the last word)
  std::vector<Span> windex_;    // one span per complete word
  std::string replaced_;        // texts set by SetWord that did not fit into their slot
  bool runs_ = true;            // scan runs of word and string characters at once
};

// 0 when the text is one of the words after which "[" opens a bracket string.
int NotReservedWord(std::string_view text);

}  // namespace tarvx
