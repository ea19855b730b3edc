// Pass 2: writes one converted module per source module into TARGETDIR.
//
// The writer holds the state that the line rewriter and the statement rewritings share
// while a module is written: the module and function being written, whether the current
// function's LOCAL declarations are still due, the per-statement counters, and the cover
// locals whose values are to be handed back after the statement that used them. All of it
// lives for the whole of pass 2.
//
// Modules may be written on several threads (pass2/module_threads.h): each thread then has
// a writer of its own, working in a word store, reading state and output channels of its
// own (WriterContext); the run's own writer works in the Run's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/model.h"
#include "lexer/text.h"
#include "pass2/formatter.h"

namespace tarvx {

class Run;
class LineRewriter;
class Rewrites;
class Output;
class WordStore;
enum class NameScope : int;  // resolution/resolver.h

// A value the writer carries from one module into the next: a counter, a position or a
// text that a rewriting leaves for later statements. While a module is written it notes
// whether the module used the value it started with (read it before setting one of its
// own); steps of a number up or down before any setting are kept apart as its change, so a
// module that only counts up and down from wherever the value stood does not depend on it.
template <class T>
class Carried {
 public:
  Carried() = default;
  Carried(const T& v) : v_(v) {}  // implicit: a carried value stands where a T does
  Carried& operator=(const T& v) {
    v_ = v;
    set_ = true;
    return *this;
  }
  Carried& operator=(T&& v) {
    v_ = std::move(v);
    set_ = true;
    return *this;
  }
  operator const T&() const { return get(); }
  const T& get() const {
    if (!set_) used_ = true;
    return v_;
  }
  Carried& operator++() { return Step(1); }
  Carried& operator--() { return Step(-1); }

  // The bookkeeping of one module.
  void BeginModule() {
    set_ = false;
    used_ = false;
    delta_ = 0;
  }
  const T& value() const { return v_; }  // without noting a use
  bool used() const { return used_; }
  bool set() const { return set_; }
  int delta() const { return delta_; }

  // The value with what a module did with it, as kept between modules.
  struct Saved {
    T value{};
    bool used = false, set = false;
    int delta = 0;
    // Whether the module that ended so (this), started from `assumed`, was written as it is
    // written from `actual`: when it used its start, the two starts agree.
    bool Fits(const Saved& assumed, const Saved& actual) const { return !used || assumed.value == actual.value; }
    // Where the module ends when it starts from `actual`.
    Saved From(const Saved& actual) const {
      Saved r = *this;
      if (!set) {
        r.value = actual.value;
        if constexpr (std::is_arithmetic_v<T>) r.value += delta;
      }
      return r;
    }
  };
  Saved Save() const { return {v_, used_, set_, delta_}; }
  void Load(const Saved& s) { v_ = s.value; }

 private:
  Carried& Step(int d) {
    v_ += d;
    if (!set_) delta_ += d;
    return *this;
  }
  T v_{};
  bool set_ = false;
  mutable bool used_ = false;
  int delta_ = 0;
};

// Which routines have had their names cased by a call (PassTwoWriter::CaseRoutine), each
// routine carried like a Carried value: a module that shows the name of one it did not case
// itself depends on whether an earlier module did. Routines are counted by their place in
// the list the writers share (RoutineCasing); an empty set stands for "none cased".
class CasedRoutines {
 public:
  bool Get(size_t k) const {
    if (!Saved::At(set_, k)) {
      if (k >= used_.size()) used_.resize(k + 1, 0);
      used_[k] = 1;
    }
    return Saved::At(on_, k) != 0;
  }
  void Set(size_t k, size_t n) {
    Grow(n);
    on_[k] = set_[k] = 1;
  }
  void BeginModule() {
    std::fill(set_.begin(), set_.end(), 0);
    std::fill(used_.begin(), used_.end(), 0);
  }
  struct Saved {
    std::vector<char> on, used, set;
    bool Fits(const Saved& assumed, const Saved& actual) const {
      for (size_t k = 0; k < used.size(); ++k)
        if (used[k] && At(assumed.on, k) != At(actual.on, k)) return false;
      return true;
    }
    Saved From(const Saved& actual) const {
      Saved r = *this;
      r.on.resize(std::max(on.size(), actual.on.size()), 0);
      for (size_t k = 0; k < r.on.size(); ++k)
        if (!At(set, k)) r.on[k] = At(actual.on, k);
      return r;
    }
    static char At(const std::vector<char>& v, size_t k) { return k < v.size() ? v[k] : 0; }
  };
  Saved Save() const { return {on_, used_, set_}; }
  void Load(const Saved& s) {
    on_ = s.on;
    used_.assign(on_.size(), 0);
    set_.assign(on_.size(), 0);
  }
  const std::vector<char>& on() const { return on_; }

