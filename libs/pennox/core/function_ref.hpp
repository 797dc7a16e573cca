#pragma once
// A callable passed down for the length of one call: what a panel, menu or row is given to lay out its
// content. Unlike std::function it never copies the callable nor allocates (a frame makes hundreds of
// these, most capturing more than std::function keeps in place); it must not outlive the call it is an
// argument of. Callable objects only (lambdas, std::function), as every content is.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vx::pennox {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f) noexcept  // NOLINT: converts from any callable, as std::function does
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, Args... args) -> R {
          return std::invoke(*static_cast<std::remove_reference_t<F>*>(object), std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

}  // namespace vx::pennox
