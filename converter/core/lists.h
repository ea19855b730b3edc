// The names and lists the symbol model is made of: a record's Name and the arena that
// interns names, the variable record, the name index, the variable list and the call list.
// They know nothing of modules and functions; the model (model.h) builds on them.
#pragma once

#include <array>
#include <cstdint>
#include <climits>
#include <cstring>
#include <memory>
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
    bool added = false;
    Place(pos, at, &added);
    return added;
  }
  // Adds position `pos` like Insert, and gives the position that holds the name: `pos`, or
  // the first position of a name already present (`added` then false).
  template <class At>
  uint32_t Place(uint32_t pos, At at, bool* added = nullptr) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const std::string_view name = at(pos);
    const size_t mask = slots_.size() - 1;
    const uint32_t h = HashNoCase(name);
    for (size_t s = h & mask;; s = (s + 1) & mask) {
      const uint64_t slot = slots_[s];
      if (slot == kEmpty) {
        slots_[s] = uint64_t{h} << 32 | pos;
        ++used_;
        if (added) *added = true;
        return pos;
      }
      const uint32_t held = static_cast<uint32_t>(slot);
      if (static_cast<uint32_t>(slot >> 32) == h && EqualsNoCase(at(held), name)) return held;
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
  // The mask bits of its names (a Key's `bit`): a list whose bits share none with a name's
  // holds no record of that name.
  uint32_t bits() const { return mask_; }
  // The mask bit of a name, to test against bits().
  static uint32_t BitOf(std::string_view name) { return MaskBit(name); }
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

}  // namespace tarvx