 private:
  void Grow(size_t n) {
    on_.resize(std::max(on_.size(), n), 0);
    used_.resize(std::max(used_.size(), n), 0);
    set_.resize(std::max(set_.size(), n), 0);
  }
  std::vector<char> on_, set_;
  mutable std::vector<char> used_;
};

// What the statement rewritings (Rewrites) carry from one module into the next: the depth
// of the nested lists being rewritten, and whether a list nested too deep was reported (once
// in a run).
struct RewritesCarry {
  int nesting = 0;
  bool nesting_reported = false;
  bool operator==(const RewritesCarry&) const = default;
};

// The state a writer carries from one module into the next, every piece of it once:
//   PLAIN(type, name, place): a value that the next module starts from as it stands (the
//     line buffer and its indentation, the per-statement counters);
//   CARRIED(type, name, place): a value of a type that notes what a module did with it
//     (Carried, CasedRoutines), so that a module that never used its start fits any start.
// `place` is where a writer holds the value. PassTwoWriter::CarriedState, SaveState,
// LoadState and the bookkeeping of each module all follow this list: a value that the
// writing of one module leaves to the next belongs here, or modules written on several
// threads come out otherwise than modules written in order.
#define TARVX_PASS2_CARRIED_STATE(PLAIN, CARRIED)              \
  PLAIN(std::string, LineBuff, fmt.LineBuff)                   \
  PLAIN(int, CurrLineLen, fmt.CurrLineLen)                     \
  PLAIN(int, nTab, fmt.nTab)                                   \
  PLAIN(int, DoneLocals, DoneLocals)                           \
  PLAIN(int, State, State)                                     \
  PLAIN(int, ParenDepth, ParenDepth)                           \
  PLAIN(int, NumEquals, NumEquals)                             \
  PLAIN(int, bracket, bracket)                                 \
  PLAIN(int, EponFlag, EponFlag)                               \
  PLAIN(RewritesCarry, rewrites, rewrites_->carry)             \
  CARRIED(Carried<int>, ArgsOut, ArgsOut)                      \
  CARRIED(Carried<int>, ArgLevel, ArgLevel)                    \
  CARRIED(Carried<int>, IndexSkip, IndexSkip)                  \
  CARRIED(Carried<std::string>, Aindex, Aindex)                \
  CARRIED(Carried<int>, ValStart, ValStart)                    \
  CARRIED(Carried<int>, ToPos, ToPos)                          \
  CARRIED(Carried<int>, IndPos, IndPos)                        \
  CARRIED(Carried<int32_t>, EndLine, EndLine)                  \
  CARRIED(CasedRoutines, cased_routines, cased_routines_)

// What the writing of a module changes besides the model.
struct WriterContext {
  WordStore& words;
  int32_t& lineNo;           // physical lines read from the module
  std::string& currModule;   // the module being written, as shown
  std::string& SourceLine;   // the current physical line
  Output& out;
};

class PassTwoWriter {
 public:
  // A writer in the Run's own word store, reading state and channels.
  explicit PassTwoWriter(Run& run);
  // A writer in those of `cx` (a module written on another thread).
  PassTwoWriter(Run& run, WriterContext cx);
  ~PassTwoWriter();

  // Writers for pass 2: 0 lets PassTwoThreads() decide; 1 writes the modules in order on
  // the run's thread.
  int threads = 0;
  // Off only in tests: leaves every mark of a public used outside its module to the
  // writing itself (the scan before the first module is skipped).
  bool settle_publics = true;
  // Only tests set it: the modules a worker writes one after the other with one writer
  // (ModuleThreads), 0 for its own choice. Short runs make many modules start from a state
  // that is not theirs, and so test the carried state.
  int run_modules = 0;

  // Writes all output modules.
  void PassTwo();

  // The output file name: `name` up to its first ".", then TARGETEXT (a "." put between
  // unless TARGETEXT begins with one).
  std::string MakeModName(std::string_view name) const;
  // The header comment block of module `modno`.
  void ModHeader(int modno);
  // True when the statement in the word store continues on the next line; the ";" word and
  // every word after it are then emptied.
  // `scan_from`, when given, carries the scan position across the lines of one statement.
  bool LineContinued(int* scan_from = nullptr);

