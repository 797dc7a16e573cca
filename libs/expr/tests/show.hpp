#pragma once
// A compact prefix form of a tree, for comparing shapes in tests: (neg (^ 2 2)), (max() 1 2); and
// errors printed as their text.
#include <charconv>
#include <ostream>
#include <string>

#include "expr/error.hpp"
#include "expr/expr.hpp"

namespace vx::expr::testing {

inline std::string show(const Expr& e, NodeIndex i) {
  static const char* const ops[] = {"+", "-", "*", "/", "%", "^", "<", "<=", ">", ">=", "==", "!="};
  const ExprNode& n = e.node(i);
  if (const auto* num = std::get_if<NumberNode>(&n)) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, num->value);
    return std::string(buf, r.ptr);
  }
  if (const auto* var = std::get_if<VarNode>(&n)) return var->name;
  if (const auto* neg = std::get_if<NegNode>(&n)) return "(neg " + show(e, neg->operand) + ")";
  if (const auto* bin = std::get_if<BinaryNode>(&n)) {
    return std::string("(") + ops[static_cast<int>(bin->op)] + " " + show(e, bin->left) + " " +
           show(e, bin->right) + ")";
  }
  const auto& call = std::get<CallNode>(n);
  std::string out = "(" + call.name + "()";
  for (NodeIndex a : call.args) out += " " + show(e, a);
  return out + ")";
}

inline std::string show(const Expr& e) { return e.empty() ? "<empty>" : show(e, e.root()); }

}  // namespace vx::expr::testing

namespace vx::expr {
// Readable failures: the English text of the error.
inline void PrintTo(const ExprError& e, std::ostream* os) {
  *os << expression_error_texts(e).en;
}
}  // namespace vx::expr
