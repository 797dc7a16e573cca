#pragma once
// An open-addressing table from an edge's packed key to its number, for the per-corner lookups of the
// subdivision and display-mesh passes (the cage topology keeps a standard map; these passes run over
// hundreds of thousands of corners).
#include <bit>
#include <cstdint>
#include <vector>

#include "freeform/cage.hpp"

namespace vx::freeform {

class EdgeTable {
 public:
  // `expected`: about how many distinct edges will be stored.
  explicit EdgeTable(std::size_t expected) {
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, expected * 2));
    slots_.assign(capacity, Slot{empty, 0});
    mask_ = capacity - 1;
  }
  // The number stored for the key, or `fresh` stored and returned when the key is new; `inserted` tells.
  std::uint32_t find_or_insert(EdgeKey key, std::uint32_t fresh, bool& inserted) {
    const std::uint64_t k = key.packed();
    std::size_t i = slot(k);
    while (slots_[i].key != empty) {
      if (slots_[i].key == k) {
        inserted = false;
        return slots_[i].value;
      }
      i = (i + 1) & mask_;
    }
    slots_[i] = Slot{k, fresh};
    inserted = true;
    return fresh;
  }
  // The number of the key, or `missing`.
  std::uint32_t find(EdgeKey key, std::uint32_t missing) const {
    const std::uint64_t k = key.packed();
    for (std::size_t i = slot(k); slots_[i].key != empty; i = (i + 1) & mask_)
      if (slots_[i].key == k) return slots_[i].value;
    return missing;
  }

 private:
  static constexpr std::uint64_t empty = ~std::uint64_t{0};
  std::size_t slot(std::uint64_t k) const {
    k *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(k ^ (k >> 32)) & mask_;
  }
  struct Slot {
    std::uint64_t key;
    std::uint32_t value;
  };
  std::vector<Slot> slots_;  // key and value side by side: one cache line per probe
  std::size_t mask_ = 0;
};

}  // namespace vx::freeform
