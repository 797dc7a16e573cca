/*
 * Turns the text of a control script into statements, and a statement's words into JSON arguments.
 * parse_script gathers lines until BracketDepth reports nothing open, then has tokenize_statement
 * split them and takes off a leading "name =". At run time parse_key_value_arguments builds the
 * argument object from the remaining words, resolving each value against the variables that
 * set_script_variable stores. The two scanners must agree on quotes and escapes, since one decides
 * where a statement ends and the other how it is split. Errors come back as text, with the
 * starting line added by parse_script.
 */
#include "control/script.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "control/wire.hpp"
#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::control {
namespace {

// The code point at `i` and its length in bytes; a byte that starts no valid sequence is taken alone.
struct CodePoint {
  // Negative for an ill-formed sequence, as U8_NEXT reports it.
  UChar32 c;
  std::size_t size;
};

CodePoint code_point_at(std::string_view text, std::size_t i) {
  std::int32_t at = static_cast<std::int32_t>(i);
  UChar32 c;
  // U8_NEXT moves `at` past the sequence it read, so the difference from `i` is the length.
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), at, static_cast<std::int32_t>(text.size()), c);
  return {c, static_cast<std::size_t>(at) - i};
}

// Letters, digits and other numbers of any script, and "_". A dot is refused, which keeps names
// apart from the path segments that lookup_script_variable splits at dots.
bool is_name_char(UChar32 c) {
  if (c == '_') return true;
  if (c < 0) return false;
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Only an ASCII digit is refused as the first character; "2a" is no name, "a2" is one.
bool is_name(std::string_view word) {
  if (word.empty() || (word[0] >= '0' && word[0] <= '9')) return false;
  for (std::size_t i = 0; i < word.size();) {
    auto cp = code_point_at(word, i);
    if (!is_name_char(cp.c)) return false;
    i += cp.size;
  }
  return true;
}

std::string line_error(std::uint32_t line, std::string_view message) {
  return std::string(i18n::ui("ligne ", "line ")) + std::to_string(line) + " : " + std::string(message);
}

// A string gives its bare characters, without JSON quotes, so that it can be spliced into other
// text; other values give compact JSON.
std::string json_text(const Json& v) { return v.is_string() ? v.get<std::string>() : record::to_compact(v); }

}  // namespace

// State carries over between calls, so a quote or bracket opened on one line is still open on the
// next. The kinds of bracket are not matched against each other, and surplus closers take the
// depth below zero.
void BracketDepth::add(std::string_view text) {
  for (const char c : text) {
    switch (quote_) {
      case Quote::None:
        if (c == '"')
          quote_ = Quote::Double;
        else if (c == '\'')
          quote_ = Quote::Single;
        else if (c == '[' || c == '{')
          ++depth_;
        else if (c == ']' || c == '}')
          --depth_;
        break;
      case Quote::Double:
        if (escaped_)
          escaped_ = false;
        else if (c == '\\')
          escaped_ = true;
        else if (c == '"')
          quote_ = Quote::None;
        break;
      case Quote::Single:
        if (c == '\'') quote_ = Quote::None;
        break;
    }
  }
}

