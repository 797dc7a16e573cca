#pragma once
// The views in which number lists cross the bridge: a list owned by the caller, read in place for one
// call. Element access is checked; an index outside the view is fatal.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kernel/bridge/fatal.hpp"

namespace vx::kernel::bridge {

template <class T>
class Slice {
 public:
  Slice() = default;
  Slice(const T* data, std::size_t size) : data_(data), size_(size) {}
  Slice(const std::vector<T>& values) : data_(values.data()), size_(values.size()) {}  // NOLINT
  Slice(std::span<const T> values) : data_(values.data()), size_(values.size()) {}     // NOLINT

  std::size_t size() const { return size_; }
  // Emptiness is the count's: an empty view may carry a non-null pointer.
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t n) const { return data_[checked_index(n, size_)]; }
  std::span<const T> span() const { return {data_, size_}; }

 private:
  const T* data_ = nullptr;
  std::size_t size_ = 0;
};

using F64Slice = Slice<double>;
using I32Slice = Slice<std::int32_t>;

}  // namespace vx::kernel::bridge
