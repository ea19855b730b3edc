#include "pass2/module_threads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/fatal.h"
#include "core/files.h"
#include "core/channels.h"
#include "core/run.h"
#include "lexer/words.h"

namespace tarvx {

namespace {

// Modules a worker writes one after the other with one writer.
constexpr int kRun = 16;

constexpr char kTmpSuffix[] = ".tarvx-tmp";

// Where a writer puts the file `target` will become: in the writer's work directory, or
// next to the target when it has none.
std::string WorkName(const std::string& dir, const std::string& target, const char* suffix) {
  if (dir.empty()) return target + suffix;
  const size_t slash = target.rfind('/');
  return JoinPath(dir, slash == std::string::npos ? target : target.substr(slash + 1)) + suffix;
}

// Puts the module written at `tmp` in place of an earlier file at `path` by exchanging the
// two: the old file then lies at `tmp`, to be removed by a worker. A rename over the old
// file would make the file system free it there and then, and put the new file's data on
// disk first, both inside the rename on the run's thread. False (nothing changed) where
// `path` is no regular file or the file system cannot exchange.
bool ExchangeIntoPlace(const std::string& tmp, const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0;
}

// A directory of our own at `path`: made now, or there already as a directory (not a link).
bool OwnDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  struct stat st {};
  return errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes a work directory with what a run leaves in one (a run that was stopped may have
// left modules written ahead or files they replaced); any other file keeps it.
void RemoveWorkDir(const std::string& path) {
  if (DIR* d = ::opendir(path.c_str())) {
    std::vector<std::string> ours;
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n(e->d_name);
      if (n.ends_with(kTmpSuffix)) ours.push_back(JoinPath(path, n));
    }
    ::closedir(d);
    for (const std::string& f : ours) ::unlink(f.c_str());
  }
  ::rmdir(path.c_str());
}

}  // namespace

int PassTwoThreads() {
  if (const char* env = std::getenv("TARVX_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(env, &end, 10);
    if (end != env && *end == '\0' && n >= 1) return static_cast<int>(std::min(n, 64L));
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(hw, 1u, 16u));
}

// One module as a worker left it.
struct ModuleThreads::Done {
  PassTwoWriter::CarriedState start, end;
  std::string console, report;
  Model::Counts counts;
  std::vector<VarNode*> marks;  // publics of other modules its writing would mark
  std::vector<std::pair<VarNode*, Name>> cased_publics;  // PassTwoWriter::cased_publics
  std::string tmp;              // the written module, to be moved into place
  std::exception_ptr error;     // the fatal error that ended it
  bool reached_statics = false;  // its writing came to where the statics were added
  bool calls_check_range = false, crlf = false;
};

// What TakeIn gives out of a module once the modules before it are in place.
struct ModuleThreads::Held {
  int module = 0;
  std::string console, report;
  Model::Counts statics, counts;
  bool reached_statics = false;
  bool error = false;  // its writing ended in a fatal error: no more than its messages and counts
  std::vector<std::pair<VarNode*, Name>> cased_publics;
  bool calls_check_range = false, crlf = false;
};

struct ModuleThreads::Slot {
  bool ready = false;
  Done done;
};

// A writer with a word store, reading state, output channels and a work directory of its own.
class ModuleThreads::Bench {
 public:
  Bench(Run& run, const PassTwoWriter& main, std::string work_dir)
      : work_dir(std::move(work_dir)),
        out(Channel(&console), Channel(&errors)),
        writer(run, WriterContext{words, lineNo, currModule, SourceLine, out}) {
    out.CaptureLog(&report);
    writer.SetMarkSink(&marks);
    writer.ShareFrom(main);
  }
  std::string work_dir;
  WordStore words;
  int32_t lineNo = 0;
  std::string currModule, SourceLine;
  std::string console, report, errors;
  std::vector<VarNode*> marks;
  Output out;
  PassTwoWriter writer;
};

ModuleThreads::ModuleThreads(Run& run, PassTwoWriter& main, int threads)
    : run_(run), main_(main), threads_(std::max(1, threads)), run_length_(main.run_modules > 0 ? main.run_modules : kRun) {}

ModuleThreads::~ModuleThreads() {
  FinishMoves();
  StopWorkers();
}

void ModuleThreads::Compose(int i, Bench& bench, Done& done) {
  bench.console.clear();
  bench.report.clear();
  bench.marks.clear();
  bench.writer.cased_publics.clear();
  Model::DeferCounts(&done.counts);
  try {
    bench.writer.ComposeModule(i, false);
    const std::string target = bench.writer.TargetPath(i);
    std::string tmp = WorkName(bench.work_dir, target, kTmpSuffix);
    if (!PassTwoWriter::WriteFileText(tmp, bench.writer.fmt.ModuleText())) {
      std::remove(tmp.c_str());
      cfail(FailClass::OutputFile, bench.writer.TargetShown(i));
    }
    done.tmp = std::move(tmp);
  } catch (...) {
    done.error = std::current_exception();
  }
  Model::DeferCounts(nullptr);
  done.reached_statics = bench.writer.ReachedStatics();
  done.calls_check_range = bench.writer.CallsCheckRange;
  done.crlf = bench.writer.fmt.crlf();
  done.console.swap(bench.console);
  done.report.swap(bench.report);
  done.marks.swap(bench.marks);
  done.cased_publics.swap(bench.writer.cased_publics);
}

void ModuleThreads::Work(int k) {
  try {
    WorkRuns(k);
  } catch (...) {
    // Out of memory or the like outside a module's writing: the run's thread stops with it.
    std::lock_guard<std::mutex> lock(mu_);
    if (!worker_error_) worker_error_ = std::current_exception();
    stop_ = true;
  }
  done_cv_.notify_all();
  room_cv_.notify_all();
}

void ModuleThreads::WorkRuns(int k) {
  Bench bench(run_, main_, work_dirs_[static_cast<size_t>(k)]);
  for (;;) {
    const int first = next_run_.fetch_add(1) * run_length_;
    if (first >= modules_) return;
    const int last = std::min(modules_, first + run_length_);
    bool fresh = true;
    for (int i = first; i < last; ++i) {
      {
        std::unique_lock<std::mutex> lock(mu_);
        room_cv_.wait(lock, [&] { return stop_ || i < taken_ + threads_ * std::max(run_length_, kRun) * 2; });
        if (stop_) return;
      }
      SweepSome();
      Done done;
      if (fresh) bench.writer.LoadState(first_state_);
      done.start = bench.writer.SaveState();
      Compose(i, bench, done);
      done.end = bench.writer.SaveState();
      // After a fatal error the writer's state is whatever the error left: the next module
      // starts afresh (and is written again if that was not its true start).
      fresh = done.error != nullptr;
      {
        std::lock_guard<std::mutex> lock(mu_);
        slots_[static_cast<size_t>(i)]->done = std::move(done);
        slots_[static_cast<size_t>(i)]->ready = true;
      }
      done_cv_.notify_all();
    }
  }
}

void ModuleThreads::SweepSome() {
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (int k = 0; k < 4 && !sweep_.empty(); ++k) {
      names.push_back(std::move(sweep_.back()));
      sweep_.pop_back();
    }
  }
  for (const std::string& n : names) ::unlink(n.c_str());
}

// The replaced files still to remove, shared out among threads (the run's thread waits for
// them: no such file outlives a run).
void ModuleThreads::SweepAll() {
  auto sweep = [this] {
    for (;;) {
      std::string n;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (sweep_.empty()) return;
        n = std::move(sweep_.back());
        sweep_.pop_back();
      }
      ::unlink(n.c_str());
    }
  };
  std::vector<std::thread> sweepers;
  try {
    for (int t = 0; t < threads_; ++t) sweepers.emplace_back(sweep);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the run's thread helps.
  }
  sweep();
  for (std::thread& t : sweepers) t.join();
}

