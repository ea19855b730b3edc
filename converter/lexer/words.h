// The word store and the line lexer: splits a source line into the words of a statement.
//
// A table-driven state machine over the line's characters: every character selects a
// handler through `action`, and every handler acts by the state `pstate` (LexState).
// get_words only appends, so continuation lines add their words behind those of the
// statement so far, and the state carries over. The store grows as needed: no statement is too long.
// The handlers are the reference; the lexer proper takes whole runs (a word, the blanks
// between words, a string's text) at a time with exactly their effect.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvx {

// The lexer's states (`pstate`), with the numbers of the classic lexer (3 never occurs).
enum class LexState : int {
  Between = 1,          // between words
  InWord = 2,           // inside a word
  InBracketString = 4,  // inside a string opened by "["
  InDoubleQuotes = 5,   // inside a string in double quotes
  InSingleQuotes = 6,   // inside a string in single quotes
  InComment = 7,        // inside a /* */ comment that a line before opened
};

class WordStore {
 public:
  WordStore();

  // Empties the store before the first line of a statement (wcount 0, wap 0, pstate Between).
  void Clear();
  // Splits `line` (with or without its line end) and appends its words. A NUL byte inside
  // the line is a blank. A string still open at the end of the line is not a word yet.
  void get_words(std::string_view line);
  // At the end of a statement: a string still open becomes a word as it stands (and a
  // comment still open is complete as it stands).
  void FlushOpenString() {
    if (pstate != LexState::Between) FlushPending();
  }

  // The statement goes on in the next line: the ";" word at k and the comment words after
  // it are taken out, each leaving a blank gap where it stood; the next line's words follow.
  void ContinueAt(int k);
  // A ";" at k that ends the statement with more of the line behind it: the statement is
  // words 0 .. k-1, and the words after the ";" wait as the next statement.
  void SplitAt(int k);
  // Makes the words that SplitAt left waiting the statement (its gaps with it); false when
  // none wait.
  bool NextStatement();
  bool HasRest() const { return rest_ >= 0; }

  // What a statement holds besides its words: /* */ comments, to be written as they stand,
  // and blanks where ContinueAt took a ";" and a comment out. A gap stands before the word
  // `before` (wcount: after the last word); gaps are kept in the order of the source.
  struct Gap {
    size_t before;        // as a place in the store: first_ + the word's index
    uint32_t start, len;  // the comment's text in the gap text
    bool blank;
  };
  // Whether a gap not yet taken stands before word n or earlier.
  bool GapBefore(int n) const {
    return gaps_done_ < gaps_.size() && n >= 0 && gaps_[gaps_done_].before <= first_ + std::min(n, std::max(wcount, 0));
  }
  // Takes the next gap (GapBefore first): a blank gives the empty text. `at`, when given,
  // gets the word it stands before.
  std::string_view TakeGap(bool& blank, int* at = nullptr) {
    const Gap& g = gaps_[gaps_done_++];
    blank = g.blank;
    if (at) *at = static_cast<int>(g.before - first_);
    return std::string_view(gap_text_).substr(g.start, g.len);
  }
  bool HasGaps() const { return !gaps_.empty(); }
  // Whether a blank gap stands right before word n (the word formatter takes it for an
  // empty word there).
  bool BlankBefore(int n) const { return !gaps_.empty() && n >= 0 && FindBlank(first_ + static_cast<size_t>(n)); }
  // Whether the source had a blank before (1) and after (2) the ";" word i.
  int SemicolonSpacing(int i) const {
    return i >= 0 && i < wcount && first_ + static_cast<size_t>(i) < nspans_ ? windex_[first_ + static_cast<size_t>(i)].spacing : 0;
  }

  // The text of word i; the empty text for any i outside 0 .. wcount-1. The view stays
  // valid until the store is next changed (Clear, get_words, FlushOpenString, SetWord).
  std::string_view Word(int i) const {
    if (i < 0 || i >= wcount || first_ + static_cast<size_t>(i) >= nspans_) return {};
    const Span& s = windex_[first_ + static_cast<size_t>(i)];
    return std::string_view((s.replaced ? replaced_ : warray_).data() + s.start, s.len);
  }
  // Replaces the text of word i (pass 2 rewrites words in place); ignored outside the store.
  // Word(i) then gives the new text; `text` may be a view of any word of the store.
  void SetWord(int i, std::string_view text);

  // The first word from `from` on (below wcount) whose text begins with ";", or -1. Most
  // statements hold none, and the store knows that without looking at their words.
  int FindSemicolonWord(int from) const { return semi_ ? ScanForSemicolon(from) : -1; }

