/*
 * Writes Json trees and single values as text, compact or indented, by appending to one
 * caller-owned string. append_compact recurses over a tree; PrettyWriter is driven call by call,
 * with key() or element() before each member, and value_tree drives it over a whole tree. The
 * writer keeps no flag for "first member" but looks at the last character written. The two folding
 * functions work afterwards on finished pretty text, line by line, and join short arrays of
 * scalars onto one line.
 */
#include "record/printer.hpp"

#include "record/ascii_scan.hpp"
#include "record/fold.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace vx::record {

// Ordinary bytes are copied in runs: `run` is the start of what is not yet written, flushed before
// each escape. Bytes from 0x80 up pass through unchecked, so the text has to be UTF-8 already.
void append_json_string(std::string& out, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    i = detail::skip_plain_words(text.data(), i, text.size(), false);
    if (i >= text.size()) break;
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  // When the last byte was escaped, run equals the size and substr gives an empty piece.
  out.append(text.substr(run));
  out += '"';
}

namespace {

// The unsigned test must come first: is_number_integer also holds for unsigned numbers, and those
// above INT64_MAX would then be read as signed. The longest 64-bit integers take 20 characters, so
// buf cannot run out.
void append_number(std::string& out, const Json& v) {
  char buf[24];
  if (v.is_number_unsigned()) {
    auto r = std::to_chars(buf, buf + sizeof buf, v.get_ref<const Json::number_unsigned_t&>());
    out.append(buf, r.ptr);
  } else if (v.is_number_integer()) {
    auto r = std::to_chars(buf, buf + sizeof buf, v.get_ref<const Json::number_integer_t&>());
    out.append(buf, r.ptr);
  } else {
    double d = v.get_ref<const Json::number_float_t&>();
    if (std::isfinite(d)) append_json_float(out, d);
    else out += "null";
  }
}

}  // namespace

void append_compact(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer:
    case Json::value_t::number_float: append_number(out, v); break;
    case Json::value_t::string: append_json_string(out, v.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v.get_ref<const Json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        append_compact(out, e);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.get_ref<const Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, k);
        out += ':';
        append_compact(out, e);
      }
      out += '}';
      break;
    }
    // Kinds that JSON has no form for, such as binary, are written as null.
    default: out += "null"; break;
  }
}

std::string to_compact(const Json& v) {
  std::string s;
  append_compact(s, v);
  return s;
}

// ---- pretty writer --------------------------------------------------------------------------------------

