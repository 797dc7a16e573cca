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
  explicit EdgeTable(std::size_t expected) {
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, expected * 2));
    keys_.assign(capacity, empty);
    values_.resize(capacity);
    mask_ = capacity - 1;
  }
  // The number stored for the key, or `fresh` stored and returned when the key is new; `inserted` tells.
  std::uint32_t find_or_insert(EdgeKey key, std::uint32_t fresh, bool& inserted) {
    const std::uint64_t k = key.packed();
    std::size_t i = slot(k);
    while (keys_[i] != empty) {
      if (keys_[i] == k) {
        inserted = false;
        return values_[i];
      }
      i = (i + 1) & mask_;
    }
    keys_[i] = k;
    values_[i] = fresh;
    inserted = true;
    return fresh;
  }
  // The number of the key, or `missing`.
  std::uint32_t find(EdgeKey key, std::uint32_t missing) const {
    const std::uint64_t k = key.packed();
    for (std::size_t i = slot(k); keys_[i] != empty; i = (i + 1) & mask_)
      if (keys_[i] == k) return values_[i];
    return missing;
  }

 private:
  static constexpr std::uint64_t empty = ~std::uint64_t{0};
  std::size_t slot(std::uint64_t k) const {
    k *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(k ^ (k >> 32)) & mask_;
  }
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> values_;
  std::size_t mask_ = 0;
};

}  // namespace vx::freeform
