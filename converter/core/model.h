// The symbol model: every module, function, variable, call and database schema of the
// application being converted. Pass 1 fills it, resolution rearranges it, pass 2 reads it.
//
// Records are owned by the Model (stable addresses in chunks) and lists hold pointers to
// them, so a record may sit in several lists at once (Externs joined into PublicList).
// The byte accounting of TotMem and TotVars is bookkeeping done by the primitives, in the
// sizes the report has always shown (a call node 20, a function node 104, a variable node
// 32 ...), independent of what the host really allocates.
//
// Lists that the classic layout ended with an empty end node (function lists, call lists,
// the fix list) are plain vectors here; creating the empty list and every append still
// count one end node in TotMem, as the totals expect: NewFNode, NewCNode and NewFixNode
// are that accounting.
#pragma once

#include <array>
#include <cstdint>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexer/text.h"

namespace tarvx {

// A variable's name in one pointer, with the Dimension text of an array beside it. The
// pointer leads to a block: the name's length and the dimension's length (4 bytes each),
// the name, a NUL, the dimension, a NUL. Names interned by the Model (Model::Intern) point
// into its arena and are shared by every record of that name and dimension; a Name made
// from a plain text owns a block of its own (a record made outside a Model), freed with it.
// It reads as a string_view of the name; equality and lookups look at the name only.
class Name {
 public:
  Name() = default;
  explicit Name(std::string_view s, std::string_view dim = {}) { Own(s, dim); }
  Name(const Name& o) {
    if (o.owned())
      Own(o.view(), o.dim());
    else
      p_ = o.p_;
  }
  Name(Name&& o) noexcept : p_(o.p_) { o.p_ = 0; }
  Name& operator=(const Name& o) {
    if (this != &o) {
      Name t(o);
      Swap(t);
    }
    return *this;
  }
  Name& operator=(Name&& o) noexcept {
    Name t(std::move(o));
    Swap(t);
    return *this;
  }
  Name& operator=(std::string_view s) {
    Name t(s);
    Swap(t);
    return *this;
  }
  ~Name() {
    if (owned()) delete[] block();
  }

