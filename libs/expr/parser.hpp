#pragma once
// Expression text to expression tree.
#include <cstddef>
#include <expected>
#include <string_view>

#include "expr/error.hpp"
#include "expr/expr.hpp"

namespace vx::expr {

// How deeply signs, powers, parentheses and calls may nest. Texts come from documents and control
// tools, so the recursive descent must stop long before the stack does; deeper texts get TooDeep.
inline constexpr std::size_t MAX_NESTING = 256;

// The tree of the whole text, or the first error found (tokens first, then syntax).
std::expected<Expr, ExprError> parse_expression(std::string_view text);

}  // namespace vx::expr