  // Generated code around the user's statements.
  void FuncHeader(FuncNode* fp);      // "// Calls:" and "// Called By:" comment
  void DoLocals(FuncNode* fp);        // LOCAL declarations at the head of a function
  void DeclareMemvars(FuncNode* fp);  // its MEMVAR declaration (in DoLocals)
  void ListEpons(const VarList& list);  // hand-back lines NAME(NAME)
  void CreateFunc(VarNode* var);      // the set/get function of a public

  // Writes the module that defines CheckRange (see pass2.cpp) when a converted GET calls it
  // and no module of the application defines it.
  void WriteCheckRange();
  // The name of that module: CHKRANGE with TARGETEXT, or a name ending in a number where a
  // converted module has that name (letter case ignored).
  std::string CheckRangeModName() const;
  // A module noted by NoteCheckRange: whether one called CheckRange, and the line ends of
  // the first that did.
  void NoteCheckRange(bool calls, bool crlf) {
    if (calls && !check_range_due_) {
      check_range_due_ = true;
      check_range_crlf_ = crlf;
    }
  }

  // The file-name part of currModule (report lines).
  std::string OutName() const;

  // The scope of a name for the rewriting, GetScope of the module being written; on a
  // writer with a mark sink the public that GetScope would mark is noted there instead.
  NameScope OutsideScope(std::string_view name);
  void SetMarkSink(std::vector<VarNode*>* sink) { marks_ = sink; }

  // The state a writer carries from one module into the next (TARVX_PASS2_CARRIED_STATE),
  // with what the module did with each carried value.
  struct CarriedState {
#define TARVX_PLAIN(type, name, place) type name{};
#define TARVX_CARRIED(type, name, place) type::Saved name{};
    TARVX_PASS2_CARRIED_STATE(TARVX_PLAIN, TARVX_CARRIED)
#undef TARVX_PLAIN
#undef TARVX_CARRIED

    // Whether a module that started from `assumed` and ended in this state was written as
    // it is written from `actual`: the same plain values, and the same value of every
    // carried one the module used.
    bool Fits(const CarriedState& assumed, const CarriedState& actual) const;
    // The state the module ends in when it starts from `actual` (for a state that Fits).
    CarriedState From(const CarriedState& actual) const;
  };
  CarriedState SaveState() const;
  void LoadState(const CarriedState& s);

  // Module i written into fmt, everything but saving it; `add_statics` first adds the
  // statics of the module's publics (when they were not all added ahead).
  void ComposeModule(int i, bool add_statics);
  // The output file of module i as shown to the user, and as found on disk.
  std::string TargetShown(int i) const;
  std::string TargetPath(int i) const;
  // Writes `text` into a new file `path`; false when it cannot be written whole.
  static bool WriteFileText(const std::string& path, const std::string& text);
  // The static that pass 2 added to module i for public p, or nullptr.
  VarNode* AddedStatic(int i, const VarNode* p) const;
  // The counts of the statics added ahead for module i (to be added to the totals when the
  // module's writing comes to where it would have added them), and whether the last
  // ComposeModule came that far.
  const Model::Counts& StaticsCounts(int i) const { return statics_counts_[static_cast<size_t>(i)]; }
  bool ReachedStatics() const { return reached_statics_; }
  const WriterContext& context() const { return cx_; }
  // A writer on another thread reads the publics by module and the routine casing that
  // `main` made.
  void ShareFrom(const PassTwoWriter& main) {
    publics_ = &main.publics_of_;
    casing_ = main.casing_;
  }

  // The name of a routine as the writing shows it in report lines and messages ("" for
  // none). A DO of a routine whose call is amended cases the routine's name by KEYCASE and
  // WORDCASE (CaseRoutine), and every line written after it shows the cased name. Writers
  // of modules written on several threads change no name in the model: routines whose name
  // a call can change are listed ahead (MakeRoutineCasing), the writer carries which of them
  // are cased (cased_routines_) and shows their names accordingly, and the cased names are
  // put into the model when every module is written (SettleRoutineCasing).
  const std::string& RoutineName(const FuncNode* fp) const { return fp && !casing_ ? fp->name : CasedName(fp); }
  void CaseRoutine(FuncNode* fp);
  void MakeRoutineCasing();
  void SettleRoutineCasing();
  // The publics whose names CreateFunc cased on a writer that changes no name in the model
  // (one of several threads): the public and its cased name, put into the model when every
  // module is written. No module but the public's own shows its name (every other use of a
  // set/get variable writes the name as its source has it, cased), so the order does not
  // show.
  std::vector<std::pair<VarNode*, Name>> cased_publics;

