/*
 * Turns JSON text into a Json tree by recursive descent over one Scanner, whose index i_ every
 * reader moves forward. parse() asks parse_value for a single value; it looks at the next byte and
 * hands over to the word, string, number, array or object reader, and the last two call it again
 * for what they contain. A reader that fails fills err and returns false, and its callers pass
 * that straight up, so the position in the message comes from i_ at the failure. Strings and words
 * are entered after their first byte, numbers, arrays and objects while still on it.
 * parse_error_text later puts these messages into French by matching their English words.
 */
#include "record/parser.hpp"

#include "pennox/i18n/text.hpp"
#include "pennox/i18n/utf8.hpp"
#include "record/ascii_scan.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vx::record {

std::string Scanner::error_at(std::string_view message, std::size_t index) const {
  std::size_t line = 1, column = 0;
  for (std::size_t k = 0; k < index && k < text_.size(); ++k) {
    if (text_[k] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  std::string s(message);
  s += " at line ";
  s += std::to_string(line);
  s += " column ";
  s += std::to_string(column);
  return s;
}

// The English side of the table must equal, byte for byte, the messages passed to error and
// peek_error: a message reworded in only one place is no longer found and comes back in English.
std::string parse_error_text(std::string_view message) {
  if (i18n::model_english()) return std::string(message);
  static constexpr std::pair<std::string_view, std::string_view> words[] = {
      {"EOF while parsing a value", "fin du texte au lieu d'une valeur"},
      {"EOF while parsing a list", "fin du texte dans une liste"},
      {"EOF while parsing an object", "fin du texte dans un objet"},
      {"EOF while parsing a string", "fin du texte dans une chaine"},
      {"expected `,` or `]`", "`,` ou `]` attendu"},
      {"expected `,` or `}`", "`,` ou `}` attendu"},
      {"expected `:`", "`:` attendu"},
      {"key must be a string", "la cle doit etre une chaine"},
      {"expected value", "valeur attendue"},
      {"expected ident", "mot attendu (true, false ou null)"},
      {"invalid number", "nombre invalide"},
      {"number out of range", "nombre hors limites"},
      {"recursion limit exceeded", "imbrication trop profonde"},
      {"trailing characters", "caracteres en trop apres la valeur"},
      {"trailing comma", "virgule en trop"},
      {"control character (\\u0000-\\u001F) found while parsing a string", "caractere de controle dans une chaine"},
      {"invalid escape", "echappement invalide"},
      {"invalid unicode code point", "point de code Unicode invalide"},
      {"lone leading surrogate in hex escape", "demi-code de substitution isole"},
      {"lone trailing surrogate in hex escape", "demi-code de substitution isole"},
      {"unexpected end of hex escape", "echappement hexadecimal incomplet"},
  };
  // The position is appended last, hence the search from the end. Without one, `at` is npos,
  // substr takes the whole message, and the translation is returned without a place.
  const std::size_t at = message.rfind(" at line ");
  const std::string_view what = message.substr(0, at);
  std::string out;
  for (const auto& [en, fr] : words)
    if (what == en) out = fr;
  // Not the reader's: a text of ours, already in the language.
  if (out.empty()) return std::string(message);
  if (at == std::string_view::npos) return out;
  const std::string_view place = message.substr(at + 9);
  const std::size_t column = place.find(" column ");
  if (column == std::string_view::npos) return out;
  return out + " a la ligne " + std::string(place.substr(0, column)) + ", colonne " +
         std::string(place.substr(column + 8));
}

bool Scanner::parse_ident(std::string_view rest, std::string& err) {
  for (char want : rest) {
    if (at_end()) {
      err = error("EOF while parsing a value");
      return false;
    }
    // The byte is taken before it is compared, so the error's column counts the wrong byte itself:
    // "nulx" fails at column 4.
    char c = text_[i_++];
    if (c != want) {
      err = error("expected ident");
      return false;
    }
  }
  return true;
}

namespace {

// The members of an array from `from` on (the one there included): the commas outside strings and
// nested values before its closing bracket, one more member each; text that stops first counts nothing
// (the parse then fails anyway).
std::size_t members_ahead(std::string_view text, std::size_t from) {
  std::size_t commas = 0;
  int nested = 0;
  for (std::size_t k = from; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '"') {
      // A backslash skips the byte after it, so an escaped quote does not end the string and
      // commas inside strings stay uncounted.
      for (++k; k < text.size() && text[k] != '"'; ++k)
        if (text[k] == '\\') ++k;
    } else if (c == '[' || c == '{') {
      ++nested;
    } else if (c == ']' || c == '}') {
      // A closing bracket met at nesting 0 is the array's own. For "1,[2,3],4]" the two outer
      // commas give 3 members.
      if (nested-- == 0) return commas + 1;
    } else if (c == ',' && nested == 0) {
      ++commas;
    }
  }
  return 0;
}

}  // namespace

// skip_ws leaves the byte it returns in place, so each case decides whether to take it. Words and
// strings are assigned to out after they succeed, while arrays and objects are filled in place:
// after a false return, out may hold part of a value.
bool Scanner::parse_value(Json& out, std::string& err) {
  int c = skip_ws();
  switch (c) {
    case -1: err = peek_error("EOF while parsing a value"); return false;
    case 'n':
      bump();
      if (!parse_ident("ull", err)) return false;
      out = nullptr;
      return true;
    case 't':
      bump();
      if (!parse_ident("rue", err)) return false;
      out = true;
      return true;
    case 'f':
      bump();
      if (!parse_ident("alse", err)) return false;
      out = false;
      return true;
    case '"': {
      bump();
      std::string s;
      if (!parse_string(s, err)) return false;
      out = std::move(s);
      return true;
    }
    case '[': return parse_array(out, err);
    case '{': return parse_object(out, err);
    default:
      if (c == '-' || (c >= '0' && c <= '9')) return parse_number(out, err);
      err = peek_error("expected value");
      return false;
  }
}

bool Scanner::parse_array(Json& out, std::string& err) {
  // depth starts at 128 and is lowered before the test, so 127 open containers pass and the 128th
  // brings it to 0. Each successful return must raise it again, or neighbouring arrays would add
  // up as if they were nested. The bracket is not taken yet, so the error points at it.
  if (--depth == 0) {
    err = peek_error("recursion limit exceeded");
    return false;
  }
  bump();
  out = Json::array();
  auto& arr = out.get_ref<Json::array_t&>();
  if (skip_ws() == ']') {
    bump();
    ++depth;
    return true;
  }
  // A large array is counted ahead once, when it would grow past 1024 members: growing by doubling
  // would hold the old and the new block at once and leave up to half the last one unused.
  bool counted = false;
  for (;;) {
    if (!counted && arr.size() == arr.capacity() && arr.size() >= 1024) {
      counted = true;
      arr.reserve(arr.size() + members_ahead(text_, i_));
    }
    // The member is parsed directly in its slot, which saves a move. The reference from back()
    // stays valid because the nested call changes the new member, not arr.
    arr.emplace_back();
    if (!parse_value(arr.back(), err)) return false;
    int c = skip_ws();
    if (c == ',') {
      bump();
      // Checked here because parse_value would report the bracket as "expected value" instead.
      if (skip_ws() == ']') {
        err = peek_error("trailing comma");
        return false;
      }
      continue;
    }
    if (c == ']') {
      bump();
      ++depth;
      return true;
    }
    err = peek_error(c == -1 ? "EOF while parsing a list" : "expected `,` or `]`");
    return false;
  }
}

bool Scanner::parse_object(Json& out, std::string& err) {
  if (--depth == 0) {
    err = peek_error("recursion limit exceeded");
    return false;
  }
  bump();
  out = Json::object();
  auto& obj = out.get_ref<Json::object_t&>();
  // c holds the next byte not yet taken and is carried from one turn of the loop to the next, so
  // it must be refreshed by skip_ws before each `continue`.
  int c = skip_ws();
  if (c == '}') {
    bump();
    ++depth;
    return true;
  }
  std::string key;
  for (;;) {
    if (c != '"') {
      err = peek_error(c == -1 ? "EOF while parsing an object" : "key must be a string");
      return false;
    }
    bump();
    key.clear();
    if (!parse_string(key, err)) return false;
    c = skip_ws();
    if (c != ':') {
      err = peek_error(c == -1 ? "EOF while parsing an object" : "expected `:`");
      return false;
    }
    bump();
    Json value;
    if (!parse_value(value, err)) return false;
    // A repeated key replaces the earlier value: {"a":1,"a":2} ends with a = 2. The value is
    // complete by then, since it was parsed into a local.
    obj.insert_or_assign(std::move(key), std::move(value));
    key = std::string();
    c = skip_ws();
    if (c == ',') {
      bump();
      c = skip_ws();
      if (c == '}') {
        err = peek_error("trailing comma");
        return false;
      }
      continue;
    }
    if (c == '}') {
      bump();
      ++depth;
      return true;
    }
    err = peek_error(c == -1 ? "EOF while parsing an object" : "expected `,` or `}`");
    return false;
  }
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


// Length of a valid UTF-8 sequence at s, or 0.
std::size_t utf8_length(std::string_view s) {
  // s must not be empty. The caller comes here with a first byte of 0x80 or more; an ASCII byte
  // would give 0 as well.
  auto b = static_cast<unsigned char>(s[0]);
  // The leading bits give the length: 110 two bytes, 1110 three, 11110 four. A continuation byte
  // in first place matches none and gives 0.
  std::size_t len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || len > s.size()) return 0;
  char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    auto x = static_cast<unsigned char>(s[k]);
    if ((x >> 6) != 2) return 0;
    c = (c << 6) | (x & 0x3F);
  }
  // Refuses code points written longer than needed (C0 80 decodes to 0), those above 0x10FFFF, and
  // encoded surrogates (ED A0 80 decodes to 0xD800).
  if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  return len;
}

}  // namespace

