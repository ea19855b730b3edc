// The lexer on one line: whatever the bytes, splitting them gives words that can be read
// whole, indices outside the statement give the empty text, and an open string at the
// end of the statement becomes a word; splitting and continuing at ";" keep that so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lexer/words.h"

namespace {

// Reads every byte of every word, so that the sanitizers see any view that points outside
// the store, and checks the access rule at both ends.
size_t Touch(const tarvx::WordStore& w) {
  size_t sum = 0;
  for (int i = 0; i < w.wcount; ++i)
    for (char c : w.Word(i)) sum += static_cast<unsigned char>(c);
  if (!w.Word(-1).empty() || !w.Word(w.wcount).empty() || !w.Word(w.wcount + 1000).empty()) std::abort();
  if (w.wcount < 0) std::abort();
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  volatile size_t sink = 0;

  // The line as one statement.
  tarvx::WordStore w;
  w.Clear();
  w.get_words(line);
  sink = sink + Touch(w);
  w.FlushOpenString();
  sink = sink + Touch(w);
  const int words = w.wcount;

  // The same line again as the continuation of itself: the state carries over and the
  // words are appended behind those read so far.
  w.get_words(line);
  w.FlushOpenString();
  if (w.wcount < words) std::abort();
  sink = sink + Touch(w);

  // Pass 2 replaces words in place, with texts longer and shorter than their slots.
  for (int i = 0; i < w.wcount; i += 2) {
    std::string_view old = w.Word(i);
    std::string longer = std::string(old) + std::string(old) + "x";
    w.SetWord(i, longer);
    if (w.Word(i) != longer) std::abort();
    w.SetWord(i + 1, w.Word(i).substr(0, 1));
  }
  sink = sink + Touch(w);

  // Split at a ";" and the rest taken as the next statement, continued at a ";" with the
  // line again, its gaps (comments and blanks) read whole.
  {
    tarvx::WordStore s;
    s.get_words(line);
    int k = s.FindSemicolonWord(0);
    if (k >= 0) {
      s.SplitAt(k);
      sink = sink + Touch(s);
      if (!s.NextStatement() || s.NextStatement()) std::abort();
      sink = sink + Touch(s);
    }
    k = s.FindSemicolonWord(0);
    if (k >= 0) s.ContinueAt(k);
    s.get_words(line);
    s.FlushOpenString();
    sink = sink + Touch(s);
    bool blank = false;
    while (s.GapBefore(s.wcount))
      for (char c : s.TakeGap(blank)) sink = sink + static_cast<unsigned char>(c);
    if (s.pstate != tarvx::LexState::Between) std::abort();
  }

  // A fresh statement after Clear reads the line as the first time.
  w.Clear();
  w.get_words(line);
  w.FlushOpenString();
  if (w.wcount != words) std::abort();
  sink = sink + Touch(w);
  (void)sink;
  return 0;
}
