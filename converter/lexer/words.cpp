// The word store: the words of a statement, their gaps, the statements that a ";" splits
// off, and the rewriting of words in place. The lexer that fills it is line_lexer.cpp.
#include "lexer/words.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace tarvx {

WordStore::WordStore() { Clear(); }

void WordStore::Clear() {
  wend_ = 0;
  replaced_.clear();
  nspans_ = 0;
  wap_ = 0;
  wcount = 0;
  pstate = LexState::Between;
  semi_ = false;
  gaps_.clear();
  gap_text_.clear();
  gaps_done_ = 0;
  rest_ = -1;
  first_ = 0;
  stmt_start_ = 0;
}

bool WordStore::FindBlank(size_t place) const {
  auto g = std::lower_bound(gaps_.begin(), gaps_.end(), place, [](const Gap& a, size_t b) { return a.before < b; });
  for (; g != gaps_.end() && g->before == place; ++g)
    if (g->blank) return true;
  return false;
}

// «a + ; && why» then «b»: the blank gaps of ";" and "&& why" stand before b, each after
// the comments that stood before its word, so that «a /* x */ ; /* y */» keeps x, the
// blank of ";", y in that order.
void WordStore::ContinueAt(int k) {
  if (k < 0 || k > wcount) return;
  const size_t at = first_ + static_cast<size_t>(k);
  // The comments after the ";" (the last gaps) are taken off and put back among the blanks.
  size_t tail = gaps_.size();
  while (tail > gaps_done_ && gaps_[tail - 1].before > at) --tail;
  moved_.assign(gaps_.begin() + static_cast<std::ptrdiff_t>(tail), gaps_.end());
  gaps_.resize(tail);
  size_t m = 0;
  for (size_t j = at; j < first_ + static_cast<size_t>(wcount); ++j) {
    for (; m < moved_.size() && moved_[m].before <= j; ++m) gaps_.push_back(Gap{at, moved_[m].start, moved_[m].len, false});
    gaps_.push_back(Gap{at, 0, 0, true});
  }
  for (; m < moved_.size(); ++m) gaps_.push_back(Gap{at, moved_[m].start, moved_[m].len, false});
  wcount = k;
  stmt_start_ = 0;  // any ";" before k is text of the statement: it was not split there
}

void WordStore::SplitAt(int k) {
  if (k < 0 || k >= wcount) return;
  rest_ = k + 1;
  rest_end_ = wcount;
  wcount = k;
}

bool WordStore::NextStatement() {
  if (rest_ < 0) return false;
  // The words stay where they are: word 0 is now the one after the ";". (Moving them would
  // make a line of many statements cost the square of its length.)
  first_ += static_cast<size_t>(rest_);
  wcount = std::max(rest_end_ - rest_, 0);
  // The gaps up to the ";" were the statement's that is done.
  while (gaps_done_ < gaps_.size() && gaps_[gaps_done_].before < first_) ++gaps_done_;
  rest_ = -1;
  stmt_start_ = 0;
  return true;
}

void WordStore::Export(std::string& text, std::vector<std::pair<uint32_t, uint32_t>>& words) const {
  for (int i = 0; i < wcount; ++i) {
    const std::string_view w = Word(i);
    words.emplace_back(static_cast<uint32_t>(text.size()), static_cast<uint32_t>(w.size()));
    text.append(w);
  }
}

void WordStore::Load(std::string_view all, const std::pair<uint32_t, uint32_t>* words, int n) {
  Clear();
  // Only the statement's own stretch of `all` is copied.
  const uint32_t base = n > 0 ? words[0].first : 0;
  const uint32_t stop = n > 0 ? words[n - 1].first + words[n - 1].second : 0;
  const std::string_view text = all.substr(base, stop - base);
  if (text.size() > warray_.size()) GrowText(text.size());
  if (!text.empty()) std::memcpy(warray_.data(), text.data(), text.size());
  wend_ = wap_ = text.size();
  if (n > 0 && static_cast<size_t>(n) > windex_.size()) GrowSpans(static_cast<size_t>(n) - 1);
  Span* span = windex_.data();
  for (int i = 0; i < n; ++i) span[i] = Span{words[i].first - base, words[i].second, false};
  // Whether a word begins with ";" is not looked at here: the store holds a statement split
  // already, and FindSemicolonWord, asked, looks at its words.
  semi_ = n > 0;
  nspans_ = static_cast<size_t>(std::max(n, 0));
  wcount = std::max(n, 0);
}

void WordStore::GrowText(size_t more) {
  warray_.resize(std::max({2 * warray_.size(), wend_ + more, size_t{256}}));
}

void WordStore::GrowSpans(size_t index) {
  windex_.resize(std::max({2 * windex_.size(), index + 1, size_t{64}}));
}

int WordStore::ScanForSemicolon(int from) const {
  const size_t end = std::min(first_ + static_cast<size_t>(std::max(wcount, 0)), nspans_);
  for (size_t k = first_ + static_cast<size_t>(std::max(from, 0)); k < end; ++k) {
    const Span& s = windex_[k];
    if (s.len != 0 && (s.replaced ? replaced_ : warray_)[s.start] == ';') return static_cast<int>(k - first_);
  }
  return -1;
}

void WordStore::SetWord(int i, std::string_view text) {
  if (i < 0 || i >= wcount || first_ + static_cast<size_t>(i) >= nspans_) return;
  Span& s = windex_[first_ + static_cast<size_t>(i)];
  if (!text.empty() && text[0] == ';') semi_ = true;
  if (text.size() <= s.len) {
    // Fits into the old slot: overwrite it (the text may overlap the slot itself).
    std::string& buf = s.replaced ? replaced_ : warray_;
    if (!text.empty()) std::memmove(buf.data() + s.start, text.data(), text.size());
    s.len = text.size();
    return;
  }
  // A longer text goes behind the other replaced texts. When `text` is itself a view of
  // replaced_, growing replaced_ could move it: copy it first.
  std::less<const char*> before;
  const char* data = replaced_.data();
  if (!before(text.data(), data) && before(text.data(), data + replaced_.size())) {
    const std::string copy(text);
    s = Span{replaced_.size(), copy.size(), true};
    replaced_.append(copy);
    return;
  }
  s = Span{replaced_.size(), text.size(), true};
  replaced_.append(text);
}

void WordStore::EndWord() {
  // Callers may have lowered wcount to drop words; new words then follow the kept ones. A
  // raised wcount gets empty words up to it.
  if (wcount < 0) wcount = 0;
  const size_t k = first_ + static_cast<size_t>(wcount);
  if (k >= windex_.size()) GrowSpans(k);
  for (; nspans_ < k; ++nspans_) windex_[nspans_] = Span{0, 0, false};
  windex_[k] = Span{wap_, wend_ - wap_, false};
  if (wend_ > wap_ && warray_[wap_] == ';') semi_ = true;
  nspans_ = k + 1;
  wap_ = wend_;
  ++wcount;
}

void WordStore::SingleWord(char c) {
  Append(c);
  EndWord();
}

}  // namespace tarvx
