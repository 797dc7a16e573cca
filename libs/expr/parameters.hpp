#pragma once
// Evaluation of a whole table of named parameters in dependency order.
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "expr/error.hpp"
#include "expr/eval.hpp"

namespace vx::expr {

// One row of a parameter table. The views need only live for the call.
struct ParameterText {
  std::string_view name;
  std::string_view expression;
};

using ErrorMap = std::unordered_map<std::string, ExprError, NameHash, std::equal_to<>>;

// Each name is in `values`, in `errors`, or in neither. Neither map has a meaningful order.
struct ParameterValues {
  ValueMap values;
  ErrorMap errors;

  bool operator==(const ParameterValues&) const = default;
};

// A circular dependency longer than this many names is written with its middle left out, so that the
// text stored under each of its names stays short however long the cycle is.
inline constexpr std::size_t MAX_CYCLE_NAMES_SHOWN = 32;

// Evaluates every entry after the entries it uses, on top of `outer` (whose names an entry of the table
// hides). One bad entry never stops the others: each gets its own error, and the entries that use it
// report it as an unknown parameter.
ParameterValues evaluate_parameters(const ValueMap& outer, std::span<const ParameterText> table);

}  // namespace vx::expr
