/*
 * Turns an error value into a pair of texts, French first and English second. The kind selects the
 * wording, and the carried text or count is inserted where that kind uses one. The single-language
 * form builds the same pair and keeps the half that model() selects.
 */
#include "expr/error.hpp"

namespace vx::expr {
namespace {

// French quotes carry one ordinary space on each side of the inserted text.
std::string fr_quoted(std::string_view head, const std::string& text) {
  std::string out(head);
  out += " \u00ab ";
  out += text;
  out += " \u00bb";
  return out;
}

// The text goes in unescaped: "invalid name" with 1x gives invalid name "1x".
std::string en_quoted(std::string_view head, const std::string& text) {
  std::string out(head);
  out += " \"";
  out += text;
  out += '"';
  return out;
}

}  // namespace

i18n::TextPair expression_error_texts(const ExprError& e) {
  switch (e.kind) {
    case ExprErrorKind::Empty:
      return {"expression vide", "empty expression"};
    case ExprErrorKind::UnexpectedChar:
      return {fr_quoted("caractere inattendu", e.text), en_quoted("unexpected character", e.text)};
    case ExprErrorKind::MissingParen:
      return {"parenthese manquante", "missing parenthesis"};
    case ExprErrorKind::UnknownParameter:
      return {fr_quoted("parametre inconnu", e.text), en_quoted("unknown parameter", e.text)};
    case ExprErrorKind::UnknownFunction:
      return {fr_quoted("fonction inconnue", e.text), en_quoted("unknown function", e.text)};
    case ExprErrorKind::Arity:
      // The count is a string so that it can be open-ended: "min" with "1+" reads "min expects 1+
      // argument(s)".
      return {e.text + " attend " + e.count + " argument(s)",
              e.text + " expects " + e.count + " argument(s)"};
    case ExprErrorKind::NonFinite:
      return {"resultat non fini", "non-finite result"};
    case ExprErrorKind::CircularDependency:
      return {"dependance circulaire : " + e.text, "circular dependency: " + e.text};
    case ExprErrorKind::InvalidName:
      return {fr_quoted("nom invalide", e.text), en_quoted("invalid name", e.text)};
    case ExprErrorKind::DuplicateName:
      return {fr_quoted("nom en double", e.text), en_quoted("duplicate name", e.text)};
    case ExprErrorKind::TooDeep:
      return {"expression trop imbriquee", "expression nested too deeply"};
  }
  // The switch has no default, which lets a compiler warn about a kind without a case; this return
  // serves values outside the enumeration.
  return {"expression vide", "empty expression"};
}

std::string expression_error_text(const ExprError& error) {
  return std::string(expression_error_texts(error).model());
}

}  // namespace vx::expr
