#include "control/wire.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "pennox/i18n/text.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"
#include "record/repeated_keys.hpp"

namespace vx::control {
namespace {

bool tree_is_valid(const record::Json& v) {
  switch (v.type()) {
    case record::Json::value_t::string:
      return is_valid_utf8(v.get_ref<const std::string&>());
    case record::Json::value_t::array:
      for (const auto& e : v)
        if (!tree_is_valid(e)) return false;
      return true;
    case record::Json::value_t::object:
      for (const auto& [k, e] : v.items())
        if (!is_valid_utf8(k) || !tree_is_valid(e)) return false;
      return true;
    default:
      return true;
  }
}

record::Json mended(const record::Json& v) {
  switch (v.type()) {
    case record::Json::value_t::string:
      return replace_invalid_utf8(v.get_ref<const std::string&>());
    case record::Json::value_t::array: {
      record::Json out = record::Json::array();
      for (const auto& e : v) out.push_back(mended(e));
      return out;
    }
    case record::Json::value_t::object: {
      record::Json out = record::Json::object();
      for (const auto& [k, e] : v.items()) out[replace_invalid_utf8(k)] = mended(e);
      return out;
    }
    default:
      return v;
  }
}

// Members of every object of the tree.
std::size_t member_count(const record::Json& v) {
  std::size_t n = 0;
  if (v.is_object()) {
    n += v.size();
    for (const auto& [k, e] : v.items()) n += member_count(e);
  } else if (v.is_array()) {
    for (const auto& e : v) n += member_count(e);
  }
  return n;
}

// Key occurrences in well-formed JSON text: each member has one colon outside strings.
std::size_t key_count(std::string_view text) {
  std::size_t n = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == ':') {
      ++n;
    }
  }
  return n;
}

std::string dotted(std::span<const std::string> path) {
  std::string text;
  for (const std::string& part : path) text += (text.empty() ? "" : ".") + part;
  return text;
}

// A walk over JSON text that the parser has read (or the opening bytes of such a text), by byte and
// without building values: the raw text of members as the sender wrote them.
class RawWalk {
 public:
  explicit RawWalk(std::string_view text) : t_(text) {}
  std::size_t at() const { return i_; }
  int skip_ws() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
    return i_ < t_.size() ? static_cast<unsigned char>(t_[i_]) : -1;
  }
  void bump() { ++i_; }
  // At a quote: the string's raw text, quotes included.
  std::optional<std::string_view> string() {
    const std::size_t start = i_++;
    while (i_ < t_.size()) {
      if (t_[i_] == '\\') {
        i_ += 2;
      } else if (t_[i_++] == '"') {
        return t_.substr(start, i_ - start);
      }
    }
    return std::nullopt;
  }
  // One value whole; false when the text stops first.
  bool value() {
    const int c = skip_ws();
    if (c == '"') return string().has_value();
    if (c == '[' || c == '{') {
      std::size_t depth = 0;
      while (i_ < t_.size()) {
        const char b = t_[i_];
        if (b == '"') {
          if (!string()) return false;
          continue;
        }
        ++i_;
        if (b == '[' || b == '{') ++depth;
        if ((b == ']' || b == '}') && --depth == 0) return true;
      }
      return false;
    }
    const std::size_t start = i_;
    while (i_ < t_.size() && std::string_view(" \t\n\r,]}").find(t_[i_]) == std::string_view::npos) ++i_;
    return i_ > start;
  }
  std::string_view since(std::size_t start) const { return t_.substr(start, i_ - start); }

 private:
  std::string_view t_;
  std::size_t i_ = 0;
};

// A key's raw text (with its quotes) read as text.
std::string key_text(std::string_view raw) {
  if (raw.find('\\') == std::string_view::npos) return std::string(raw.substr(1, raw.size() - 2));
  auto decoded = record::parse(raw);
  return decoded && decoded->is_string() ? decoded->get<std::string>() : std::string();
}

// At an object's opening brace: `member(key, walk)` at each member's value, which steps over it (true)
// or ends the walk (false). False when the text is no object or stops first.
template <class Member>
bool walk_object(RawWalk& w, Member&& member) {
  if (w.skip_ws() != '{') return false;
  w.bump();
  if (w.skip_ws() == '}') {
    w.bump();
    return true;
  }
  for (;;) {
    if (w.skip_ws() != '"') return false;
    auto key = w.string();
    if (!key || w.skip_ws() != ':') return false;
    w.bump();
    w.skip_ws();
    if (!member(key_text(*key))) return false;
    const int c = w.skip_ws();
    w.bump();
    if (c == '}') return true;
    if (c != ',') return false;
  }
}