  size_t size() const { return p_ ? Len(0) : 0; }
  bool empty() const { return size() == 0; }
  const char* data() const { return p_ ? block() + kHead : ""; }
  const char* c_str() const { return data(); }
  std::string_view view() const { return std::string_view(data(), size()); }
  // The Dimension text kept with the name ("" for a scalar).
  std::string_view dim() const { return p_ ? std::string_view(block() + kHead + Len(0) + 1, Len(1)) : std::string_view(); }
  const char* dim_c_str() const { return p_ ? block() + kHead + Len(0) + 1 : ""; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  char operator[](size_t i) const { return data()[i]; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  void clear() { *this = Name(); }
  // True when the text lives in a Model's arena (it then stays as long as the Model).
  bool interned() const { return p_ != 0 && !owned(); }

  friend bool operator==(const Name& a, const Name& b) { return a.view() == b.view(); }
  friend bool operator==(const Name& a, std::string_view b) { return a.view() == b; }
  friend std::string operator+(std::string_view a, const Name& b) {
    std::string r(a);
    r += b.view();
    return r;
  }
  friend std::string operator+(const Name& a, std::string_view b) {
    std::string r(a.view());
    r += b;
    return r;
  }
  friend std::ostream& operator<<(std::ostream& os, const Name& n) { return os << n.view(); }

 private:
  friend class NameArena;
  static constexpr size_t kHead = 2 * sizeof(uint32_t);
  uint32_t Len(int which) const {
    uint32_t n;
    std::memcpy(&n, block() + which * sizeof(uint32_t), sizeof n);
    return n;
  }
  // Writes the block of `s` and `dim` at `at` (room for BlockSize(s.size(), dim.size()) bytes).
  static void Fill(char* at, std::string_view s, std::string_view dim) {
    const uint32_t n = static_cast<uint32_t>(s.size());
    const uint32_t d = static_cast<uint32_t>(dim.size());
    std::memcpy(at, &n, sizeof n);
    std::memcpy(at + sizeof n, &d, sizeof d);
    if (n) std::memcpy(at + kHead, s.data(), n);
    at[kHead + n] = '\0';
    if (d) std::memcpy(at + kHead + n + 1, dim.data(), d);
    at[kHead + n + 1 + d] = '\0';
  }
  static size_t BlockSize(size_t n, size_t d) { return kHead + n + 1 + d + 1; }
  static Name Shared(const char* block) {
    Name r;
    r.p_ = reinterpret_cast<uintptr_t>(block);
    return r;
  }
  void Own(std::string_view s, std::string_view dim) {
    if (s.empty() && dim.empty()) return;
    char* b = new char[BlockSize(s.size(), dim.size())];
    Fill(b, s, dim);
    p_ = reinterpret_cast<uintptr_t>(b) | 1u;
  }
  bool owned() const { return (p_ & 1u) != 0; }
  const char* block() const { return reinterpret_cast<const char*>(p_ & ~uintptr_t{1}); }
  char* block() { return reinterpret_cast<char*>(p_ & ~uintptr_t{1}); }
  void Swap(Name& o) noexcept { std::swap(p_, o.p_); }
  uintptr_t p_ = 0;  // the block's address; bit 0 set when this Name owns it
};

// The storage of interned names: each distinct text and dimension (case kept) once, in
// large chunks that live as long as the arena. Blocks start on 4-byte boundaries (bit 0 of
// a shared Name's pointer stays clear).
class NameArena {
 public:
  NameArena() = default;
  NameArena(const NameArena&) = delete;
  NameArena& operator=(const NameArena&) = delete;
  Name Intern(std::string_view s, std::string_view dim = {});

 private:
  static uint32_t Hash(std::string_view s, std::string_view dim) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    h = (h ^ 0xffu) * 16777619u;
    for (char c : dim) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h ^ (h >> 16);
  }
  const char* Store(std::string_view s, std::string_view dim);
  void Grow();
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t used_ = 0;
  size_t cap_ = 0;
  std::vector<const char*> slots_;  // open addressing; nullptr is a free slot
  size_t count_ = 0;
  // Blocks interned lately, by hash: the same few names come back again and again (every
  // function reads its counters), and this small table stays in the cache where the big
  // one does not.
  static constexpr size_t kRecent = 1024;
  std::array<const char*, kRecent> recent_{};
};

// A variable record: 16 bytes, for an application holds hundreds of thousands of them.
// The Dimension text of an array travels in the name's block.
struct VarNode {
  Name name;
  int32_t lineNo = 0;
  int16_t module = 0;  // a module number, or one of the externals codes (-99, 255)
  uint8_t DeclareFlag : 1 = 0;
  uint8_t Class : 2 = 0;
  uint8_t type : 1 = 0;  // bit 0: array with a Dimension text
  uint8_t VarType : 3 = 0;
  // A byte of its own (not a bit beside the others): pass 2 marks publics while writers on
  // other threads read the other fields of the same records.
  uint8_t used_outside = 0;

  std::string_view Dimension() const { return name.dim(); }
  // For a record made outside a Model: gives it a block of its own holding the dimension.
  void SetDimension(std::string_view dim) { name = Name(name.view(), dim); }
};
static_assert(sizeof(VarNode) == 16, "variable records stay 16 bytes");

// Case-insensitive hash of a name (ASCII letters folded), computed without a copy.
inline uint32_t HashNoCase(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 16777619u;
  return h ^ (h >> 16);
}

// An index from names (case-insensitive) to the first position holding that name, for a
// list that keeps the names itself: `at(pos)` gives the name at a position. Open
// addressing; a slot holds a position and the hash of its name, so a probe reads a name
// only when the hashes agree, and growing needs no name at all. The index holds no copies
// of the names.
class NameIndex {
 public:
  static constexpr uint32_t npos = UINT32_MAX;
  bool built() const { return !slots_.empty(); }
  void Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
  }
  template <class At>
  void Build(size_t n, At at) {
    Clear();
    size_t cap = 16;
    while (cap < n * 2) cap *= 2;
    slots_.assign(cap, kEmpty);
    for (size_t i = 0; i < n; ++i) Insert(static_cast<uint32_t>(i), at);
  }
  template <class At>
  uint32_t Find(std::string_view name, At at) const {
    return Find(name, HashNoCase(name), at);
  }
  // The same, for a name whose HashNoCase is `h`.
  template <class At>
  uint32_t Find(std::string_view name, uint32_t h, At at) const {
    const size_t mask = slots_.size() - 1;
    for (size_t s = h & mask;; s = (s + 1) & mask) {
      const uint64_t slot = slots_[s];
      if (slot == kEmpty) return npos;
      const uint32_t p = static_cast<uint32_t>(slot);
      if (static_cast<uint32_t>(slot >> 32) == h && EqualsNoCase(at(p), name)) return p;
    }
  }
  // Adds position `pos`; a name already present keeps its first position (false then).
  template <class At>
  bool Insert(uint32_t pos, At at) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const std::string_view name = at(pos);
    const size_t mask = slots_.size() - 1;
    const uint32_t h = HashNoCase(name);
    for (size_t s = h & mask;; s = (s + 1) & mask) {
      const uint64_t slot = slots_[s];
      if (slot == kEmpty) {
        slots_[s] = uint64_t{h} << 32 | pos;
        ++used_;
        return true;
      }
      if (static_cast<uint32_t>(slot >> 32) == h && EqualsNoCase(at(static_cast<uint32_t>(slot)), name)) return false;
    }
  }

