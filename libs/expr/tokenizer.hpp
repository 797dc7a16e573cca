#pragma once
// Splits an expression text into tokens.
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "expr/error.hpp"

namespace vx::expr {

enum class TokenKind : std::uint8_t { Number, Ident, Op, LParen, RParen, Separator };

// `text` points into the tokenized text: the name of an Ident, the operator of an Op, the literal as
// written of a Number (with its unit, when one follows: "30 deg", whose value is then in millimetres or
// degrees). Tokens are valid while that text lives.
struct Token {
  TokenKind kind = TokenKind::Number;
  double value = 0;
  std::string_view text;

  bool operator==(const Token&) const = default;
};

// Every token of the text, or the first error (Empty for a text without tokens).
std::expected<std::vector<Token>, ExprError> tokenize(std::string_view text);

}  // namespace vx::expr