// Splits at white space outside quotes and brackets. Adjacent parts join into one word: name="a b"
// gives the single word name=a b, and {"k": "a b"} stays whole with its quotes.
std::expected<std::vector<std::string>, std::string> tokenize_statement(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool started = false;
  std::size_t depth = 0;
  auto finish = [&] {
    // `started` lets an empty quoted part through: "" gives an empty word although no character
    // was added.
    if (started || !word.empty()) words.push_back(std::move(word));
    word.clear();
    started = false;
  };
  for (std::size_t i = 0; i < text.size();) {
    auto cp = code_point_at(text, i);
    // Comparing one byte is enough for the marks below: they are ASCII, and the bytes of a longer
    // UTF-8 sequence are never in that range.
    char c = text[i];
    if (is_white_space(cp.c)) {
      if (depth == 0) {
        finish();
      } else {
        // White space inside brackets belongs to the JSON value and must not split it.
        word.append(text.substr(i, cp.size));
      }
      i += cp.size;
      continue;
    }
    if (c == '[' || c == '{') {
      word += c;
      ++depth;
      ++i;
    } else if (c == ']' || c == '}') {
      word += c;
      // The unsigned depth stops at zero, so a stray closer is plain text and does not disturb the
      // splitting after it.
      if (depth > 0) --depth;
      ++i;
    } else if (c == '"' && depth == 0) {
      // A quoted part: the quotes go, a few escapes apply.
      started = true;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char q = text[i];
        if (q == '"') {
          closed = true;
          ++i;
          break;
        }
        if (q == '\\' && i + 1 < text.size()) {
          char n = text[i + 1];
          if (n == '"' || n == '\\') {
            word += n;
            i += 2;
            continue;
          }
          if (n == 't' || n == 'n') {
            word += n == 't' ? '\t' : '\n';
            i += 2;
            continue;
          }
        }
        // A backslash before any other character stays as written: "\d" gives both characters.
        word += q;
        ++i;
      }
      if (!closed) return std::unexpected(std::string(i18n::ui("guillemet double non ferme", "unclosed double quote")));
    } else if (c == '"') {
      // Inside brackets the part stays a JSON string, quotes and escapes included.
      word += c;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char q = text[i];
        if (q == '\\' && i + 1 < text.size()) {
          // The pair is copied whole, so an escaped quote is not taken for the end of the string;
          // the JSON reader decodes it later.
          word.append(text.substr(i, 2));
          i += 2;
          continue;
        }
        word += q;
        ++i;
        if (q == '"') {
          closed = true;
          break;
        }
      }
      if (!closed) return std::unexpected(std::string(i18n::ui("guillemet double non ferme", "unclosed double quote")));
    } else if (c == '\'') {
      started = true;
      // Nothing is escaped between single quotes, and they are dropped even inside brackets.
      // '{"a": 1}' gives the word {"a": 1}.
      std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos)
        return std::unexpected(std::string(i18n::ui("guillemet simple non ferme", "unclosed single quote")));
      word.append(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      word.append(text.substr(i, cp.size));
      i += cp.size;
    }
  }
  finish();
  return words;
}

std::expected<std::vector<ScriptStatement>, std::string> parse_script(std::string_view text) {
  std::vector<ScriptStatement> out;
  std::string pending;
  BracketDepth depth;
  std::uint32_t start = 0;
  std::uint32_t number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string_view raw = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    ++number;
    std::string_view line = trim_white_space(raw);
    // Blank lines and "#" lines are skipped only between statements; inside an open one they are
    // part of its text.
    if (pending.empty()) {
      if (line.empty() || line.front() == '#') continue;
      start = number;
    }
    pending.append(line);
    pending += '\n';
    depth.add(line);
    // The line feed is counted too: a backslash ending a line inside double quotes then escapes
    // it, and not the first character of the next line, just as tokenize_statement will see it.
    depth.add("\n");
    // Zero or less completes the statement, so a surplus closer does not make it swallow the
    // following lines.
    if (depth.open() > 0) continue;
    auto words = tokenize_statement(pending);
    if (!words) return std::unexpected(line_error(start, words.error()));
    ScriptStatement statement;
    statement.line = start;
    // The "=" must stand as a word of its own: "x = ping" sets the target x, while "x=ping" is a
    // single word and stays in the command.
    if (words->size() >= 2 && (*words)[1] == "=" && is_name((*words)[0])) {
      statement.target = std::move((*words)[0]);
      words->erase(words->begin(), words->begin() + 2);
    }
    // Reached by "x =", where nothing is left after the target.
    if (words->empty()) return std::unexpected(line_error(start, i18n::ui("commande manquante", "missing command")));
    statement.words = std::move(*words);
    out.push_back(std::move(statement));
    pending.clear();
    depth = {};
  }
  if (!pending.empty())
    return std::unexpected(line_error(start, i18n::ui("crochet ou accolade non ferme", "unclosed bracket or brace")));
  return out;
}

Json parse_json_or_text(std::string_view text) {
  auto v = record::parse(text);
  if (v) return std::move(*v);
  return Json(std::string(text));
}

// Walks one segment at a time. For "r.items.0", dot goes from 1 to 7 to none, giving the variable
// "r", its member "items", then element 0. A missing member, a bad or too large index, or a step
// into a plain value gives nothing.
std::optional<Json> lookup_script_variable(std::string_view path, const ScriptVariables& variables) {
  std::size_t dot = path.find('.');
  auto it = variables.find(path.substr(0, dot));
  if (it == variables.end()) return std::nullopt;
  const Json* current = &it->second;
  while (dot != std::string_view::npos) {
    std::size_t next = path.find('.', dot + 1);
    std::string_view segment =
        path.substr(dot + 1, next == std::string_view::npos ? std::string_view::npos : next - dot - 1);
    dot = next;
    if (current->is_array()) {
      // One leading "+" is accepted before an index; from_chars itself would refuse it.
      std::string_view digits = segment.starts_with('+') ? segment.substr(1) : segment;
      std::size_t index = 0;
      if (digits.empty() || digits.front() == '-' || digits.front() == '+') return std::nullopt;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (ec != std::errc() || end != digits.data() + digits.size() || index >= current->size())
        return std::nullopt;
      current = &(*current)[index];
    } else if (current->is_object()) {
      auto m = current->find(std::string(segment));
      if (m == current->end()) return std::nullopt;
      current = &*m;
    } else {
      return std::nullopt;
    }
  }
  return *current;
}