 private:
  static constexpr uint64_t kEmpty = UINT64_MAX;  // no position is npos
  void Grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, kEmpty);
    used_ = 0;
    const size_t mask = slots_.size() - 1;
    for (uint64_t slot : old) {
      if (slot == kEmpty) continue;
      size_t s = static_cast<uint32_t>(slot >> 32) & mask;
      while (slots_[s] != kEmpty) s = (s + 1) & mask;
      slots_[s] = slot;
      ++used_;
    }
  }
  std::vector<uint64_t> slots_;
  size_t used_ = 0;
};

// A variable list: order of insertion, first match by name (case-insensitive) wins.
// Long lists answer lookups from a hash index that gives the same first match as a walk.
// A function carries thirteen of these and most hold nothing or one record, so the list
// is small: one record is kept in place, more on the heap (room for a power of two), and
// the index is made only for a long list that is searched. A mask of the lengths and
// first letters of the names held answers most lookups of absent names without touching
// a record. Names must not change while their record is in a list.
class VarList {
 public:
  using iterator = VarNode* const*;
  VarList() = default;
  VarList(const VarList& o);
  VarList(VarList&& o) noexcept { Take(o); }
  VarList& operator=(const VarList& o);
  VarList& operator=(VarList&& o) noexcept {
    if (this != &o) {
      Free();
      Take(o);
    }
    return *this;
  }
  ~VarList() { Free(); }

