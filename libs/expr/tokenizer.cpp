#include "expr/tokenizer.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "expr/chars.hpp"

namespace vx::expr {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Which way a literal left the double range: true when its magnitude is too large, false when it is
// too small. Only asked once the conversion has reported the range error.
bool overflows(std::string_view run) {
  long long order = 0;  // decimal exponent of the first significant digit
  long long zeros_after_point = 0;
  bool found = false;
  bool after_point = false;
  std::size_t i = 0;
  for (; i < run.size() && run[i] != 'e' && run[i] != 'E'; ++i) {
    const char c = run[i];
    if (c == '.') {
      after_point = true;
    } else if (!found) {
      if (c != '0') {
        found = true;
        order = after_point ? -(zeros_after_point + 1) : 0;
      } else if (after_point) {
        ++zeros_after_point;
      }
    } else if (!after_point) {
      ++order;
    }
  }
  if (i < run.size()) {
    ++i;
    bool negative = false;
    if (run[i] == '+' || run[i] == '-') negative = run[i++] == '-';
    long long exponent = 0;
    for (; i < run.size(); ++i) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (run[i] - '0');
    }
    order += negative ? -exponent : exponent;
  }
  return order > 0;
}

// A run of digits and points with an optional exponent, as a correctly rounded double.
std::optional<double> convert(std::string_view run) {
  int points = 0;
  for (char c : run) {
    if (c == 'e' || c == 'E') break;
    if (c == '.') ++points;
  }
  if (points > 1) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
  if (end != run.data() + run.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    return overflows(run) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (ec != std::errc{}) return std::nullopt;
  return value;
}

// What a unit written after a number multiplies it by: lengths come out in millimetres, angles in
// degrees, the units evaluation works in.
std::optional<double> unit_factor(std::string_view word) {
  static constexpr std::pair<std::string_view, double> units[] = {
      {"mm", 1.0}, {"cm", 10.0}, {"m", 1000.0}, {"in", 25.4}, {"deg", 1.0}, {"rad", 180.0 / std::numbers::pi},
  };
  for (const auto& [name, factor] : units) {
    if (name == word) return factor;
  }
  return std::nullopt;
}

// The end of the name that starts at `i`, or `i` when none does.
std::size_t name_end(std::string_view text, std::size_t i) {
  std::size_t j = i;
  if (j >= text.size() || !detail::is_name_start(detail::next_char(text, j))) return i;
  while (j < text.size()) {
    std::size_t next = j;
    if (!detail::is_name_char(detail::next_char(text, next))) break;
    j = next;
  }
  return j;
}

// A unit after a number, with or without blanks between: the end of the unit and its factor. Any other
// name stays a token of its own, which no grammar rule accepts after a number.
std::optional<std::pair<std::size_t, double>> unit_after(std::string_view text, std::size_t i) {
  std::size_t start = i;
  while (start < text.size()) {
    std::size_t next = start;
    if (!detail::is_white_space(detail::next_char(text, next))) break;
    start = next;
  }
  const std::size_t end = name_end(text, start);
  if (end == start) return std::nullopt;
  const auto factor = unit_factor(text.substr(start, end - start));
  if (!factor) return std::nullopt;
  return std::make_pair(end, *factor);
}

}  // namespace

std::expected<std::vector<Token>, ExprError> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  const std::size_t n = text.size();
  tokens.reserve(std::min<std::size_t>(n, 32));
  std::size_t i = 0;
  while (i < n) {
    const std::size_t start = i;
    const char32_t c = detail::next_char(text, i);
    if (detail::is_white_space(c)) continue;

    if ((c >= '0' && c <= '9') || (c == '.' && i < n && digit(text[i]))) {
      std::size_t j = start;
      while (j < n && (digit(text[j]) || text[j] == '.')) ++j;
      if (j < n && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < n && digit(text[k])) {
          while (k < n && digit(text[k])) ++k;
          j = k;
        }
      }
      const std::string_view run = text.substr(start, j - start);
      const auto value = convert(run);
      if (!value) return std::unexpected(ExprError::unexpected_char(std::string(run)));
      if (const auto unit = unit_after(text, j)) {
        tokens.push_back({TokenKind::Number, *value * unit->second, text.substr(start, unit->first - start)});
        i = unit->first;
        continue;
      }
      tokens.push_back({TokenKind::Number, *value, run});
      i = j;
      continue;
    }

    if (detail::is_name_start(c)) {
      const std::size_t j = name_end(text, start);
      tokens.push_back({TokenKind::Ident, 0, text.substr(start, j - start)});
      i = j;
      continue;
    }

    if ((c == '<' || c == '>' || c == '=' || c == '!') && i < n && text[i] == '=') {
      tokens.push_back({TokenKind::Op, 0, text.substr(start, 2)});
      i = start + 2;
      continue;
    }
    switch (c) {
      case '%':
      case '*':
      case '+':
      case '-':
      case '/':
      case '<':
      case '>':
      case '^':
        tokens.push_back({TokenKind::Op, 0, text.substr(start, 1)});
        continue;
      case '(':
        tokens.push_back({TokenKind::LParen, 0, text.substr(start, 1)});
        continue;
      case ')':
        tokens.push_back({TokenKind::RParen, 0, text.substr(start, 1)});
        continue;
      case ',':
      case ';':
        tokens.push_back({TokenKind::Separator, 0, text.substr(start, 1)});
        continue;
      default:
        break;
    }
    // A malformed byte sequence is reported as the replacement character, so that the error's text
    // stays valid UTF-8.
    if (c == 0xFFFD) return std::unexpected(ExprError::unexpected_char("\uFFFD"));
    return std::unexpected(ExprError::unexpected_char(std::string(text.substr(start, i - start))));
  }
  if (tokens.empty()) return std::unexpected(ExprError::empty());
  return tokens;
}

}  // namespace vx::expr