std::expected<Json, std::string> resolve_script_value(std::string_view text,
                                                      const ScriptVariables& variables) {
  // A value that is wholly "$path" is returned as stored, keeping its type: a string "42" stays a
  // string and is not read again as JSON.
  if (text.starts_with('$') && (text.size() == 1 || text[1] != '{')) {
    std::string_view path = text.substr(1);
    auto v = lookup_script_variable(path, variables);
    if (!v)
      return std::unexpected(std::string(i18n::ui("reference inconnue : $", "unknown reference : $")) +
                             std::string(path));
    return std::move(*v);
  }
  if (text.find("${") == std::string_view::npos) return parse_json_or_text(text);
  std::string built;
  std::size_t at = 0;
  for (;;) {
    // The search runs over the original text, so a "${" inside an inserted value is not expanded.
    std::size_t open = text.find("${", at);
    if (open == std::string_view::npos) {
      built.append(text.substr(at));
      break;
    }
    built.append(text.substr(at, open - at));
    std::size_t close = text.find('}', open + 2);
    if (close == std::string_view::npos)
      return std::unexpected(std::string(i18n::ui("${ non ferme : ", "unclosed ${ : ")) + std::string(text));
    std::string_view path = text.substr(open + 2, close - open - 2);
    auto v = lookup_script_variable(path, variables);
    if (!v)
      return std::unexpected(std::string(i18n::ui("reference inconnue : ${", "unknown reference : ${")) +
                             std::string(path) + "}");
    built += json_text(*v);
    at = close + 1;
  }
  // The assembled text is read as JSON again: with n = 4, "${n}2" becomes "42" and then the number
  // 42.
  return parse_json_or_text(built);
}

std::expected<Json, std::string> parse_key_value_arguments(std::span<const std::string> words,
                                                           const ScriptVariables& variables) {
  Json args = Json::object();
  std::vector<std::string_view> seen;
  for (const auto& word : words) {
    // The first "=" separates, so "expr=a=b" gives the name "expr" and the value "a=b". An empty
    // value is allowed, an empty name is not.
    std::size_t eq = word.find('=');
    if (eq == std::string::npos)
      return std::unexpected(std::string(i18n::ui("argument sans '=' : ", "argument without '=' : ")) + word);
    if (eq == 0)
      return std::unexpected(std::string(i18n::ui("argument sans nom : ", "argument without a name : ")) + word);
    auto value = resolve_script_value(std::string_view(word).substr(eq + 1), variables);
    if (!value) return std::unexpected(std::move(value.error()));
    std::string_view key = std::string_view(word).substr(0, eq);
    // A name written twice would silently keep the last value.
    if (std::find(seen.begin(), seen.end(), key) != seen.end())
      return std::unexpected(repeated_argument_text(std::array{std::string(key)}));
    // Stored before the loop below shortens `key`, so the full dotted name is what later words are
    // compared with. The views stay valid because `words` owns the characters.
    seen.push_back(key);
    Json* target = &args;
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.')) {
      // Indexing creates a missing member, which then becomes an object; one already there is
      // kept, so "a.b=1 a.c=2" gives {"a":{"b":1,"c":2}}.
      Json& next = (*target)[std::string(key.substr(0, dot))];
      if (!next.is_object()) next = Json::object();
      target = &next;
      key.remove_prefix(dot + 1);
    }
    (*target)[std::string(key)] = std::move(*value);
  }
  return args;
}

// A name used again replaces its earlier value. The map's transparent comparison finds a
// string_view directly, so a string is built only for a new name.
void set_script_variable(ScriptVariables& variables, std::string_view name, Json value) {
  auto it = variables.find(name);
  if (it != variables.end())
    it->second = std::move(value);
  else
    variables.emplace(std::string(name), std::move(value));
}

}  // namespace vx::control