  iterator begin() const { return data(); }
  iterator end() const { return data() + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  VarNode* front() const { return data()[0]; }
  VarNode* operator[](size_t i) const { return data()[i]; }

  // First record of that name, or nullptr.
  VarNode* Find(std::string_view name) const {
    if ((mask_ & MaskBit(name)) == 0) return nullptr;
    if (size_ >= kIndexFrom) return FindIndexed(name, HashNoCase(name));
    return FindWalking(name);
  }
  // A name looked up in many lists (a walk over the call tree tries it in every function it
  // enters): its hash and mask bit are made once.
  struct Key {
    explicit Key(std::string_view n) : name(n), hash(HashNoCase(n)), bit(MaskBit(n)) {}
    std::string_view name;
    uint32_t hash;
    uint32_t bit;
  };
  VarNode* Find(const Key& k) const {
    if ((mask_ & k.bit) == 0) return nullptr;
    if (size_ >= kIndexFrom) return FindIndexed(k.name, k.hash);
    return FindWalking(k.name);
  }
  // Appends without any check (the primitives check for duplicates first).
  void Append(VarNode* v);
  // Unlinks the first record of that name; false when there is none.
  bool Remove(std::string_view name);
  // Keeps, in their order, the records for which keep(record) is true (called once for each,
  // in order).
  template <class Keep>
  void Filter(Keep keep) {
    VarNode** items = data();
    uint32_t n = 0;
    uint32_t mask = 0;
    for (uint32_t i = 0; i < size_; ++i) {
      VarNode* v = items[i];
      if (!keep(v)) continue;
      items[n++] = v;
      mask |= MaskBit(v->name);
    }
    if (n == size_) return;
    DropIndex();
    if (on_heap() && n <= 1) {
      VarNode* rest = n == 1 ? items[0] : nullptr;
      FreeBlock(heap_);
      one_ = rest;
    }
    size_ = n;
    mask_ = mask;
  }
  // Empties the list.
  void Clear() { Free(); }
  // Empties the list and gives its room back.
  void Release() { Free(); }
  std::vector<VarNode*> items() const { return std::vector<VarNode*>(begin(), end()); }
  // Builds the index now if the list is long enough to be searched through one.
  void EnsureIndex() const {
    if (size_ >= kIndexFrom) FindIndexed(std::string_view(), 0);
  }

 private:
  // Lists shorter than this are walked; a walk compares lengths first and is cheap.
  static constexpr size_t kIndexFrom = 32;
  static uint32_t MaskBit(std::string_view name) {
    const unsigned first = name.empty() ? 0u : static_cast<unsigned char>(UpperAscii(name[0]));
    return uint32_t{1} << ((first ^ (static_cast<unsigned>(name.size()) * 11u)) & 31u);
  }
  VarNode* FindIndexed(std::string_view name, uint32_t hash) const;
  VarNode* FindWalking(std::string_view name) const {
    VarNode* const* items = data();
    for (uint32_t i = 0; i < size_; ++i)
      if (EqualsNoCase(items[i]->name, name)) return items[i];
    return nullptr;
  }
  bool on_heap() const { return size_ > 1; }
  VarNode* const* data() const { return on_heap() ? heap_ : &one_; }
  VarNode** data() { return on_heap() ? heap_ : &one_; }
  // A heap block is one slot longer than its room: the slot in front of the records holds
  // the list's index (nullptr until built), so the list itself stays two words.
  static VarNode** NewBlock(uint32_t cap) {
    VarNode** raw = new VarNode*[cap + 1];
    raw[0] = nullptr;
    return raw + 1;
  }
  NameIndex* index() const { return on_heap() ? reinterpret_cast<NameIndex*>(heap_[-1]) : nullptr; }
  // Only for a list on the heap.
  void set_index(NameIndex* ix) const { heap_[-1] = reinterpret_cast<VarNode*>(ix); }
  void DropIndex() {
    if (!on_heap()) return;
    delete index();
    set_index(nullptr);
  }
  // Frees a heap block and the index it holds.
  static void FreeBlock(VarNode** block) {
    delete reinterpret_cast<NameIndex*>(block[-1]);
    delete[] (block - 1);
  }
  void Free() {
    if (on_heap()) FreeBlock(heap_);
    one_ = nullptr;
    size_ = 0;
    mask_ = 0;
  }
  void Take(VarList& o) noexcept {
    if (o.on_heap())
      heap_ = o.heap_;
    else
      one_ = o.one_;
    size_ = o.size_;
    mask_ = o.mask_;
    o.one_ = nullptr;
    o.size_ = 0;
    o.mask_ = 0;
  }
  union {
    VarNode* one_ = nullptr;  // the record of a list of at most one
    VarNode** heap_;          // the records of a longer list (index in heap_[-1])
  };
  uint32_t size_ = 0;
  uint32_t mask_ = 0;  // MaskBit of every name appended since the list was last empty
};

// The names of a call list, in order. Equal to a vector of texts holding the same names.
class NameList {
 public:
  using value_type = Name;
  using const_iterator = std::vector<Name>::const_iterator;
  using iterator = const_iterator;
  const_iterator begin() const { return v_.begin(); }
  const_iterator end() const { return v_.end(); }
  size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  const Name& operator[](size_t i) const { return v_[i]; }
  Name& operator[](size_t i) { return v_[i]; }
  void push_back(Name n) { v_.push_back(std::move(n)); }
  friend bool operator==(const NameList& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
      if (!(a.v_[i] == std::string_view(b[i]))) return false;
    return true;
  }

 private:
  std::vector<Name> v_;
};

// A call list (CallNode chain): function names in order, no name twice (case-insensitive).
// Names pushed as Name are shared (interned by the Model); texts pushed are copied.
struct CallNodeList {
  CallNodeList() = default;
  CallNodeList(const CallNodeList& o) : names(o.names) {}
  CallNodeList(CallNodeList&&) noexcept = default;
  CallNodeList& operator=(const CallNodeList& o) {
    if (this != &o) {
      names = o.names;
      index.reset();
    }
    return *this;
  }
  CallNodeList& operator=(CallNodeList&&) noexcept = default;

