#include "analysis/module_reader.h"

#include <algorithm>
#include <system_error>

namespace tarvx {

namespace {

// Modules lexed ahead of the one the analysis takes, per lexing thread.
constexpr size_t kAheadPerThread = 8;

}  // namespace

void LexModule(const std::string& path, WordStore& words, LexedModule& out, StatementTagger tagger) {
  // Emptied, its storage kept for this module.
  out.opened = false;
  out.text.clear();
  out.words.clear();
  out.tags.clear();
  out.statements.clear();
  out.lines = 0;
  out.ctrlz_line = 0;
  SourceFile src;
  if (!src.Open(path)) return;
  out.opened = true;
  out.ctrlz_line = src.ctrlz_line();
  out.lines = ForEachStatement(src, words, [&](int32_t lineNo) {
    LexedModule::Statement st;
    st.first = static_cast<uint32_t>(out.words.size());
    words.Export(out.text, out.words);
    if (tagger) st.tag = tagger(words, out.tags);
    st.count = static_cast<uint32_t>(out.words.size()) - st.first;
    st.lineNo = lineNo;
    out.statements.push_back(st);
  });
  words.Clear();
}

ModuleReader::ModuleReader(std::vector<std::string> paths, StatementTagger tagger, int threads)
    : paths_(std::move(paths)), tagger_(tagger), done_(paths_.size()), ready_(paths_.size(), 0) {
  const size_t n = threads > 1 ? static_cast<size_t>(threads) : 1;
  lexers_ = std::vector<Lexer>(n);
  ahead_ = kAheadPerThread * n;
  resume_ = std::max<size_t>(1, ahead_ / 3);
  for (size_t t = 0; t < n; ++t) {
    try {
      threads_.emplace_back([this, t, n] { Lex(t, n); });
    } catch (const std::system_error&) {
      // No thread to be had (a limit of the system): with none at all the caller reads the
      // modules itself; with fewer, those that started cannot do the others' share.
      {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
        WakeLexers();
      }
      for (std::thread& th : threads_) th.join();
      threads_.clear();
      if (t > 0) {
        // Those that started lexed their first modules: one thread starts again from the first.
        for (auto& m : done_) m.reset();
        std::fill(ready_.begin(), ready_.end(), 0);
        error_ = nullptr;
        stop_ = false;
        lexers_ = std::vector<Lexer>(1);
        ahead_ = kAheadPerThread;
        resume_ = std::max<size_t>(1, ahead_ / 3);
        try {
          threads_.emplace_back([this] { Lex(0, 1); });
        } catch (const std::system_error&) {
          // Not even that one: the caller reads the modules itself.
        }
      }
      return;
    }
  }
}

ModuleReader::~ModuleReader() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    WakeLexers();
  }
  for (std::thread& th : threads_) th.join();
}

void ModuleReader::WakeLexers() {
  for (Lexer& l : lexers_) {
    if (!l.waiting || (!stop_ && taken_ < l.want)) continue;
    l.waiting = false;
    l.cv.notify_one();
  }
}

void ModuleReader::Lex(size_t first, size_t step) {
  size_t k = first;
  try {
    WordStore words;
    std::unique_ptr<LexedModule> m;
    for (; k < paths_.size(); k += step) {
      {
        std::unique_lock<std::mutex> lock(mu_);
        if (!stop_ && k >= taken_ + ahead_) {
          // Sleeps until module k is among the next resume_ to be taken.
          Lexer& me = lexers_[first];
          me.want = k + 1 - resume_;
          me.waiting = true;
          me.cv.wait(lock, [&] { return stop_ || !me.waiting; });
        }
        if (stop_) return;
        if (!spare_.empty()) {
          m = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      if (!m) m = std::make_unique<LexedModule>();
      LexModule(paths_[k], words, *m, tagger_);
      {
        std::lock_guard<std::mutex> lock(mu_);
        done_[k] = std::move(m);
        ready_[k] = 1;
      }
      ready_cv_.notify_one();
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!error_ || k < error_at_) {
      error_ = std::current_exception();
      error_at_ = k;
    }
    ready_cv_.notify_one();
  }
}

const LexedModule& ModuleReader::Take(size_t k) {
  std::unique_ptr<LexedModule> m;
  {
    std::unique_lock<std::mutex> lock(mu_);
    ready_cv_.wait(lock, [&] { return ready_[k] != 0 || (error_ && error_at_ <= k); });
    if (!ready_[k]) std::rethrow_exception(error_);
    m = std::move(done_[k]);
    taken_ = k + 1;
    if (current_) spare_.push_back(std::move(current_));
    WakeLexers();
  }
  current_ = std::move(m);
  return *current_;
}

}  // namespace tarvx
