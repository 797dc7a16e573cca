#pragma once
// A heap cell with value semantics, for records that hold a value of their own type (a link source
// that crosses another link source). Copies are deep; comparison compares the held values.
#include <memory>
#include <utility>

namespace vx::doc {

template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit on purpose
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  Box(Box&& o) noexcept : p_(std::make_unique<T>(std::move(*o.p_))) {}
  Box& operator=(const Box& o) {
    if (this != &o) *p_ = *o.p_;
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    if (this != &o) *p_ = std::move(*o.p_);
    return *this;
  }
  ~Box() = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }

  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;  // never null
};

}  // namespace vx::doc