  Formatter fmt;

  // State of pass 2.
  int GlobalModNo = 0;                // index of the module being written
  FuncNode* CurrPass2Func = nullptr;  // the function being written
  int DoneLocals = 1;                 // 0 while the function's LOCAL declarations are due
  Carried<int> ArgsOut = 0;           // parameters or arguments written last

  // State of the statement being rewritten (set at the start of each statement).
  int State = 0;       // 2 in condition context
  int ParenDepth = 0;  // "(" and "[" written and not yet closed
  int NumEquals = 0;   // "=" met at statement level
  int OwnEq = -1;      // position of the statement's own assignment (OwnAssignment), or -1
  int bracket = 0;     // set/get calls the end of the statement has to close
  // Carried over between statements until a rewriting sets them.
  Carried<int> ArgLevel = 0;
  Carried<int> IndexSkip = 0;
  Carried<std::string> Aindex;
  Carried<int> ValStart = 0;
  Carried<int> ToPos = 0;
  Carried<int> IndPos = -1;
  // The number of the line the module before ended on (before the first module, the line
  // count pass 1 left): what a header written before the module's first line is read
  // reports as its line.
  Carried<int32_t> EndLine = 0;
  // Hand-back lines due at the start of the next statement.
  int EponFlag = 0;
  VarList EponList;
  // The module being written calls CheckRange (a GET with a RANGE clause was rewritten).
  bool CallsCheckRange = false;

  LineRewriter& rewriter() { return *rewriter_; }
  Rewrites& rewrites() { return *rewrites_; }

 private:
  void WriteModule(int i);
  // Adds to module i's statics a copy of each of its publics (not an external).
  void AddStatics(int i);
  void ModFuncHeader(ModuleType& mod);
  void WriteStatics(ModuleType& mod);
  // What the scan of SettleUsedOutside needs of the publics still open, made once.
  struct SettleScan {
    std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual> open;
    bool plain_names = true;  // every open name is made of ASCII letters, digits and "_"
    uint64_t len_mask = 0;    // bit n: an open name has n characters (63: 63 or more)
    // By character: 0 outside a name, 1 within one, 2 within one and an open name begins
    // with it (in either case).
    unsigned char name_class[256] = {};
  };
  // `threads` above 1: the modules are scanned on that many threads.
  void SettleUsedOutside(int threads);
  bool ScanForMarks(int i, const SettleScan& scan, WordStore& words, std::vector<VarNode*>& marks) const;
  void RefuseOverwrite();
  void SaveModule(const std::string& shown, const std::string& path);
  std::string CaseCopy(std::string_view w) const;
  void CommentList(const VarList& list);

  Run& run_;
  WriterContext cx_;
  std::vector<VarNode*>* marks_ = nullptr;
  // The entries of PublicList by owning module, in list order (made when pass 2 starts);
  // writers on other threads read those of the run's writer.
  std::vector<std::vector<VarNode*>> publics_of_;
  const std::vector<std::vector<VarNode*>>* publics_ = &publics_of_;
  // The routines whose names a call can change, their cased names, and the place of each in
  // the list (made by MakeRoutineCasing on the run's writer; null: names change in place).
  struct RoutineCasing {
    std::vector<FuncNode*> routines;
    std::vector<std::string> cased;
    std::unordered_map<const FuncNode*, size_t> place;
  };
  std::shared_ptr<const RoutineCasing> casing_;
  CasedRoutines cased_routines_;
  const std::string& CasedName(const FuncNode* fp) const;  // RoutineName with a casing made
  // The statics AddStatics made, by module: the public and its copy.
  std::vector<std::vector<std::pair<const VarNode*, VarNode*>>> added_statics_;
  std::vector<Model::Counts> statics_counts_;
  bool reached_statics_ = false;
  bool before_lines_ = false;  // a module is begun and its first line not yet read
  bool check_range_due_ = false, check_range_crlf_ = false;
  std::unique_ptr<Rewrites> rewrites_;
  std::unique_ptr<LineRewriter> rewriter_;
};

// The position of the routine's name when the statement in the store is a routine header
// («FUNCTION name», «STATIC PROCEDURE name»), else 0; the writer and the scan of
// SettleUsedOutside find routines alike.
int RoutineHeaderName(const WordStore& words);

}  // namespace tarvx