  NameList names;
  mutable std::unique_ptr<NameIndex> index;  // built on the first lookup in a long list, dropped by Set
  bool Contains(std::string_view name) const;
  void Push(Name name);
  void Push(std::string_view name) { Push(Name(name)); }
  // Overwrites entry i (used when DoCalls replaces unknown callees by "*").
  void Set(size_t i, Name name);
  void Set(size_t i, std::string_view name) { Set(i, Name(name)); }
};

struct ModuleType;

// A macro that evaluates the text a variable holds as an expression or a name: «? &cVar»,
// «SET FILTER TO &cCond», «&cVar = 5». `word` is the macro word as written; `joined` when
// other text stands in the word beside the macro («v&cSfx»), so that no variable's text
// alone makes the name.
struct MacroUse {
  Name word;
  int32_t line = 0;
  bool joined = false;
};

// A string constant assigned to a variable: «cCond = "nAmt > nLimit"» gives var cCond and
// text «"nAmt > nLimit"» (the word, quotes and all). An empty text stands for any other
// assignment of the variable (an expression, ACCEPT, GET, FOR ...).
struct TextAssign {
  Name var;
  Name text;
};

struct FuncNode {
  std::string name;
  CallNodeList CallList;  // the functions it calls
  CallNodeList CalledBy;  // the functions that call it
  VarList Privates, Params, NewParams, Used, Assigns, Epons, ForVars, GetVars, MacroVars, Locals,
      Statics, Fields, Implicits;
  // The names it declares MEMVAR, and those of its Privates that stay PRIVATE: a callee
  // reaches them as memvars, past a routine that cannot pass them on as parameters.
  VarList Memvars, KeptPrivates;
  // Those of its Params that a callee inherits when no parameters are added (TREEARGS off):
  // the routine then receives all its parameters by PARAMETERS (Model::MemvarParams), which
  // declares privates in 5.x too, and its header takes no parameter list.
  VarList KeptParams;
  // The names it uses as memvars of a caller's private that stays PRIVATE (or of a caller's
  // variable that a macro keeps a memvar): written as they stand, never through the set/get
  // function of another module's public of the name, and declared MEMVAR in pass 2.
  VarList KeptUses;
  // With GETLISTS=PUBLIC: 1 when it holds a GET or a READ, which reach the runtime's public
  // GetList (pass 2 declares it MEMVAR there).
  int32_t PublicGetList = 0;
  // The runtime calls it ("ACHOICE", "DBEDIT", "MEMOEDIT", "SET KEY"; nullptr for none) and
  // passes arguments of its own, so it can take no added parameters.
  const char* RuntimeCaller = nullptr;
  // Its macros that evaluate a variable's text, and what it assigns to its variables: for
  // each variable each string constant once, and once any other assignment. Read by
  // resolution, which keeps the names of the constants memory variables.
  std::vector<MacroUse> Macros;
  std::vector<TextAssign> Texts;
  // Declared MEMVAR by the routine itself or by its module.
  bool DeclaresMemvar(std::string_view name, const std::vector<ModuleType>& modules) const {
    return DeclaresMemvar(VarList::Key(name), modules);
  }
  bool DeclaresMemvar(const VarList::Key& name, const std::vector<ModuleType>& modules) const;
  int32_t module = 0;
  int32_t IsFunc = 0;
  int32_t amended = 0;
  int32_t NoParams = 0;
  // 1 for a STATIC FUNCTION or STATIC PROCEDURE: only its own module calls it, and it hides
  // a routine of the same name in other modules from that module.
  int32_t IsStatic = 0;
  // Of its parameters, those its header declares («FUNCTION Calc( a, b )»): the compiler
  // takes them for locals, as the 5.x output does.
  int32_t FormalParams = 0;
};

struct ModuleType {
  std::string name;
  std::vector<FuncNode*> FuncList;
  VarList TreeStatics;
  VarList Statics;
  VarList Memvars;  // declared MEMVAR before the module's first routine: for all its routines
  int32_t ModFuncFlag = 0;
  // The line of the last STATIC statement before the module's first statement (0 = none):
  // pass 2 writes the implicit routine's header after it, so that these statics stay
  // module statics.
  int32_t ModFuncAfter = 0;
  int32_t GetList = 0;
};

struct DataBase {
  std::string name;
  VarList Keys;
};

struct FixUpNode {
  int32_t Module = 0;
  std::string name;
  FuncNode* FuncP = nullptr;
};

inline constexpr int kMaxModules = 1000;
inline constexpr int kMaxDataBases = 300;
inline constexpr int kMaxCallStack = 5000;
inline constexpr size_t kFuncNameLen = 14;  // function names are significant to 14 characters

class Model {
 public:
  Model();

