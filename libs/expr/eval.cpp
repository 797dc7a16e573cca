/*
 * Computes an expression's value by filling an array with one double per node, in storage order.
 * Names go to the caller's lookup, function calls to call() and binary operators to apply(), each
 * reading operands already in the array. The first failure ends the evaluation. The text entry
 * point puts the parser in front of the same path.
 */
#include "expr/eval.hpp"

#include <cmath>
#include <memory>

#include "expr/parser.hpp"

namespace vx::expr {
namespace {

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;

// The enumerators follow the order of BUILTIN_FUNCTIONS, because find_function casts an array
// index to Fn: "atan2" is at index 6 and so becomes Atan2. A new function needs the same position
// in both lists, with Unknown kept last.
enum class Fn : std::uint8_t {
  Sin, Cos, Tan, Asin, Acos, Atan, Atan2, Sqrt, Abs, Min, Max, Pow, Exp, Ln, Log, Round, Floor, Ceil,
  If, Unknown
};

Fn find_function(std::string_view name) {
  for (std::size_t i = 0; i < BUILTIN_FUNCTIONS.size(); ++i) {
    if (BUILTIN_FUNCTIONS[i] == name) return static_cast<Fn>(i);
  }
  return Fn::Unknown;
}

// Expected argument count; 0 stands for "at least one".
int arity_of(Fn f) {
  switch (f) {
    case Fn::Min:
    case Fn::Max:
      return 0;
    case Fn::Atan2:
    case Fn::Pow:
      return 2;
    case Fn::If:
      return 3;
    // A function added without a case of its own is taken to have one argument.
    default:
      return 1;
  }
}

std::expected<double, ExprError> call(const CallNode& c, const double* values) {
  const Fn f = find_function(c.name);
  if (f == Fn::Unknown) return std::unexpected(ExprError::unknown_function(c.name));
  const std::size_t n = c.args.size();
  const int expected = arity_of(f);
  // With no arguments, min fails and reports "1+"; pow with one argument fails and reports "2".
  if (expected == 0 ? n == 0 : n != static_cast<std::size_t>(expected)) {
    return std::unexpected(
        ExprError::arity(c.name, expected == 0 ? "1+" : std::to_string(expected)));
  }
  const auto arg = [&](std::size_t i) { return values[c.args[i]]; };
  switch (f) {
    case Fn::Sin: return std::sin(arg(0) * DEG_TO_RAD);
    case Fn::Cos: return std::cos(arg(0) * DEG_TO_RAD);
    case Fn::Tan: return std::tan(arg(0) * DEG_TO_RAD);
    case Fn::Asin: return std::asin(arg(0)) * RAD_TO_DEG;
    case Fn::Acos: return std::acos(arg(0)) * RAD_TO_DEG;
    case Fn::Atan: return std::atan(arg(0)) * RAD_TO_DEG;
    case Fn::Atan2: return std::atan2(arg(0), arg(1)) * RAD_TO_DEG;
    case Fn::Sqrt: return std::sqrt(arg(0));
    case Fn::Abs: return std::fabs(arg(0));
    case Fn::Min:
    case Fn::Max: {
      double acc = arg(0);
      for (std::size_t i = 1; i < n; ++i) {
        const double v = arg(i);
        if (f == Fn::Min ? v < acc : v > acc) acc = v;
      }
      return acc;
    }
    case Fn::Pow: return std::pow(arg(0), arg(1));
    case Fn::Exp: return std::exp(arg(0));
    case Fn::Ln: return std::log(arg(0));
    case Fn::Log: return std::log10(arg(0));
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    case Fn::Round: return std::round(arg(0));
    case Fn::Floor: return std::floor(arg(0));
    case Fn::Ceil: return std::ceil(arg(0));
    // Both branches were evaluated before this call, so the choice does not shield an error: if(1,
    // 2, 1/0) fails on the division.
    case Fn::If: return arg(0) == 0 ? arg(2) : arg(1);
    case Fn::Unknown: break;
  }
  return std::unexpected(ExprError::unknown_function(c.name));
}

double apply(BinaryOp op, double l, double r) {
  switch (op) {
    case BinaryOp::Add: return l + r;
    case BinaryOp::Sub: return l - r;
    case BinaryOp::Mul: return l * r;
    case BinaryOp::Div: return l / r;
    // The result takes the sign of the left operand: -7 and 3 give -1.
    case BinaryOp::Rem: return std::fmod(l, r);
    case BinaryOp::Pow: return std::pow(l, r);
    case BinaryOp::Lt: return l < r ? 1 : 0;
    case BinaryOp::Le: return l <= r ? 1 : 0;
    case BinaryOp::Gt: return l > r ? 1 : 0;
    case BinaryOp::Ge: return l >= r ? 1 : 0;
    // The tolerance is absolute: 0.1 + 0.2 equals 0.3, being off by about 5.6e-17, while for large
    // operands it amounts to exact equality. Ne uses the same test, so the two stay opposites.
    case BinaryOp::Eq: return std::fabs(l - r) < 1e-12 ? 1 : 0;
    case BinaryOp::Ne: return std::fabs(l - r) < 1e-12 ? 0 : 1;
  }
  return 0;
}

}  // namespace

std::expected<double, ExprError> eval_expression(const Expr& expr, Lookup lookup) {
  if (expr.empty()) return std::unexpected(ExprError::empty());
  const auto nodes = expr.nodes();
  // Children come before their parents, so one pass in storage order evaluates every operand before
  // its operator, left before right: the order in which a recursive evaluation meets its first error.
  constexpr std::size_t inline_size = 32;
  double inline_values[inline_size];
  std::unique_ptr<double[]> heap;
  double* values = inline_values;
  // Up to 32 nodes fit in the stack array; a larger tree costs one allocation, which `heap` frees
  // on every return path.
  if (nodes.size() > inline_size) {
    heap = std::make_unique<double[]>(nodes.size());
    values = heap.get();
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const ExprNode& node = nodes[i];
    double v = 0;
    if (const auto* num = std::get_if<NumberNode>(&node)) {
      v = num->value;
    } else if (const auto* var = std::get_if<VarNode>(&node)) {
      // The lookup is asked before the constants, so a supplied value named "pi" or "e" hides the
      // built-in one.
      if (const auto found = lookup(var->name)) {
        v = *found;
      } else if (var->name == "pi") {
        v = PI_VALUE;
      } else if (var->name == "e") {
        v = E_VALUE;
      } else {
        return std::unexpected(ExprError::unknown_parameter(var->name));
      }
    } else if (const auto* neg = std::get_if<NegNode>(&node)) {
      v = -values[neg->operand];
    } else if (const auto* bin = std::get_if<BinaryNode>(&node)) {
      v = apply(bin->op, values[bin->left], values[bin->right]);
    } else {
      auto r = call(std::get<CallNode>(node), values);
      if (!r) return r;
      v = *r;
    }
    // Checked at each node, not just at the root, since a later step could hide the problem:
    // 1/(1/0) would end as 0. It also means operands and arguments are finite when used.
    if (!std::isfinite(v)) return std::unexpected(ExprError::non_finite());
    values[i] = v;
  }
  return values[expr.root()];
}

// The tree lives only for this call; a syntax error returns before any name is looked up.
std::expected<double, ExprError> evaluate_expression_text(Lookup values, std::string_view text) {
  auto parsed = parse_expression(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return eval_expression(*parsed, values);
}

}  // namespace vx::expr
