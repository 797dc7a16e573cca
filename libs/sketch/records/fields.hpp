#pragma once
// Positional access to the fields of a constraint kind (each kind is an aggregate of 1 to 4 fields),
// so that walks over ids and values are written once for all 56 kinds.
#include <cstddef>
#include <tuple>
#include <type_traits>

namespace vx::sketch::detail {

struct AnyField {
  template <class U>
  operator U() const;  // only used in unevaluated aggregate-initialisation tests
};

template <class T>
constexpr std::size_t field_count() {
  if constexpr (requires { T{AnyField{}, AnyField{}, AnyField{}, AnyField{}}; })
    return 4;
  else if constexpr (requires { T{AnyField{}, AnyField{}, AnyField{}}; })
    return 3;
  else if constexpr (requires { T{AnyField{}, AnyField{}}; })
    return 2;
  else
    return 1;
}

template <class T>
constexpr auto tie_fields(T& t) {
  constexpr std::size_t n = field_count<std::remove_const_t<T>>();
  if constexpr (n == 4) {
    auto& [a, b, c, d] = t;
    return std::tie(a, b, c, d);
  } else if constexpr (n == 3) {
    auto& [a, b, c] = t;
    return std::tie(a, b, c);
  } else if constexpr (n == 2) {
    auto& [a, b] = t;
    return std::tie(a, b);
  } else {
    auto& [a] = t;
    return std::tie(a);
  }
}

template <class T, class F>
constexpr void for_each_field(T& t, F&& f) {
  std::apply([&](auto&... field) { (f(field), ...); }, tie_fields(t));
}

}  // namespace vx::sketch::detail