void ModuleThreads::StopWorkers() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  room_cv_.notify_all();
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
  workers_.clear();
}

// Every writer makes its files in a directory of its own, TARGETDIR/.tarvx-work/<k>, and
// the run's thread moves them into place: a directory takes one change at a time, and the
// writers' files would otherwise make the writers wait for each other and the run's thread
// wait for them all on the target directory. Where no such directory can be made, a
// writer's files go next to their targets.
void ModuleThreads::MakeWorkDirs(int writers) {
  work_dirs_.assign(static_cast<size_t>(writers) + 1, std::string());
  const std::string root = JoinPath(run_.Path(run_.cfg.target_dir), ".tarvx-work");
  if (!OwnDirectory(root)) return;
  work_root_ = root;
  for (int k = 0; k <= writers; ++k) {
    const std::string dir = JoinPath(root, std::to_string(k));
    if (OwnDirectory(dir)) work_dirs_[static_cast<size_t>(k)] = dir;
  }
}

void ModuleThreads::RemoveWorkDirs() {
  if (work_root_.empty()) return;
  // Every writer's directory, those of writers an earlier run had and this one has not too.
  std::vector<std::string> dirs;
  if (DIR* d = ::opendir(work_root_.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n(e->d_name);
      if (!n.empty() && n.find_first_not_of("0123456789") == std::string_view::npos) dirs.push_back(JoinPath(work_root_, n));
    }
    ::closedir(d);
  }
  for (const std::string& dir : dirs) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) RemoveWorkDir(dir);  // never through a link
  }
  ::rmdir(work_root_.c_str());
  work_root_.clear();
}

