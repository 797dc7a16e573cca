#pragma once
// Our JSON printers. Numbers: integers in decimal, floats in their shortest round-trip form with ".0" for
// whole values (format_json_float), non-finite as null. Texts: quote, backslash and control characters
// escaped (\b \f \n \r \t, others \u00xx), everything else as UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

#include "record/json.hpp"

namespace vx::record {

// Compact form: no blanks at all.
std::string to_compact(const Json& v);
void append_compact(std::string& out, const Json& v);

// Pretty form: two blanks of indentation per level, one member or element per line, ": " after keys,
// "[]" and "{}" for empty containers, no final line feed. Object members in the tree's (sorted) order.
std::string to_pretty(const Json& v);

// The short-array folding of document files, applied to a pretty text: an array of at most 16 scalars goes
// onto its opening line, items joined by ", ". Every line of the result ends with a line feed.
std::string fold_short_arrays(std::string_view pretty);

void append_json_string(std::string& out, std::string_view text);

// A pretty printer driven value by value, for texts written straight from records in declaration order
// (session and preference files, the document file envelope).
// With `sorted`, records write their keys in byte order, as a tree would hold them, so that a record's text
// equals the text of its tree without the tree being built; `compact` drops the line breaks and blanks.
class PrettyWriter {
 public:
  explicit PrettyWriter(std::string& out, bool compact = false, bool sorted = false)
      : out_(out), compact_(compact), sorted_(sorted) {}

  bool sorted() const { return sorted_; }

  void value_null() { out_ += "null"; }
  void value_bool(bool v) { out_ += v ? "true" : "false"; }
  void value_u64(std::uint64_t v);
  void value_i64(std::int64_t v);
  void value_f64(double v);
  void value_string(std::string_view v) { append_json_string(out_, v); }
  // A whole tree at the current indentation, its objects in their own key order.
  void value_tree(const Json& v);

  void begin_object();
  void key(std::string_view k);  // also starts the member's line
  void end_object();
  void begin_array();
  void element();  // starts the next element's line
  void end_array();

 private:
  void newline_indent();
  std::string& out_;
  bool compact_;
  bool sorted_;
  int depth_ = 0;
};

}  // namespace vx::record