  // The complete statement, words 0 .. wcount-1, appended to `text` and `words` (start in
  // `text` and length of each word), for a statement lexed on one thread and analysed on
  // another. Load makes a store hold such a statement again (pstate Between): the n words from
  // `words` on, whose texts lie one after another in `text`.
  void Export(std::string& text, std::vector<std::pair<uint32_t, uint32_t>>& words) const;
  void Load(std::string_view text, const std::pair<uint32_t, uint32_t>* words, int n);

  // Off: every character goes through its handler, without the run scans (for tests: the
  // reference the scans must agree with).
  void SetRunScans(bool on) { runs_ = on; }

  int wcount = 0;
  LexState pstate = LexState::Between;

 private:
  // Where the text of one complete word lives: in warray_ as read, or in replaced_ once
  // SetWord has given it a text longer than its slot.
  struct Span {
    size_t start;
    size_t len;
    bool replaced;
    uint8_t spacing = 0;  // a ";" word: 1 blank before it, 2 blank after it, in the source
  };
  void FlushPending();
  bool FindBlank(size_t place) const;
  // FileArgumentAt for word w of the statement being lexed, whose words count from the one
  // after the last ";" («x := 1 ; USE data/T» keeps data/T whole).
  bool FileArgumentHere(int w);
  // A /* */ comment from line[p] (its "/*" when `opening`, else the line goes on with a
  // comment begun before) up to its "*/": true and p past it; or to the end of the line,
  // false, and the state is 7. `before` is the word the comment stands before.
  bool CommentText(std::string_view line, size_t& p, bool opening, int before);
  int ScanForSemicolon(int from) const;
  // The line split a run of characters at a time, for the states that statements reach.
  void ScanLine(std::string_view line);
  // The line split one character at a time through the handlers below (the reference).
  void HandleLine(std::string_view line);

  // The handlers, one per character class; each acts by pstate and returns true when the
  // rest of the line has become a word (the line is done). `p` may be moved past a pair.
  bool w_space(char c);
  bool norm(char c);
  bool token(std::string_view line, size_t& p);
  bool quote(char c);
  bool quotesingle(char c);
  bool OpenOrCloseString(char c, LexState inside);  // quote and quotesingle
  bool ampersand(std::string_view line, size_t p);
  bool clipdot(std::string_view line, size_t p);
  bool o_string(std::string_view line, size_t p);
  bool c_string(char c);
  bool grave(char c);

  void Append(char c) {
    if (wend_ == warray_.size()) GrowText(1);
    warray_[wend_++] = c;
  }
  void EndWord();
  void SingleWord(char c);
  void RestOfLine(std::string_view line, size_t p);
  void BracketRule(std::string_view line, size_t p);
  // Room for `more` bytes of text behind wend_, and for the span of word `index`.
  void GrowText(size_t more);
  void GrowSpans(size_t index);

  // warray_ and windex_ are storage: their sizes are what is allocated, and only the first
  // wend_ bytes and nspans_ spans are in use. Writing into storage that is already there
  // saves the size check and the zero fill of every push_back.
  std::string warray_;          // the words' texts as read, then the word being built
  size_t wend_ = 0;             // end of the text in warray_
  size_t wap_ = 0;              // start of the word being built (the end of the last word)
  std::vector<Span> windex_;    // one span per complete word
  size_t nspans_ = 0;           // spans in use; Word(i) looks no further
  size_t first_ = 0;            // the span of word 0: NextStatement moves it on
  int stmt_start_ = 0;          // the word after the line's last ";": where its statement begins
  std::string replaced_;        // texts set by SetWord that did not fit into their slot
  std::string scratch_;         // the line being scanned, padded
  bool semi_ = false;           // some word since Clear may begin with ";"
  std::vector<Gap> gaps_;       // the statement's gaps, in source order
  std::vector<Gap> moved_;      // ContinueAt's scratch
  std::string gap_text_;        // the texts of its comments
  size_t gaps_done_ = 0;        // gaps taken
  int rest_ = -1;               // SplitAt: first word of the next statement, else -1
  int rest_end_ = 0;            // and the end of its words
  bool runs_ = true;            // scan runs of word and string characters at once
};

// True when the text is one of the words after which "[" opens a bracket string (the rule
// NotReservedWord, which gives 0 for them and 1 for any other text, turned round).
bool IsReservedWord(std::string_view text);

}  // namespace tarvx
