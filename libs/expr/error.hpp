#pragma once
// The one error value of the expression language: syntax, evaluation and parameter-table errors.
#include <cstdint>
#include <string>

#include "pennox/i18n/text.hpp"

namespace vx::expr {

enum class ExprErrorKind : std::uint8_t {
  Empty,
  UnexpectedChar,      // text: the character, operator or number literal
  MissingParen,
  UnknownParameter,    // text: the name
  UnknownFunction,     // text: the name
  Arity,               // text: the function name; count: the expected count ("1", "2", "3", "1+")
  NonFinite,
  CircularDependency,  // text: the path, "a -> b -> a"
  InvalidName,         // text: the name
  DuplicateName,       // text: the name
  TooDeep,             // the text nests deeper than the parser accepts
};

struct ExprError {
  ExprErrorKind kind = ExprErrorKind::Empty;
  std::string text;
  std::string count;

  static ExprError empty() { return {ExprErrorKind::Empty, {}, {}}; }
  static ExprError unexpected_char(std::string text) {
    return {ExprErrorKind::UnexpectedChar, std::move(text), {}};
  }
  static ExprError missing_paren() { return {ExprErrorKind::MissingParen, {}, {}}; }
  static ExprError unknown_parameter(std::string name) {
    return {ExprErrorKind::UnknownParameter, std::move(name), {}};
  }
  static ExprError unknown_function(std::string name) {
    return {ExprErrorKind::UnknownFunction, std::move(name), {}};
  }
  static ExprError arity(std::string name, std::string count) {
    return {ExprErrorKind::Arity, std::move(name), std::move(count)};
  }
  static ExprError non_finite() { return {ExprErrorKind::NonFinite, {}, {}}; }
  static ExprError circular_dependency(std::string path) {
    return {ExprErrorKind::CircularDependency, std::move(path), {}};
  }
  static ExprError invalid_name(std::string name) {
    return {ExprErrorKind::InvalidName, std::move(name), {}};
  }
  static ExprError duplicate_name(std::string name) {
    return {ExprErrorKind::DuplicateName, std::move(name), {}};
  }
  static ExprError too_deep() { return {ExprErrorKind::TooDeep, {}, {}}; }

  bool operator==(const ExprError&) const = default;
};

// Both halves of the error's text, with the carried texts inserted.
i18n::TextPair expression_error_texts(const ExprError& error);

// The error's text in the current language (MODEL_ENGLISH): the form in which an expression error is
// shown everywhere, panels and tool answers alike.
std::string expression_error_text(const ExprError& error);

}  // namespace vx::expr
