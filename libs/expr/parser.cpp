#include "expr/parser.hpp"

#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "expr/tokenizer.hpp"
#include "pennox/i18n/number.hpp"

namespace vx::expr {

namespace detail {
struct ExprBuilder {
  static void reserve(Expr& e, std::size_t n) { e.nodes_.reserve(n); }
  static NodeIndex push(Expr& e, ExprNode node) {
    e.nodes_.push_back(std::move(node));
    return static_cast<NodeIndex>(e.nodes_.size() - 1);
  }
};
}  // namespace detail

namespace {

// A failed step returns FAILED and leaves its error in the parser. Keeping the error out of the return
// values keeps each level's stack frame small.
constexpr NodeIndex FAILED = UINT32_MAX;

// A leftover number as people write it: shortest round-trip digits, never an exponent; one with a unit
// as it was written, since its value is converted.
std::string plain_number(const Token& t) {
  const bool unit = !t.text.empty() && t.text.back() >= 'a' && t.text.back() <= 'z';
  if (!std::isfinite(t.value) || unit) return std::string(t.text);
  return i18n::plain_number(t.value);
}

std::string leftover_text(const Token& t) {
  switch (t.kind) {
    case TokenKind::Number:
      return plain_number(t);
    case TokenKind::LParen:
      return "(";
    case TokenKind::Separator:
      return ",";
    default:
      return std::string(t.text);
  }
}

class Parser {
 public:
  explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {
    detail::ExprBuilder::reserve(out_, tokens.size());  // never more nodes than tokens
  }

  std::expected<Expr, ExprError> run() {
    if (expression() == FAILED) return std::unexpected(std::move(error_));
    if (pos_ < tokens_.size()) {
      const Token& t = tokens_[pos_];
      if (t.kind == TokenKind::RParen) return std::unexpected(ExprError::missing_paren());
      return std::unexpected(ExprError::unexpected_char(leftover_text(t)));
    }
    return std::move(out_);
  }

 private:
  bool at(TokenKind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }

  bool at_op(std::string_view op) const {
    return pos_ < tokens_.size() && tokens_[pos_].kind == TokenKind::Op && tokens_[pos_].text == op;
  }

  // Nodes are built out of line so that their temporaries stay off the frames of the recursion.
  [[gnu::noinline]] NodeIndex push(ExprNode node) {
    return detail::ExprBuilder::push(out_, std::move(node));
  }
  [[gnu::noinline]] NodeIndex push_number(double value) { return push(NumberNode{value}); }
  [[gnu::noinline]] NodeIndex push_var(std::string_view name) {
    return push(VarNode{std::string(name)});
  }
  [[gnu::noinline]] NodeIndex push_neg(NodeIndex operand) { return push(NegNode{operand}); }
  [[gnu::noinline]] NodeIndex push_binary(NodeIndex l, NodeIndex r, BinaryOp op) {
    return push(BinaryNode{l, r, op});
  }
  [[gnu::noinline]] NodeIndex push_call(std::string_view name, std::vector<NodeIndex>& args) {
    return push(CallNode{std::string(name), std::move(args)});
  }
  // For the errors that carry nothing.
  [[gnu::noinline]] NodeIndex fail(ExprErrorKind kind) {
    error_ = ExprError{kind, {}, {}};
    return FAILED;
  }
  [[gnu::noinline]] NodeIndex fail_unexpected(std::string_view text) {
    error_ = ExprError::unexpected_char(std::string(text));
    return FAILED;
  }

