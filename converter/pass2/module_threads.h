// Pass 2 on several threads. Workers write modules ahead, each with a writer of its own,
// and the run's thread takes them in, in module order, so that the console, the report,
// the totals and every file come out exactly as when the modules are written one after
// the other.
//
// What the writing of one module depends on besides its source:
//   - the model, which nothing changes while the workers run: every long list is indexed
//     ahead, the counts of a module are kept aside and added when it is taken in, the
//     statics that pass 2 adds for the publics of each module are added before the workers
//     start, a public that a module would newly mark as used outside is only noted, and
//     the names that KEYCASE and WORDCASE case as modules are written are put into the
//     model when all are written;
//   - the state a writer carries from one module into the next (indentation, the texts and
//     positions that a rewriting leaves for later statements, the routines whose names a
//     call has cased), listed once in TARVX_PASS2_CARRIED_STATE (pass2/pass2.h).
// A worker writes a run of consecutive modules with one writer, the first of the run from
// the state a writer has when pass 2 starts. A module is taken in only when the state it
// started from equals the state that the module before it ended with, and when no earlier
// module noted a mark for a public it owns; any other module is written again on the run's
// thread from the true state (the marks made first). A value that a writer carries but that
// the module never used before setting it (Carried) need not agree: the module's end state
// is then worked out from the true start. The outputs never depend on how the work was
// split.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/model.h"
#include "pass2/pass2.h"

namespace tarvx {

class Run;

class ModuleThreads {
 public:
  // `main` is the run's own writer: its state is where the first module starts, and it
  // takes the state of the last module at the end.
  ModuleThreads(Run& run, PassTwoWriter& main, int threads);
  ~ModuleThreads();
  ModuleThreads(const ModuleThreads&) = delete;
  ModuleThreads& operator=(const ModuleThreads&) = delete;

  // Writes every module (the statics of the publics already added to their modules).
  void WriteAll();

 private:
  struct Done;
  struct Slot;
  class Bench;  // a writer of its own with the state it writes into

  void Work(int k);
  void WorkRuns(int k);
  // Writes module i with `bench` into `done` (a fatal error is kept in it).
  void Compose(int i, Bench& bench, Done& done);
  void TakeIn(int i, Done& done);
  // The marks module i's writing made: set now, or kept for the later module that owns them.
  void TakeMarks(int i, const std::vector<VarNode*>& marks);
  // The moves of the modules taken in into their places, on a thread of their own: a
  // rename costs the run's thread more than taking a module in. What a module brings to the
  // console, the report and the totals (Held) is given out only once every module before it
  // is in place, so that a module that cannot be moved into place stops the run there, as
  // when the run's thread moves each module itself.
  struct Move {
    int module;
    std::string tmp, path;
  };
  struct Held;
  void Mover();
  void FinishMoves();                 // every queued move done and the mover gone
  // The held modules before `upto`, all in place, in order; with `last`, the one at `upto` too.
  void GiveOut(int upto, bool last);
  void StopWorkers();
  // Remove the files that modules replaced (ExchangeIntoPlace): a few while workers run, all
  // at the end.
  void SweepSome();
  void SweepAll();
  void RemoveUnclaimed(int from);
  // The work directories of the writers (see MakeWorkDirs) and their removal.
  void MakeWorkDirs(int writers);
  void RemoveWorkDirs();

  Run& run_;
  PassTwoWriter& main_;
  int threads_;
  int run_length_;  // modules a worker writes one after the other with one writer
  int modules_ = 0;
  PassTwoWriter::CarriedState first_state_;

  std::mutex mu_;
  std::condition_variable done_cv_;   // a module is ready
  std::condition_variable room_cv_;   // the run's thread took a module in
  std::vector<std::unique_ptr<Slot>> slots_;
  int taken_ = 0;                     // modules taken in so far
  bool stop_ = false;
  std::exception_ptr worker_error_;  // a worker ended by an error outside any module
  std::atomic<int> next_run_{0};
  std::vector<std::thread> workers_;
  std::unique_ptr<Bench> redo_;       // writes a module again on the run's thread
  // Publics whose mark an earlier module noted, by owning module, for when it is taken in.
  std::vector<std::vector<VarNode*>> pending_marks_;
  std::vector<std::string> sweep_;  // replaced files, to be removed
  std::thread mover_;
  std::condition_variable move_cv_;   // moves to make (or no more to come)
  std::vector<Move> moves_;           // queued, in module order
  bool moves_closed_ = false;
  bool mover_waiting_ = false;
  int moved_ = 0;                     // modules before this one are all in place
  int move_failed_ = -1;              // the module that could not be moved into place
  std::exception_ptr mover_error_;
  std::vector<Held> held_;            // taken in, given out when the modules before are in place
  std::string work_root_;             // TARGETDIR/.tarvx-work, "" when not made
  std::vector<std::string> work_dirs_;  // by writer (the run's thread last); "" for none
};

// How many threads pass 2 may use: TARVX_THREADS when it is a number from 1 up, otherwise
// the processors available, at most 16.
int PassTwoThreads();

}  // namespace tarvx
