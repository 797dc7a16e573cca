#pragma once
// A map from widget ids to small values that is emptied every pass: open addressing over one array kept
// from pass to pass, so that a frame of a few hundred widgets allocates nothing once the table has grown.
#include <cstdint>
#include <utility>
#include <vector>

#include "pennox/core/shapes.hpp"

namespace vx::pennox {

template <class T>
class IdTable {
 public:
  // The value under id, value-initialised when it was not there since the last clear.
  T& operator[](Id id) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    Slot& s = probe(id);
    if (s.mark != mark_) {
      s.mark = mark_, s.id = id, s.value = T{};
      ++count_;
    }
    return s.value;
  }
  const T* find(Id id) const {
    if (slots_.empty()) return nullptr;
    const Slot& s = const_cast<IdTable*>(this)->probe(id);
    return s.mark == mark_ ? &s.value : nullptr;
  }
  void clear() {
    count_ = 0;
    // Marks wrap after four billion clears: wipe them once then rather than mistake an old slot for a new.
    if (++mark_ == 0) {
      for (Slot& s : slots_) s.mark = 0;
      mark_ = 1;
    }
  }
  std::size_t size() const { return count_; }
  void swap(IdTable& o) noexcept {
    slots_.swap(o.slots_);
    std::swap(mark_, o.mark_);
    std::swap(count_, o.count_);
  }

 private:
  struct Slot {
    std::uint32_t mark = 0;  // the clear it was filled after; another one: empty
    Id id = 0;
    T value{};
  };
  Slot& probe(Id id) {
    const std::size_t mask = slots_.size() - 1;
    // Ids are hashes already; the multiply spreads the ones made from small counters.
    for (std::size_t i = (static_cast<std::size_t>(id) * 0x9E3779B1u) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.mark != mark_ || s.id == id) return s;
    }
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    const std::uint32_t was = mark_;
    mark_ = 1;
    count_ = 0;
    for (Slot& s : old) {
      if (s.mark != was) continue;
      Slot& to = probe(s.id);
      to.mark = mark_, to.id = s.id, to.value = std::move(s.value);
      ++count_;
    }
  }
  std::vector<Slot> slots_;
  std::uint32_t mark_ = 1;
  std::size_t count_ = 0;
};

}  // namespace vx::pennox