  // Allocation with the classic byte accounting.
  VarNode* NewVNode();
  void NewFNode() { CountMem(104); }
  // A function record; its bytes are those of the end node it fills (AppendFunc).
  FuncNode* MakeFunc();
  void NewString(size_t size) { CountMem(static_cast<int32_t>(size)); }
  void NewCNode() { CountMem(20); }
  void NewFixNode() { CountMem(24); }

  // The counts of a module written on another thread: while a thread has set its own
  // (DeferCounts), the primitives it calls count there instead of in TotMem and TotVars,
  // and the writer adds the module's counts to the totals when it takes the module in, in
  // module order. A module given up is never counted.
  struct Counts {
    int32_t mem = 0;
    int32_t vars = 0;
  };
  static void DeferCounts(Counts* c) { deferred_ = c; }
  void AddCounts(const Counts& c) {
    TotMem += c.mem;
    TotVars += c.vars;
  }
  // While on, the record pool and the name arena take a lock (modules written on several
  // threads at once); lookups need none once every long list has its index (BuildIndexes).
  void SetConcurrent(bool on) { concurrent_ = on; }
  // Builds the index of every list long enough to be searched through one, so that lookups
  // change nothing and may run on several threads at once.
  void BuildIndexes();
  // An empty call list: one end node.
  CallNodeList NewCallList() {
    NewCNode();
    return {};
  }

  // The shared copy of a name (every record of one name points at the same text).
  Name Intern(std::string_view s, std::string_view dim = {}) {
    if (!concurrent_) return names_.Intern(s, dim);
    std::lock_guard<std::mutex> lock(alloc_mutex_);
    return names_.Intern(s, dim);
  }

  // List primitives.
  VarNode* AddToVarList(std::string_view name, VarList& list);
  // The same for a name of this model's records: an interned name without a dimension is
  // the block interning its text gives, so it is taken as it is.
  VarNode* AddToVarList(const Name& name, VarList& list);
  VarNode* AddToVList(const VarNode* var, VarList& list);
  static VarNode* VListElem(std::string_view name, const VarList& list) { return list.Find(name); }
  static int Contains(std::string_view name, const VarList& list) { return list.Find(name) ? 1 : 0; }
  static void DeleteFromList(const VarNode* var, VarList& list);
  // Empties the list and frees its records, which must sit in no other list (the
  // per-function working lists Assigns, Used, MacroVars); counts them back.
  void DeleteList(VarList& list);
  void JoinLists(VarList& list1, const VarList& list2);
  void FixExterns();
  // Both cut the name to 14 characters in the caller's string. A routine is found by its
  // name among the routines that are not static. GetFunP with a module (0 or more) gives that
  // module's static routine of the name, else, where two modules define one, the module's own.
  int DupFunc(std::string& name) const;
  FuncNode* GetFunP(std::string& name, int module = -1) const;
  FuncNode* GetFunP(std::string_view name) const;
  // The routine that a call written in `module` reaches: the module's static routine of the
  // name, else the first routine of the name. Cuts the name like GetFunP.
  FuncNode* CalledFunc(std::string& name, int module) const;
  // The static routine of that name (14 characters significant) in that module, or none.
  FuncNode* StaticFunc(std::string_view name, int module) const;
  // Every static routine of that name, in the order of registration; nullptr when there is
  // none.
  const std::vector<FuncNode*>* StaticsNamed(std::string_view name) const;
  // Whether a call in `caller` by the name of `callee` reaches `callee`: the caller names it,
  // and a static routine of that name in the caller's module is the callee itself.
  bool Reaches(const FuncNode* caller, const FuncNode* callee) const;
  void RegisterFix(int module, FuncNode* fp);
  // Appends an entry to a module's function list, with its end node, and indexes it.
  void AppendFunc(ModuleType& mod, FuncNode* fn);
  // Releases a record taken out of every list (LocalResolve): counts it back; the record
  // may be made anew by the next NewVNode.
  void ReleaseVar(VarNode* v);
  // Gives back a record that was counted but never put in a list (a template copied into
  // a list by AddToVList): its room is reused, its count stays, as the totals expect.
  void RecycleVar(VarNode* v);

