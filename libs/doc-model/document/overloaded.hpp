#pragma once
// overloaded{f, g, ...}: one visitor made of several lambdas, for std::visit.

namespace vx::doc {

template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

}  // namespace vx::doc
