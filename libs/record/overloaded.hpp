#pragma once
// overloaded{f, g, ...}: one visitor made of several lambdas, for std::visit over the records' variants.

namespace vx::record {

template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

}  // namespace vx::record
