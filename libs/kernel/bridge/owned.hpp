#pragma once
// Owned handles: the application's only hold on a kernel object. A handle is empty or full, is moved and
// never shared; destroying a full handle destroys its object with its type's deleter. Reading or changing
// the object through an empty handle is a broken invariant and fatal, the message naming the access and
// the bound type.
#include <string>
#include <string_view>
#include <utility>

#include "kernel/bridge/fatal.hpp"

namespace vx::kernel::bridge {

[[noreturn]] void empty_handle_access(bool mutable_access, std::string_view type_name) noexcept;

// Ptr is a unique pointer type with its own deleter; Name names the bound type.
template <class Ptr, class Name>
class Owned {
 public:
  Owned() = default;
  explicit Owned(Ptr object) : object_(std::move(object)) {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(Owned&&) noexcept = default;
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  bool full() const { return static_cast<bool>(object_); }
  explicit operator bool() const { return full(); }

  const Ptr& read() const {
    if (!object_) empty_handle_access(false, Name::value);
    return object_;
  }
  Ptr& write() {
    if (!object_) empty_handle_access(true, Name::value);
    return object_;
  }
  // Gives up ownership; the handle is empty afterwards.
  Ptr release() { return std::exchange(object_, Ptr{}); }
  void reset() { object_ = Ptr{}; }

 private:
  Ptr object_{};
};

}  // namespace vx::kernel::bridge