// The files of modules written ahead and never taken in.
void ModuleThreads::RemoveUnclaimed(int from) {
  for (int k = from; k < modules_; ++k) {
    Slot& s = *slots_[static_cast<size_t>(k)];
    if (!s.ready) continue;
    if (!s.done.tmp.empty()) std::remove(s.done.tmp.c_str());
  }
}

// Moves are made in batches: waking the mover costs the run's thread a system call.
constexpr size_t kMoveBatch = 16;

void ModuleThreads::Mover() {
  std::vector<Move> batch;
  std::vector<std::string> replaced;
  bool failed = false;
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    mover_waiting_ = true;
    move_cv_.wait(lock, [&] { return moves_closed_ || moves_.size() >= kMoveBatch; });
    mover_waiting_ = false;
    if (moves_.empty() && moves_closed_) return;
    batch.swap(moves_);
    lock.unlock();
    int moved = -1, failed_at = -1;
    try {
      for (Move& mv : batch) {
        // After a module that could not be moved, the run stops there: the later ones go.
        if (failed) {
          std::remove(mv.tmp.c_str());
          continue;
        }
        if (ExchangeIntoPlace(mv.tmp, mv.path)) {
          replaced.push_back(std::move(mv.tmp));
        } else if (std::rename(mv.tmp.c_str(), mv.path.c_str()) != 0) {
          std::remove(mv.tmp.c_str());
          failed = true;
          failed_at = mv.module;
          continue;
        }
        moved = mv.module + 1;
      }
    } catch (...) {
      lock.lock();
      if (!mover_error_) mover_error_ = std::current_exception();
      moves_.clear();
      return;
    }
    batch.clear();
    lock.lock();
    if (moved >= 0) moved_ = moved;
    if (failed_at >= 0) move_failed_ = failed_at;
    for (std::string& r : replaced) sweep_.push_back(std::move(r));
    replaced.clear();
  }
}

void ModuleThreads::FinishMoves() {
  if (!mover_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    moves_closed_ = true;
  }
  move_cv_.notify_one();
  mover_.join();
}

void ModuleThreads::GiveOut(int upto, bool last) {
  Model& model = run_.model;
  size_t n = 0;
  for (; n < held_.size() && held_[n].module <= upto; ++n) {
    Held& h = held_[n];
    // The module at `upto` is given out only as the last: the one that could not be moved
    // into place, or whose writing ended in an error.
    const bool in_place = h.module < upto;
    if (!in_place && !last) break;
    run_.out.PutStd(h.console);
    run_.out.PutLog(h.report);
    if (h.reached_statics) model.AddCounts(h.statics);
    model.AddCounts(h.counts);
    if (h.error) continue;
    for (auto& c : h.cased_publics) main_.cased_publics.push_back(std::move(c));
    if (in_place) main_.NoteCheckRange(h.calls_check_range, h.crlf);
  }
  if (n == 0) return;
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(n));
  run_.out.Flush();
}

void ModuleThreads::TakeMarks(int i, const std::vector<VarNode*>& marks) {
  for (VarNode* p : marks) {
    if (p->used_outside) continue;
    // A mark only matters to the module that owns the public; one that is written later
    // gets it when it is taken in (its worker wrote it without).
    if (p->module > i && p->module < modules_)
      pending_marks_[static_cast<size_t>(p->module)].push_back(p);
    else
      p->used_outside = 1;
  }
}

void ModuleThreads::TakeIn(int i, Done& done) {
  Model& model = run_.model;
  if (mover_.joinable()) {
    TakeMarks(i, done.marks);
    Held h;
    h.module = i;
    h.console = std::move(done.console);
    h.report = std::move(done.report);
    h.reached_statics = done.reached_statics;
    if (done.reached_statics) h.statics = main_.StaticsCounts(i);
    h.counts = done.counts;
    h.error = done.error != nullptr;
    h.cased_publics = std::move(done.cased_publics);
    h.calls_check_range = done.calls_check_range;
    h.crlf = done.crlf;
    held_.push_back(std::move(h));
    // WriteAll gives the held modules out when it catches the error.
    if (done.error) std::rethrow_exception(done.error);
    int moved = 0, failed = -1;
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      moves_.push_back({i, std::move(done.tmp), main_.TargetPath(i)});
      wake = mover_waiting_ && moves_.size() >= kMoveBatch;
      moved = moved_;
      failed = move_failed_;
    }
    if (wake) move_cv_.notify_one();
    if (failed >= 0) cfail(FailClass::OutputFile, main_.TargetShown(failed));
    GiveOut(moved, false);
    return;
  }
  run_.out.PutStd(done.console);
  run_.out.PutLog(done.report);
  run_.out.Flush();
  if (done.reached_statics) model.AddCounts(main_.StaticsCounts(i));
  model.AddCounts(done.counts);
  TakeMarks(i, done.marks);
  if (done.error) std::rethrow_exception(done.error);
  for (auto& c : done.cased_publics) main_.cased_publics.push_back(std::move(c));
  const std::string path = main_.TargetPath(i);
  if (ExchangeIntoPlace(done.tmp, path)) {
    std::lock_guard<std::mutex> lock(mu_);
    sweep_.push_back(std::move(done.tmp));
  } else if (std::rename(done.tmp.c_str(), path.c_str()) != 0) {
    std::remove(done.tmp.c_str());
    cfail(FailClass::OutputFile, main_.TargetShown(i));
  }
  main_.NoteCheckRange(done.calls_check_range, done.crlf);
}