// `run` marks the start of the bytes not yet copied; they are appended in one piece at an escape
// or at the closing quote. out is appended to and not cleared, so callers pass an empty string.
bool Scanner::parse_string(std::string& out, std::string& err) {
  std::size_t run = i_;
  for (;;) {
    i_ = detail::skip_plain_words(text_.data(), i_, text_.size(), true);
    if (i_ >= text_.size()) {
      err = error("EOF while parsing a string");
      return false;
    }
    auto c = static_cast<unsigned char>(text_[i_]);
    if (c == '"') {
      out.append(text_.substr(run, i_ - run));
      ++i_;
      return true;
    }
    if (c < 0x20) {
      err = error("control character (\\u0000-\\u001F) found while parsing a string");
      return false;
    }
    if (c >= 0x80) {
      std::size_t len = utf8_length(text_.substr(i_));
      if (len == 0) {
        err = error("invalid unicode code point");
        return false;
      }
      i_ += len;
      continue;
    }
    // The word-wise skip may stop on an ordinary byte, which is stepped over here and stays part
    // of the run.
    if (c != '\\') {
      ++i_;
      continue;
    }
    out.append(text_.substr(run, i_ - run));
    ++i_;
    if (i_ >= text_.size()) {
      err = error("EOF while parsing a string");
      return false;
    }
    char e = text_[i_++];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        // Reads four hex digits from i_ on. With fewer than four bytes left, i_ moves to the end
        // so that the error names the end of the text.
        auto hex4 = [&](char32_t& v) {
          if (i_ + 4 > text_.size()) {
            i_ = text_.size();
            err = error("EOF while parsing a string");
            return false;
          }
          v = 0;
          for (int k = 0; k < 4; ++k) {
            int h = hex_value(text_[i_++]);
            if (h < 0) {
              err = error("invalid escape");
              return false;
            }
            v = (v << 4) | static_cast<char32_t>(h);
          }
          return true;
        };
        char32_t u;
        if (!hex4(u)) return false;
        // A low surrogate has a meaning only after a high one, whose branch below reads both; one
        // met here stands alone.
        if (u >= 0xDC00 && u <= 0xDFFF) {
          err = error("lone trailing surrogate in hex escape");
          return false;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
          if (i_ + 2 > text_.size() || text_[i_] != '\\' || text_[i_ + 1] != 'u') {
            if (i_ < text_.size()) ++i_;
            err = error("unexpected end of hex escape");
            return false;
          }
          i_ += 2;
          char32_t low;
          if (!hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) {
            err = error("lone leading surrogate in hex escape");
            return false;
          }
          u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        }
        i18n::append_utf8(out, u);
        break;
      }
      default: err = error("invalid escape"); return false;
    }
    // The next run starts after the escape; otherwise its source bytes would be copied behind the
    // decoded character.
    run = i_;
  }
}

