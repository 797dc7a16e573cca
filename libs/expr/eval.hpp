#pragma once
// Values of expressions: named values, constants and the built-in functions. Angles are in degrees.
#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "expr/error.hpp"
#include "expr/expr.hpp"

namespace vx::expr {

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept {
    return std::hash<std::string_view>{}(name);
  }
};

// Name to value; found by std::string_view as well.
using ValueMap = std::unordered_map<std::string, double, NameHash, std::equal_to<>>;

// Answers the value of a name, or nothing. Refers to a map or a callable without owning it, so it is
// meant as an argument, built where the call is made.
class Lookup {
 public:
  Lookup(const ValueMap& values)  // NOLINT: a map is the usual lookup
      : object_(&values), call_(&find_in_map) {}

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Lookup> &&
             !std::is_same_v<std::remove_cvref_t<F>, ValueMap> &&
             std::is_invocable_r_v<std::optional<double>, const F&, std::string_view>)
  Lookup(const F& f)  // NOLINT
      : object_(&f), call_([](const void* o, std::string_view name) -> std::optional<double> {
          return (*static_cast<const F*>(o))(name);
        }) {}

  std::optional<double> operator()(std::string_view name) const { return call_(object_, name); }

 private:
  static std::optional<double> find_in_map(const void* o, std::string_view name) {
    const auto& values = *static_cast<const ValueMap*>(o);
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }

  const void* object_;
  std::optional<double> (*call_)(const void*, std::string_view);
};

inline constexpr std::array<std::string_view, 19> BUILTIN_FUNCTIONS{
    "sin", "cos", "tan",  "asin", "acos", "atan",  "atan2", "sqrt", "abs", "min",
    "max", "pow", "exp", "ln",   "log",  "round", "floor", "ceil", "if"};

inline constexpr double PI_VALUE = 3.141592653589793;
inline constexpr double E_VALUE = 2.718281828459045;

// The value of the tree, always finite, or the first error in evaluation order (left to right,
// operands before their operator, arguments before their call).
std::expected<double, ExprError> eval_expression(const Expr& expr, Lookup lookup);

// Parses and evaluates one text: syntax errors first, then evaluation errors.
std::expected<double, ExprError> evaluate_expression_text(Lookup values, std::string_view text);

}  // namespace vx::expr