void ModuleThreads::WriteAll() {
  Model& model = run_.model;
  modules_ = static_cast<int>(model.Modules.size());
  slots_.clear();
  for (int i = 0; i < modules_; ++i) slots_.push_back(std::make_unique<Slot>());
  pending_marks_.assign(static_cast<size_t>(modules_), {});
  first_state_ = main_.SaveState();
  model.BuildIndexes();
  model.SetConcurrent(true);
  const int workers = std::min(threads_, (modules_ + run_length_ - 1) / run_length_);
  MakeWorkDirs(workers);
  redo_ = std::make_unique<Bench>(run_, main_, work_dirs_.back());
  try {
    for (int t = 0; t < workers; ++t) workers_.emplace_back([this, t] { Work(t); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for (a limit of the system); with none at all the run's
    // thread writes every module itself, as it writes a module again.
  }
  const bool alone = workers_.empty();
  if (!alone) {
    moves_.clear();
    moves_closed_ = false;
    moved_ = 0;
    move_failed_ = -1;
    mover_error_ = nullptr;
    held_.clear();
    try {
      mover_ = std::thread([this] { Mover(); });
    } catch (const std::system_error&) {
      // No thread for it: the run's thread moves each module as it takes it in.
    }
  }

  PassTwoWriter::CarriedState state = first_state_;
  int i = 0;
  try {
    for (; i < modules_; ++i) {
      Done done;
      if (!alone) {
        std::unique_lock<std::mutex> lock(mu_);
        Slot& slot = *slots_[static_cast<size_t>(i)];
        done_cv_.wait(lock, [&] { return slot.ready || worker_error_; });
        if (!slot.ready) std::rethrow_exception(worker_error_);
        done = std::move(slot.done);
        slot.done = Done();
      }
      bool valid = !alone && done.end.Fits(done.start, state);
      std::vector<VarNode*>& marks = pending_marks_[static_cast<size_t>(i)];
      for (VarNode* p : marks) {
        if (p->used_outside) continue;
        // As if marked before this module began: the public and the static that pass 2
        // made of it for its module.
        p->used_outside = 1;
        if (VarNode* copy = main_.AddedStatic(i, p)) copy->used_outside = 1;
        valid = false;
      }
      marks.clear();
      if (!valid) {
        if (!done.tmp.empty()) std::remove(done.tmp.c_str());
        done = Done();
        redo_->writer.LoadState(state);
        done.start = state;
        Compose(i, *redo_, done);
        done.end = redo_->writer.SaveState();
      }
      state = done.end.From(state);
      TakeIn(i, done);
      {
        std::lock_guard<std::mutex> lock(mu_);
        taken_ = i + 1;
      }
      room_cv_.notify_all();
    }
    FinishMoves();
    if (mover_error_) std::rethrow_exception(mover_error_);
    if (move_failed_ >= 0) cfail(FailClass::OutputFile, main_.TargetShown(move_failed_));
    GiveOut(modules_, false);
  } catch (...) {
    // The modules before the one that failed are given out as if taken in one by one; a
    // module that could not be moved into place stops the run where it stands.
    FinishMoves();
    const int failed = move_failed_;
    GiveOut(moved_, true);
    held_.clear();
    StopWorkers();
    RemoveUnclaimed(i + 1);
    SweepAll();
    RemoveWorkDirs();
    model.SetConcurrent(false);
    main_.LoadState(state);
    main_.SettleRoutineCasing();
    if (failed >= 0) cfail(FailClass::OutputFile, main_.TargetShown(failed));
    throw;
  }
  StopWorkers();
  SweepAll();
  RemoveWorkDirs();
  model.SetConcurrent(false);
  main_.LoadState(state);
  main_.SettleRoutineCasing();
}

}  // namespace tarvx