  std::vector<ModuleType> Modules;  // index = module number; size() == modp
  std::vector<DataBase> DataBases;  // registered databases; size() == DataBasep
  VarList PublicList, Externs, RealPublics;
  // Variables that stay memory variables because a macro takes their text (a macro in a
  // string, one joined to other text, one in a code-block clause; found by pass 1): each
  // PRIVATE of such a name stays PRIVATE, each parameter a PARAMETERS parameter, each PUBLIC
  // PUBLIC; none becomes an implicit local, an added parameter or a static. One record for
  // each name, that of its first such macro (module and line).
  VarList MacroMemvars;
  bool KeepsMemvar(std::string_view name) const { return MacroMemvars.Find(name) != nullptr; }
  // True when a parameter of f stays a memory variable (a macro takes its text, or a callee
  // inherits it with TREEARGS off: KeptParams): all of f's parameters, added ones included,
  // are then declared by a PARAMETERS statement instead of its header.
  bool MemvarParams(const FuncNode* f) const {
    if (!f) return false;
    if (!f->KeptParams.empty()) return true;
    if (MacroMemvars.empty()) return false;
    for (const VarNode* v : f->Params)
      if (KeepsMemvar(v->name)) return true;
    return false;
  }
  std::vector<FixUpNode> Fixes;
  CallNodeList ReadFuncs;
  // The routines named to the runtime (a user function of ACHOICE, DBEDIT or MEMOEDIT, the
  // procedure of SET KEY ... TO), with the naming module and the runtime word, in order;
  // DoCalls marks them.
  struct RuntimeCall {
    Name name;
    int32_t module;
    const char* by;
  };
  std::vector<RuntimeCall> RuntimeCalls;

  int32_t modp = 0;
  int32_t DataBasep = 0;
  int32_t CallStackp = 0;
  int32_t TotVars = 0;
  int32_t TotFuncs = 0;
  int32_t TotMem = 0;

 private:
  // AddToVarList: `interned` (if not empty) is the interned block of `name`.
  VarNode* AddNamed(std::string_view name, const Name& interned, VarList& list);
  void CountMem(int32_t n) {
    if (deferred_)
      deferred_->mem += n;
    else
      TotMem += n;
  }
  void CountVar(int32_t n) {
    if (deferred_)
      deferred_->vars += n;
    else
      TotVars += n;
  }
  static thread_local Counts* deferred_;
  bool concurrent_ = false;
  std::mutex alloc_mutex_;
  // Records are made in large chunks (stable addresses, few allocations, neighbours close
  // in memory); a variable record given back by ReleaseVar or DeleteList is made anew for
  // the next NewVNode.
  template <class T, size_t kChunk>
  class Pool {
   public:
    T* New() {
      if (used_ == kChunk || chunks_.empty()) {
        chunks_.push_back(std::make_unique<T[]>(kChunk));
        used_ = 0;
      }
      return &chunks_.back()[used_++];
    }

   private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t used_ = 0;
  };
  NameArena names_;
  Pool<VarNode, 2048> vars_;
  Pool<FuncNode, 128> funcs_;
  std::vector<VarNode*> free_vars_;
  // The first function of each name (its first 14 characters, compared without regard to
  // case), indexed by the records' own names (a name changes only in letter case once its
  // function is appended).
  std::vector<FuncNode*> indexed_funcs_;  // the first function of each name, in order
  NameIndex func_index_;                  // over indexed_funcs_
  std::string_view FuncKey(uint32_t p) const {
    return std::string_view(indexed_funcs_[p]->name).substr(0, kFuncNameLen);
  }
  FuncNode* FindFunc(std::string_view key) const;
  // The static routines, grouped by name (14 characters, without regard to case); a routine
  // of a module is keyed by the module and its name.
  std::vector<std::vector<FuncNode*>> static_groups_;
  NameIndex static_index_;  // over static_groups_, by the name of each group's first
  std::string_view StaticKey(uint32_t p) const {
    return std::string_view(static_groups_[p].front()->name).substr(0, kFuncNameLen);
  }
  // The entries of Fixes by name; rebuilt when Fixes was changed from outside RegisterFix.
  NameIndex fix_index_;
  size_t fix_indexed_ = 0;
};

}  // namespace tarvx
