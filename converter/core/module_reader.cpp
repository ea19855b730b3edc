/*
 * Lexes a list of modules on one background thread and hands them to the caller one at a time. Lex
 * puts each finished module in its slot of done_ and raises lexed_; Take waits for that slot,
 * empties it and raises taken_, which lets the thread go on. Both sides change these fields under
 * mu_ and wake each other through cv_.
 */
#include "core/module_reader.h"

#include <system_error>

namespace tarvx {

namespace {

// Modules lexed ahead of the one the analysis takes.
constexpr size_t kAhead = 4;

}  // namespace

void LexModule(const std::string& path, WordStore& words, LexedModule& out) {
  out = LexedModule();
  SourceFile src;
  if (!src.Open(path)) return;
  out.opened = true;
  out.lines = ForEachStatement(src, words, [&](int32_t lineNo) {
    LexedModule::Statement st;
    st.first = static_cast<uint32_t>(out.words.size());
    // The growth of out.words across Export gives the count: 10 entries before and 14 after make
    // first 10 and count 4.
    words.Export(out.text, out.words);
    st.count = static_cast<uint32_t>(out.words.size()) - st.first;
    st.lineNo = lineNo;
    out.statements.push_back(st);
  });
  words.Clear();
}

ModuleReader::ModuleReader(std::vector<std::string> paths) : paths_(std::move(paths)), done_(paths_.size()) {
  try {
    thread_ = std::thread([this] { Lex(); });
  } catch (const std::system_error&) {
    // No thread to be had (a limit of the system): the caller reads the modules itself.
  }
}

ModuleReader::~ModuleReader() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ModuleReader::Lex() {
  try {
    WordStore words;
    for (size_t k = 0; k < paths_.size(); ++k) {
      {
        std::unique_lock<std::mutex> lock(mu_);
        // With taken_ at 0, modules 0 to 3 pass; module 4 waits until Take(0) sets taken_ to 1.
        cv_.wait(lock, [&] { return stop_ || k < taken_ + kAhead; });
        if (stop_) return;
      }
      auto m = std::make_unique<LexedModule>();
      // Lexed outside the lock, so Take can hand over earlier modules meanwhile.
      LexModule(paths_[k], words, *m);
      {
        std::lock_guard<std::mutex> lock(mu_);
        done_[k] = std::move(m);
        lexed_ = k + 1;
      }
      cv_.notify_all();
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mu_);
    error_ = std::current_exception();
    cv_.notify_all();
  }
}

const LexedModule& ModuleReader::Take(size_t k) {
  std::unique_ptr<LexedModule> m;
  {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return lexed_ > k || error_; });
    // Modules finished before the error are still handed over; the error surfaces at the first one
    // not lexed.
    if (lexed_ <= k) std::rethrow_exception(error_);
    m = std::move(done_[k]);
    taken_ = k + 1;
  }
  cv_.notify_all();
  // The next Take overwrites current_, so the returned reference shows module k only until then.
  current_ = std::move(*m);
  return current_;
}

}  // namespace tarvx
