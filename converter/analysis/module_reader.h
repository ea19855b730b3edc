// The reading of the source modules for pass 1: each module split into its statements
// (comment lines and TEXT blocks left out, continuation lines joined), on a thread of its
// own a few modules ahead of the analysis, which then takes the statements in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/source.h"
#include "lexer/text.h"
#include "lexer/words.h"

namespace tarvx {

// One module as statements. `text` and `words` hold the words of every statement one
// after another; a statement is a run of them and the line number reached when it was
// complete (continuation lines counted).
struct LexedModule {
  bool opened = false;
  std::string text;
  std::vector<std::pair<uint32_t, uint32_t>> words;  // start in text, length
  std::vector<uint8_t> tags;  // one per word, from the reader's tagger (empty without one)
  struct Statement {
    uint32_t first = 0, count = 0;
    int32_t lineNo = 0;
    uint8_t tag = 0;  // the statement's own tag, from the tagger
  };
  std::vector<Statement> statements;
  int32_t lines = 0;  // physical lines in all
  int32_t ctrlz_line = 0;  // SourceFile::ctrlz_line
};

// Splits the rest of `src` into statements as pass 1 reads them: lines with "*" in the
// first column and TEXT ... ENDTEXT blocks are left out, continuation lines joined, a line
// of several statements split at its ";". Calls each(lineNo) with every statement complete
// in `words` and the line number reached (every statement of a line gets the number of the
// line it ends on); returns the number of lines read.
template <class Each>
int32_t ForEachStatement(SourceFile& src, WordStore& words, Each&& each) {
  int32_t lineNo = 0;
  std::string_view line;
  while (src.NextLine(line)) {
    ++lineNo;
    if (line[0] == '*') continue;
    words.Clear();
    words.get_words(line);
    if (EqualsNoCase(words.Word(0), "TEXT")) {
      while (src.NextLine(line)) {
        ++lineNo;
        words.Clear();
        words.get_words(line);
        if (EqualsNoCase(words.Word(0), "ENDTEXT")) break;
      }
      continue;
    }
    do {
      JoinContinuation(src, words, lineNo);
      each(lineNo);
    } while (words.NextStatement());
  }
  return lineNo;
}

// Appends a tag for every word of the statement in the store and returns one for the
// statement (what the analysis will ask of each, worked out on the lexing thread).
using StatementTagger = uint8_t (*)(const WordStore& words, std::vector<uint8_t>& tags);

// Reads the module at `path` into `out` (opened false when it cannot be read); `scratch`
// is the word store the lexing uses; `tagger` (if any) tags every statement.
void LexModule(const std::string& path, WordStore& scratch, LexedModule& out, StatementTagger tagger = nullptr);

// The modules of `paths`, lexed on threads of their own (module k by thread k mod the
// number of threads), at most a few modules ahead of the one taken.
class ModuleReader {
 public:
  explicit ModuleReader(std::vector<std::string> paths, StatementTagger tagger = nullptr, int threads = 1);
  ~ModuleReader();
  ModuleReader(const ModuleReader&) = delete;
  ModuleReader& operator=(const ModuleReader&) = delete;

  // False when no thread could be started; nothing can be taken then.
  bool started() const { return !threads_.empty(); }
  // Module k, taken in order (0, 1, 2 ...); it stays valid until the next Take.
  const LexedModule& Take(size_t k);

 private:
  void Lex(size_t first, size_t step);

  std::vector<std::string> paths_;
  StatementTagger tagger_;
  std::vector<std::unique_ptr<LexedModule>> done_;  // by module; released once taken
  std::unique_ptr<LexedModule> current_;            // the module taken last
  // Modules taken and done with, whose storage the lexing threads fill again: the memory
  // of a module then stays with the threads that use it instead of going back and forth.
  std::vector<std::unique_ptr<LexedModule>> spare_;
  // A lexing thread that has run the whole window ahead sleeps until the analysis has
  // taken all but `resume_` of the modules before its next one: then it lexes several in a
  // row. Waking a thread is a system call that costs the analysis far more than taking a
  // module, so the analysis wakes each thread once for several modules, and only that one.
  struct Lexer {
    std::condition_variable cv;
    size_t want = 0;       // the count of modules taken it waits for
    bool waiting = false;
  };
  void WakeLexers();      // after taken_ grew (or stop_ was set); with mu_ held
  std::mutex mu_;
  std::condition_variable ready_cv_;  // the analysis waits on it for a module
  std::vector<Lexer> lexers_;         // by thread
  std::vector<uint8_t> ready_;  // by module: lexed
  size_t ahead_ = 0;            // modules that may be lexed beyond the last taken
  size_t resume_ = 0;           // modules still ahead when a waiting thread goes on
  size_t taken_ = 0;            // modules taken so far
  bool stop_ = false;
  std::exception_ptr error_;    // the failure at the lowest module, error_at_
  size_t error_at_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace tarvx