// Checks the JSON grammar byte by byte while adding up the integer digits, then picks unsigned,
// signed or float. Floats are converted from the same stretch of text, start to i_.
bool Scanner::parse_number(Json& out, std::string& err) {
  std::size_t start = i_;
  bool negative = false;
  if (peek() == '-') {
    negative = true;
    bump();
  }
  int c = peek();
  if (c < '0' || c > '9') {
    err = c == -1 ? peek_error("EOF while parsing a value") : peek_error("invalid number");
    return false;
  }
  std::uint64_t mag = 0;
  bool overflow = false;
  // A zero must be the whole integer part: "0.5" passes, "01" is an invalid number.
  if (c == '0') {
    bump();
    int d = peek();
    if (d >= '0' && d <= '9') {
      err = peek_error("invalid number");
      return false;
    }
  } else {
    while ((c = peek()) >= '0' && c <= '9') {
      auto digit = static_cast<std::uint64_t>(c - '0');
      // Tests whether mag * 10 + digit would exceed UINT64_MAX without computing it: after
      // 1844674407370955161 a 5 still fits, a 6 does not. From then on mag is meaningless, but the
      // digits must still be taken to find the number's end.
      if (mag > (UINT64_MAX - digit) / 10) overflow = true;
      else mag = mag * 10 + digit;
      bump();
    }
  }
  bool is_float = false;
  if (peek() == '.') {
    is_float = true;
    bump();
    c = peek();
    if (c < '0' || c > '9') {
      err = c == -1 ? peek_error("EOF while parsing a value") : peek_error("invalid number");
      return false;
    }
    while ((c = peek()) >= '0' && c <= '9') bump();
  }
  if (peek() == 'e' || peek() == 'E') {
    is_float = true;
    bump();
    if (peek() == '+' || peek() == '-') bump();
    c = peek();
    if (c < '0' || c > '9') {
      err = c == -1 ? peek_error("EOF while parsing a value") : peek_error("invalid number");
      return false;
    }
    while ((c = peek()) >= '0' && c <= '9') bump();
  }
  if (!is_float && !overflow) {
    if (!negative || mag == 0) {
      out = static_cast<Json::number_unsigned_t>(mag);
      return true;
    }
    // A negative integer may reach 2^63, one more than INT64_MAX. That value is named directly
    // because its positive form does not fit int64_t and cannot be negated; anything larger goes
    // on to the float conversion.
    if (mag <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      out = static_cast<Json::number_integer_t>(mag == static_cast<std::uint64_t>(INT64_MAX) + 1
                                                     ? INT64_MIN
                                                     : -static_cast<std::int64_t>(mag));
      return true;
    }
  }
  double v = 0;
  const char* first = text_.data() + start;
  const char* last = text_.data() + i_;
  auto r = std::from_chars(first, last, v);
  // from_chars gives this same code for too large and too small and leaves v unset, so the result
  // has to be decided from the digits.
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow is an error; a magnitude below the smallest float reads as zero.
    std::string_view tok(first, static_cast<std::size_t>(last - first));
    auto epos = tok.find_first_of("eE");
    long exp = 0;
    if (epos != std::string_view::npos) {
      std::string_view e = tok.substr(epos + 1);
      bool eneg = !e.empty() && e[0] == '-';
      if (!e.empty() && (e[0] == '-' || e[0] == '+')) e.remove_prefix(1);
      // Stops growing once past 100000, so an exponent of any length cannot overflow long.
      for (char d : e) exp = exp > 100000 ? exp : exp * 10 + (d - '0');
      if (eneg) exp = -exp;
    }
    std::string_view mant = tok.substr(0, epos);
    if (!mant.empty() && mant[0] == '-') mant.remove_prefix(1);
    auto dot = mant.find('.');
    long int_digits = static_cast<long>(dot == std::string_view::npos ? mant.size() : dot);
    if (int_digits + exp > 0) {
      err = error("number out of range");
      return false;
    }
    // The sign survives: "-1e-400" reads as -0.0.
    v = negative ? -0.0 : 0.0;
  }
  out = static_cast<Json::number_float_t>(v);
  return true;
}

// Parses in full and drops the tree, so a skipped value must still be valid JSON and counts
// against the same depth limit.
bool Scanner::skip_value(std::string& err) {
  Json ignored;
  return parse_value(ignored, err);
}

std::expected<Json, Error> parse(std::string_view text) {
  Scanner s(text);
  Json v;
  std::string err;
  if (!s.parse_value(v, err)) return std::unexpected(Error{std::move(err), {}});
  if (s.skip_ws() != -1) return std::unexpected(Error{s.peek_error("trailing characters"), {}});
  return v;
}

}  // namespace vx::record
