/*
 * Stores and finds the names and records of the model. VarList keeps pointers to records it does
 * not own, in insertion order, and moves from one slot in place to a heap block as it grows;
 * CallNodeList holds its names itself, and NameArena gives out one shared block per distinct text.
 * The indexes hold positions, not names, so an operation that moves or renames an entry has to
 * drop the index.
 */
#include "core/lists.h"

#include <algorithm>

namespace tarvx {

// ---- VarList ----

VarList::VarList(const VarList& o) {
  for (VarNode* v : o) Append(v);
}

VarList& VarList::operator=(const VarList& o) {
  if (this != &o) {
    VarList copy(o);
    *this = std::move(copy);
  }
  return *this;
}

VarNode* VarList::FindIndexed(std::string_view name, uint32_t hash) const {
  VarNode* const* items = data();
  const auto at = [items](uint32_t p) { return std::string_view(items[p]->name); };
  NameIndex* ix = index();
  if (!ix) {
    auto made = std::make_unique<NameIndex>();
    made->Build(size_, at);
    ix = made.release();
    set_index(ix);
  }
  const uint32_t p = ix->Find(name, hash, at);
  return p == NameIndex::npos ? nullptr : items[p];
}

void VarList::Append(VarNode* v) {
  if (size_ == 0) {
    one_ = v;
  } else if ((size_ & (size_ - 1)) == 0) {
    // Full: the room for one in place, or a heap block of size_ entries.
    const uint32_t cap = size_ * 2;
    // A power-of-two size means no room is left: the fifth record finds size 4 and moves to room
    // for 8. With size 1, data() is the address of one_, which shares storage with heap_, so the
    // copy must come before heap_ is set.
    VarNode** grown = NewBlock(cap);
    const VarNode* const* old = data();
    for (uint32_t i = 0; i < size_; ++i) grown[i] = const_cast<VarNode*>(old[i]);
    if (on_heap()) {
      grown[-1] = heap_[-1];  // the index keeps its positions
      delete[] (heap_ - 1);
    }
    heap_ = grown;
    heap_[size_] = v;
  } else {
    heap_[size_] = v;
  }
  ++size_;
  mask_ |= MaskBit(v->name);
  if (NameIndex* ix = index()) {
    VarNode* const* items = data();
    ix->Insert(size_ - 1, [items](uint32_t p) { return std::string_view(items[p]->name); });
  }
}

bool VarList::Remove(std::string_view name) {
  VarNode** items = data();
  for (uint32_t i = 0; i < size_; ++i) {
    if (EqualsNoCase(items[i]->name, name)) {
      for (uint32_t k = i + 1; k < size_; ++k) items[k - 1] = items[k];
      // The positions behind the removed record have shifted, so the index is stale. It goes
      // before size_ changes, since on_heap() reads size_. mask_ keeps the removed name's bit,
      // which costs at most a needless search.
      DropIndex();
      if (size_ == 2) {  // back to the room in place
        VarNode* rest = items[0];
        FreeBlock(heap_);
        one_ = rest;
      } else if (size_ == 1) {
        one_ = nullptr;
      }
      --size_;
      return true;
    }
  }
  return false;
}

// ---- CallNodeList ----

bool CallNodeList::Contains(std::string_view name) const {
  if (names.size() < 8) {
    for (const auto& n : names)
      if (EqualsNoCase(n, name)) return true;
    return false;
  }
  const auto at = [this](uint32_t p) { return std::string_view(names[p]); };
  if (!index) {
    index = std::make_unique<NameIndex>();
    index->Build(names.size(), at);
  }
  return index->Find(name, at) != NameIndex::npos;
}

void CallNodeList::Push(Name name) {
  names.push_back(std::move(name));
  if (index)
    index->Insert(static_cast<uint32_t>(names.size() - 1), [this](uint32_t p) { return std::string_view(names[p]); });
}

void CallNodeList::Set(size_t i, Name name) {
  names[i] = std::move(name);
  // The index cannot take a name out, so the next lookup in a long list builds it anew.
  index.reset();
}

// ---- NameArena ----

Name NameArena::Intern(std::string_view s, std::string_view dim) {
  if (s.empty() && dim.empty()) return Name();
  const uint32_t h = Hash(s, dim);
  const char*& recent = recent_[(h >> 16) & (kRecent - 1)];
  if (recent) {
    const Name held = Name::Shared(recent);
    if (held.view() == s && held.dim() == dim) return held;
  }
  // Growing at half full leaves free slots, which end the probe for a new text: 1024 slots take
  // 512 texts, and the next search first doubles them.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    if (!slots_[i]) {
      slots_[i] = Store(s, dim);
      ++count_;
      recent = slots_[i];
      return Name::Shared(slots_[i]);
    }
    const Name held = Name::Shared(slots_[i]);
    if (held.view() == s && held.dim() == dim) {
      recent = slots_[i];
      return held;
    }
  }
}

const char* NameArena::Store(std::string_view s, std::string_view dim) {
  constexpr size_t kChunk = 64 * 1024;
  // Rounded up to 4 so that the next block's address keeps bit 0 clear: "abc" without a dimension
  // needs 13 bytes and takes 16.
  const size_t need = (Name::BlockSize(s.size(), dim.size()) + 3) & ~size_t{3};
  if (chunks_.empty() || cap_ - used_ < need) {
    cap_ = std::max(kChunk, need);
    chunks_.push_back(std::make_unique<char[]>(cap_));
    used_ = 0;
  }
  char* at = chunks_.back().get() + used_;
  used_ += need;
  Name::Fill(at, s, dim);
  return at;
}

void NameArena::Grow() {
  std::vector<const char*> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, nullptr);
  const size_t mask = slots_.size() - 1;
  // The blocks stay where they are and only pointers move, so Names given out and recent_ remain
  // valid.
  for (const char* b : old) {
    if (!b) continue;
    const Name held = Name::Shared(b);
    size_t i = Hash(held.view(), held.dim()) & mask;
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = b;
  }
}

}  // namespace tarvx