std::optional<std::string_view> member_text_in(RawWalk& w, std::string_view key) {
  std::optional<std::string_view> found;
  walk_object(w, [&](const std::string& name) {
    const std::size_t start = w.at();
    if (!w.value()) return false;
    if (name == key) found = w.since(start);
    return true;
  });
  return found;
}

}  // namespace

std::optional<std::string> leading_string_member(std::string_view text, std::string_view key) {
  RawWalk w(text);
  std::optional<std::string> found;
  walk_object(w, [&](const std::string& name) {
    if (name != key) return w.value();
    if (w.skip_ws() == '"')
      if (auto raw = w.string())
        if (auto value = record::parse(*raw); value && value->is_string()) found = value->get<std::string>();
    return false;
  });
  return found;
}

std::vector<std::optional<std::string_view>> member_texts(std::string_view text, std::string_view key) {
  std::vector<std::optional<std::string_view>> out;
  RawWalk w(text);
  const int first = w.skip_ws();
  if (first == '{') {
    out.push_back(member_text_in(w, key));
    return out;
  }
  if (first != '[') return out;
  w.bump();
  if (w.skip_ws() == ']') return out;
  for (;;) {
    if (w.skip_ws() == '{') {
      out.push_back(member_text_in(w, key));
    } else {
      out.emplace_back();
      if (!w.value()) return out;
    }
    const int c = w.skip_ws();
    w.bump();
    if (c != ',') return out;
  }
}

std::expected<WireRequest, record::Error> read_wire_request(std::string_view text) {
  auto value = record::parse(text);
  if (!value) return std::unexpected(std::move(value.error()));
  // The parsed tree keeps one member per key: when it holds as many as the text names, no key was
  // repeated and the path-by-path search is spared.
  if (member_count(*value) == key_count(text)) return WireRequest{std::move(*value), {}};
  return WireRequest{std::move(*value), record::repeated_keys(text)};
}

std::string repeated_argument_text(std::span<const std::string> path) {
  return std::string(i18n::ui("argument en double : ", "duplicate argument: ")) + dotted(path);
}

RepeatedKeyRefusal refuse_repeated_keys(std::span<const std::vector<std::string>> repeated_keys,
                                        std::span<const std::string> arguments) {
  auto is_argument = [&](const std::vector<std::string>& path) {
    return !arguments.empty() && path.size() > arguments.size() &&
           std::equal(arguments.begin(), arguments.end(), path.begin());
  };
  for (const auto& path : repeated_keys)
    if (!is_argument(path))
      return {false, std::string(i18n::ui("cle JSON en double : ", "duplicate JSON key: ")) + dotted(path)};
  return {true, repeated_argument_text(std::span(repeated_keys.front()).subspan(arguments.size()))};
}

bool is_valid_utf8(std::string_view text) {
  std::int32_t i = 0, n = static_cast<std::int32_t>(text.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  while (i < n) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::int32_t i = 0, n = static_cast<std::int32_t>(text.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  while (i < n) {
    std::int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0)
      out += "\xef\xbf\xbd";
    else
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
  }
  return out;
}

bool is_white_space(std::int32_t c) { return c >= 0 && u_isUWhiteSpace(c); }

std::string_view trim_white_space(std::string_view text) {
  // Every header line and request line passes here: one forward pass, nothing allocated, ASCII decided
  // without ICU (its white space is tab to carriage return and the blank).
  std::int32_t i = 0, n = static_cast<std::int32_t>(text.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t first = -1, last_end = 0;
  while (i < n) {
    const std::int32_t start = i;
    if (s[i] < 0x80) {
      const std::uint8_t b = s[i++];
      if (b == ' ' || (b >= '\t' && b <= '\r')) continue;
    } else {
      UChar32 c;
      U8_NEXT(s, i, n, c);
      if (is_white_space(c)) continue;
    }
    if (first < 0) first = start;
    last_end = i;
  }
  if (first < 0) return text.substr(0, 0);
  return text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last_end - first));
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::int32_t i = 0, n = static_cast<std::int32_t>(text.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t word = -1;
  while (i < n) {
    std::int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (is_white_space(c)) {
      if (word >= 0)
        words.push_back(text.substr(static_cast<std::size_t>(word), static_cast<std::size_t>(start - word)));
      word = -1;
    } else if (word < 0) {
      word = start;
    }
  }
  if (word >= 0) words.push_back(text.substr(static_cast<std::size_t>(word)));
  return words;
}

std::string wire_json(const record::Json& value) {
  // Two returns: one conditional expression would copy the valid tree before printing it.
  if (tree_is_valid(value)) return record::to_compact(value);
  return record::to_compact(mended(value));
}

}  // namespace vx::control