  // Binding levels of the binary operators (higher binds tighter), or -1 for any other token.
  static int level_of(const Token& t, BinaryOp& op) {
    if (t.kind != TokenKind::Op) return -1;
    const std::string_view s = t.text;
    if (s == "<") op = BinaryOp::Lt;
    else if (s == "<=") op = BinaryOp::Le;
    else if (s == ">") op = BinaryOp::Gt;
    else if (s == ">=") op = BinaryOp::Ge;
    else if (s == "==") op = BinaryOp::Eq;
    else if (s == "!=") op = BinaryOp::Ne;
    else if (s == "+") op = BinaryOp::Add;
    else if (s == "-") op = BinaryOp::Sub;
    else if (s == "*") op = BinaryOp::Mul;
    else if (s == "/") op = BinaryOp::Div;
    else if (s == "%") op = BinaryOp::Rem;
    else return -1;
    switch (op) {
      case BinaryOp::Add:
      case BinaryOp::Sub:
        return 1;
      case BinaryOp::Mul:
      case BinaryOp::Div:
      case BinaryOp::Rem:
        return 2;
      default:
        return 0;
    }
  }

  NodeIndex expression() { return binary_from(0); }

  // Comparisons (level 0), then sums (1), then products (2), each grouped from the left: an operand
  // takes every following operator that binds tighter than the one before it. This consumes tokens
  // exactly as one function per level would, with one frame instead of three per nesting.
  NodeIndex binary_from(int min_level) {
    NodeIndex l = unary();
    while (l != FAILED && pos_ < tokens_.size()) {
      BinaryOp op{};
      const int level = level_of(tokens_[pos_], op);
      if (level < min_level) break;
      ++pos_;
      const NodeIndex r = binary_from(level + 1);
      l = r == FAILED ? FAILED : push_binary(l, r, op);
    }
    return l;
  }

  // Every way of nesting (signs, powers, parentheses, call arguments) passes through here, so this
  // one count bounds the depth of the descent.
  NodeIndex unary() {
    if (depth_ >= MAX_NESTING) return fail(ExprErrorKind::TooDeep);
    ++depth_;
    NodeIndex r = FAILED;
    if (at_op("-")) {
      ++pos_;
      r = unary();
      if (r != FAILED) r = push_neg(r);
    } else if (at_op("+")) {
      ++pos_;
      r = unary();
    } else {
      r = power();
    }
    --depth_;
    return r;
  }

  NodeIndex power() {
    const NodeIndex base = primary();
    if (base == FAILED || !at_op("^")) return base;
    ++pos_;
    const NodeIndex exponent = unary();
    return exponent == FAILED ? FAILED : push_binary(base, exponent, BinaryOp::Pow);
  }

  NodeIndex primary() {
    if (pos_ >= tokens_.size()) return fail(ExprErrorKind::Empty);
    const Token& t = tokens_[pos_];
    switch (t.kind) {
      case TokenKind::Number:
        ++pos_;
        return push_number(t.value);
      case TokenKind::Ident:
        ++pos_;
        if (at(TokenKind::LParen)) {
          ++pos_;
          return call(t.text);
        }
        return push_var(t.text);
      case TokenKind::LParen: {
        ++pos_;
        const NodeIndex inner = expression();
        if (inner == FAILED) return FAILED;
        if (!at(TokenKind::RParen)) return fail(ExprErrorKind::MissingParen);
        ++pos_;
        return inner;
      }
      case TokenKind::RParen:
        return fail(ExprErrorKind::MissingParen);
      case TokenKind::Separator:
        return fail_unexpected(",");
      case TokenKind::Op:
        break;
    }
    return fail_unexpected(t.text);
  }

  // After the name and its opening parenthesis.
  [[gnu::noinline]] NodeIndex call(std::string_view name) {
    std::vector<NodeIndex> args;
    if (at(TokenKind::RParen)) {
      ++pos_;
      return push_call(name, args);
    }
    for (;;) {
      const NodeIndex arg = expression();
      if (arg == FAILED) return FAILED;
      args.push_back(arg);
      if (at(TokenKind::Separator)) {
        ++pos_;
        continue;
      }
      if (at(TokenKind::RParen)) {
        ++pos_;
        return push_call(name, args);
      }
      return fail(ExprErrorKind::MissingParen);
    }
  }

  const std::vector<Token>& tokens_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  Expr out_;
  ExprError error_;
};

}  // namespace

std::expected<Expr, ExprError> parse_expression(std::string_view text) {
  auto tokens = tokenize(text);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  return Parser(*tokens).run();
}

}  // namespace vx::expr
