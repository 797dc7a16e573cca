#pragma once
// The parsed form of one expression.
//
// The tree is held flat: nodes are stored children before parents (post-order), each child referred to
// by its index, the root last. Copying, comparing, destroying and evaluating a tree are then loops over
// one vector, so a tree of any depth never recurses.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vx::expr {

enum class BinaryOp : std::uint8_t { Add, Sub, Mul, Div, Rem, Pow, Lt, Le, Gt, Ge, Eq, Ne };

using NodeIndex = std::uint32_t;

struct NumberNode {
  double value = 0;
  bool operator==(const NumberNode&) const = default;
};
struct VarNode {
  std::string name;
  bool operator==(const VarNode&) const = default;
};
struct NegNode {
  NodeIndex operand = 0;
  bool operator==(const NegNode&) const = default;
};
struct BinaryNode {
  NodeIndex left = 0;
  NodeIndex right = 0;
  BinaryOp op = BinaryOp::Add;
  bool operator==(const BinaryNode&) const = default;
};
struct CallNode {
  std::string name;
  std::vector<NodeIndex> args;
  bool operator==(const CallNode&) const = default;
};

using ExprNode = std::variant<NumberNode, VarNode, NegNode, BinaryNode, CallNode>;

namespace detail {
struct ExprBuilder;
}

// Built only by parse_expression, immutable afterwards. A default Expr is empty and evaluates to the
// Empty error.
class Expr {
 public:
  Expr() = default;

  bool empty() const { return nodes_.empty(); }
  // Only for a tree that is not empty.
  NodeIndex root() const { return static_cast<NodeIndex>(nodes_.size() - 1); }
  const ExprNode& node(NodeIndex i) const { return nodes_[i]; }
  std::span<const ExprNode> nodes() const { return nodes_; }

  bool operator==(const Expr&) const = default;

 private:
  friend struct detail::ExprBuilder;
  std::vector<ExprNode> nodes_;
};

}  // namespace vx::expr