void PrettyWriter::value_u64(std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void PrettyWriter::value_i64(std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void PrettyWriter::value_f64(double v) {
  if (std::isfinite(v)) append_json_float(out_, v);
  else out_ += "null";
}

// In compact mode this writes nothing, which is how the same calls yield both forms.
void PrettyWriter::newline_indent() {
  if (compact_) return;
  out_ += '\n';
  out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
}

void PrettyWriter::begin_object() {
  out_ += '{';
  ++depth_;
}

// A last character of '{' means the object has no member yet, hence no comma. A string value
// cannot be mistaken for it, since it ends in its closing quote. Needs begin_object first: on an
// empty out_ there is no back() to read.
void PrettyWriter::key(std::string_view k) {
  if (out_.back() != '{') out_ += ',';
  newline_indent();
  append_json_string(out_, k);
  out_ += compact_ ? ":" : ": ";
}

void PrettyWriter::end_object() {
  // Lowered before the line break so the brace lines up with the line that opened the object. An
  // empty object gets no break and stays "{}".
  --depth_;
  if (out_.back() != '{') newline_indent();
  out_ += '}';
}

void PrettyWriter::begin_array() {
  out_ += '[';
  ++depth_;
}

// Like key(), it writes only what goes before the value; the value call must follow, as the value
// methods add no separators themselves.
void PrettyWriter::element() {
  if (out_.back() != '[') out_ += ',';
  newline_indent();
}

void PrettyWriter::end_array() {
  --depth_;
  if (out_.back() != '[') newline_indent();
  out_ += ']';
}

void PrettyWriter::value_tree(const Json& v) {
  switch (v.type()) {
    case Json::value_t::array:
      begin_array();
      for (const auto& e : v.get_ref<const Json::array_t&>()) {
        element();
        value_tree(e);
      }
      end_array();
      break;
    case Json::value_t::object:
      begin_object();
      for (const auto& [k, e] : v.get_ref<const Json::object_t&>()) {
        key(k);
        value_tree(e);
      }
      end_object();
      break;
    // Scalars look the same in both forms, so the compact printer writes them.
    default: append_compact(out_, v); break;
  }
}

std::string to_pretty(const Json& v) {
  std::string s;
  PrettyWriter w(s);
  w.value_tree(v);
  return s;
}

// ---- folding --------------------------------------------------------------------------------------------

namespace {
// The result is a view into the same text, valid as long as that text is.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
}  // namespace

// For each line ending in '[' it looks ahead for the closing bracket, gathering the trimmed lines
// between as items. Lines `"a": [`, `1,`, `2` and `],` become `"a": [1, 2],`. The opening line
// keeps its indentation.
std::string fold_short_arrays(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    auto nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  std::string out;
  out.reserve(text.size() + 1);
  std::vector<std::string_view> items;
  for (std::size_t i = 0; i < lines.size();) {
    std::string_view line = lines[i];
    if (!line.empty() && line.back() == '[') {
      items.clear();
      bool folded = false;
      std::size_t j = i + 1;
      for (; j < lines.size(); ++j) {
        std::string_view t = trim(lines[j]);
        if (t == "]" || t == "],") {
          // An empty array on two lines folds to "[]"; one with 17 items keeps its lines.
          if (items.size() <= 16) {
            out.append(line);
            for (std::size_t k = 0; k < items.size(); ++k) {
              if (k) out += ", ";
              out.append(items[k]);
            }
            out.append(t);
            out += '\n';
            folded = true;
          }
          break;
        }
        // A nested container ends the attempt. Only the opening line is then written as it stands,
        // and the scan resumes on the next line, so a short array inside can still be folded.
        if (!t.empty() && (t.front() == '[' || t.front() == '{' || t.back() == '[' || t.back() == '{')) break;
        while (!t.empty() && t.back() == ',') t.remove_suffix(1);
        items.push_back(t);
      }
      if (folded) {
        i = j + 1;
        continue;
      }
    }
    out.append(line);
    out += '\n';
    ++i;
  }
  return out;
}

// Gives the result of fold_short_arrays inside the text's own buffer. `data` is taken once, so the
// text must not be resized until writing through it is over.
void fold_short_arrays_in_place(std::string& text) {
  const std::size_t n = text.size();
  char* data = text.data();
  // Everything before `w` is written; lines are read from `at` on, which `w` never passes.
  std::size_t w = 0, at = 0;
  // The line starting at `from`: its text, where the next line starts, and whether it is the last one
  // (no line feed after it), as fold_short_arrays splits the text.
  struct Line {
    std::string_view text;
    std::size_t next = 0;
    bool last = false;
  };
  const auto line_at = [&](std::size_t from) {
    const std::size_t nl = std::string_view(data, n).find('\n', from);
    if (nl == std::string_view::npos) return Line{std::string_view(data + from, n - from), n, true};
    return Line{std::string_view(data + from, nl - from), nl + 1, false};
  };
  const auto put = [&](std::string_view s) {
    // Source and target lie in the same buffer and may overlap, so memcpy would not do.
    std::memmove(data + w, s.data(), s.size());
    w += s.size();
  };
  std::vector<std::string_view> items;
  std::string folded;
  for (;;) {
    const Line line = line_at(at);
    if (!line.text.empty() && line.text.back() == '[' && !line.last) {
      items.clear();
      // The look-ahead moves `item` while `at` stays on the opening line, so an array that is not
      // folded has used up nothing.
      Line item = line;
      bool closed = false;
      do {
        item = line_at(item.next);
        const std::string_view t = trim(item.text);
        if (t == "]" || t == "],") {
          closed = items.size() <= 16;
          if (closed) {
            // Built aside first: its length must be known before writing, and the items are views
            // into the buffer about to be overwritten.
            folded.assign(line.text);
            for (std::size_t k = 0; k < items.size(); ++k) {
              if (k) folded += ", ";
              folded.append(items[k]);
            }
            folded.append(t);
            folded += '\n';
          }
          break;
        }
        if (!t.empty() && (t.front() == '[' || t.front() == '{' || t.back() == '[' || t.back() == '{')) break;
        std::string_view bare = t;
        while (!bare.empty() && bare.back() == ',') bare.remove_suffix(1);
        items.push_back(bare);
      } while (!item.last);
      if (closed) {
        // A text whose items stand without commas could fold longer than its lines: the rest is then
        // folded the copying way.
        if (w + folded.size() > item.next) {
          // Must be computed before the resize, since it reads the text from `at` on that the
          // resize cuts off.
          std::string rest = fold_short_arrays(std::string_view(data + at, n - at));
          text.resize(w);
          text += rest;
          return;
        }
        put(folded);
        at = item.next;
        // folded already ends in a line feed, so this returns before the one added at the end.
        if (item.last) {
          text.resize(w);
          return;
        }
        continue;
      }
    }
    put(line.text);
    if (line.last) break;
    data[w++] = '\n';
    at = line.next;
  }
  // The last line's line feed may need the one character past the text's end.
  text.resize(w);
  text += '\n';
}

}  // namespace vx::record
