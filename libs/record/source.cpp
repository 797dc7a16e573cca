/*
 * Words the errors of record reading, steps a TreeSource into enums and out of fixed-length
 * arrays, and lays out the fields of the text form. The failing methods describe the value under
 * cur_ and go through fail, which clears the path, so readers add their path steps afterwards.
 * FieldsText is used in a fixed order: the constructor, then begin and end around each field, then
 * finish; begin returns the output that the field's value goes to.
 */
#include "record/source.hpp"

#include <algorithm>
#include <charconv>

#include "record/codec.hpp"
#include "record/engine.hpp"
#include "record/error.hpp"
#include "record/text.hpp"

namespace vx::record {

void describe_value(std::string& out, const Json& v, bool buffered) {
  switch (kind_of(v)) {
    case Kind::Null: out += buffered ? "unit value" : "null"; break;
    case Kind::Bool: out += v.get<bool>() ? "boolean `true`" : "boolean `false`"; break;
    case Kind::Unsigned:
      out += "integer `";
      detail::append_uint(out, detail::as_u64(v));
      out += '`';
      break;
    case Kind::Signed:
      out += "integer `";
      detail::append_int(out, detail::as_neg(v));
      out += '`';
      break;
    case Kind::Float:
      out += "floating point `";
      append_json_float(out, v.get<double>());
      out += '`';
      break;
    case Kind::String:
      out += "string ";
      append_quoted(out, v.get_ref<const std::string&>());
      break;
    case Kind::Array: out += "sequence"; break;
    case Kind::Object: out += "map"; break;
    case Kind::Invalid: break;
  }
}

// The wording follows the count: two names give "expected `Add` or `Move`", three or more give
// "expected one of `A`, `B`, `C`", and with none there is no expected part.
std::string unknown_variant_text(std::string_view name, const std::string_view* names, std::size_t count) {
  std::string s = "unknown variant `";
  s += name;
  s += "`, ";
  if (count == 0) {
    s += "there are no variants";
    return s;
  }
  s += "expected ";
  if (count == 1) {
    s += '`';
    s += names[0];
    s += '`';
  } else if (count == 2) {
    s += '`';
    s += names[0];
    s += "` or `";
    s += names[1];
    s += '`';
  } else {
    s += "one of ";
    for (std::size_t i = 0; i < count; ++i) {
      if (i) s += ", ";
      s += '`';
      s += names[i];
      s += '`';
    }
  }
  return s;
}

bool TreeSource::fail_type(std::string_view what) {
  std::string s = "invalid type: ";
  describe_value(s, *cur_, buffered_);
  s += ", expected ";
  s += what;
  return fail(std::move(s));
}

bool TreeSource::fail_value(std::string_view what) {
  std::string s = "invalid value: ";
  describe_value(s, *cur_, buffered_);
  s += ", expected ";
  s += what;
  return fail(std::move(s));
}

bool TreeSource::fail_length(std::size_t n, std::string_view what) {
  std::string s = "invalid length ";
  detail::append_uint(s, n);
  s += ", expected ";
  s += what;
  return fail(std::move(s));
}

bool TreeSource::end_array(ArrayCursor& a) {
  std::size_t size = a.array->size();
  if (a.next >= size) return true;
  // With five elements of which three were read, a plain tree reports "invalid length 5, expected
  // fewer elements in array" and a buffered one "expected 3 elements in sequence"; the length is
  // the whole array's, not the surplus.
  if (!buffered_) return fail_length(size, "fewer elements in array");
  // A kept copy names the count it wanted (a face hint of four numbers: "3 elements in sequence").
  std::string what;
  detail::append_uint(what, a.next);
  what += " elements in sequence";
  return fail_length(size, what);
}

bool TreeSource::begin_enum(std::string& name, bool& has_content) {
  switch (kind()) {
    case Kind::String:
      take_string(name);
      has_content = false;
      return true;
    case Kind::Object: {
      auto& o = cur_->get_ref<Json::object_t&>();
      if (o.size() != 1) return fail("invalid value: map, expected map with a single key");
      auto it = o.begin();
      name = it->first;
      // The content becomes the current value for the codec that follows. Nothing leads back to
      // the object, and nothing needs to: an enclosing array or object cursor holds its own place.
      cur_ = &it->second;
      has_content = true;
      return true;
    }
    default: return fail_type("string or map");
  }
}

void append_array_length_text(std::string& out, std::size_t n) {
  out += "an array of length ";
  detail::append_uint(out, n);
}

void append_tuple_size_text(std::string& out, std::size_t n) {
  out += "a tuple of size ";
  detail::append_uint(out, n);
}

void Codec<Json>::text(const Json& v, TextOut& o) { o.put(to_compact(v)); }

namespace detail {

void append_struct_length_text(std::string& out, std::string_view name, std::size_t n, bool plain) {
  out += "struct ";
  out += name;
  if (plain) return;
  out += " with ";
  append_uint(out, n);
  out += n == 1 ? " element" : " elements";
}

void append_tuple_variant_length_text(std::string& out, std::string_view enum_name, std::string_view variant,
                                      std::size_t n) {
  out += "tuple variant ";
  out += enum_name;
  out += "::";
  out += variant;
  out += " with ";
  append_uint(out, n);
  out += n == 1 ? " element" : " elements";
}

std::string missing_field_text(std::string_view key) {
  std::string s = "missing field `";
  s += key;
  s += '`';
  return s;
}

std::string duplicate_field_text(std::string_view key) {
  std::string s = "duplicate field `";
  s += key;
  s += '`';
  return s;
}

std::string untagged_text(std::string_view enum_name) {
  std::string s = "data did not match any variant of untagged enum ";
  s += enum_name;
  return s;
}

// Sorts indexes rather than keys, so the key table stays as it is. order must already hold n
// indexes valid for keys; with keys b, a and order 0, 1 it becomes 1, 0. Equal keys come out in no
// promised order.
void sort_by_keys(std::size_t* order, const std::string_view* keys, std::size_t n) {
  std::sort(order, order + n, [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
}

FieldsText::FieldsText(TextOut& o, std::string_view name, bool as_tuple)
    : o_(o), tuple_(as_tuple), pad_(*o.sink), sub_{&pad_, true, true} {
  o_.put(name);
  if (tuple_) o_.put(o_.multiline ? "(\n" : "(");
  else if (o_.multiline) o_.put(" {\n");
}

TextOut& FieldsText::begin(std::string_view field) {
  if (!o_.multiline) {
    if (tuple_) {
      if (count_) o_.put(", ");
    } else {
      o_.put(count_ ? ", " : " { ");
      o_.put(field);
      o_.put(": ");
    }
    return o_;
  }
  // Rebuilt for each field from o_.ok, so a failure in an earlier field carries into this one.
  sub_ = TextOut{&pad_, true, o_.ok};
  if (!tuple_) {
    sub_.put(field);
    sub_.put(": ");
  }
  return sub_;
}

void FieldsText::end() {
  if (o_.multiline) {
    sub_.put(",\n");
    // The value was written through sub_, a separate TextOut on pad_, so its failure has to be
    // copied back or the caller would see success.
    if (!sub_.ok) o_.ok = false;
  }
  ++count_;
}

void FieldsText::finish() {
  if (tuple_) o_.put(")");
  else o_.put(o_.multiline ? "}" : " }");
}

}  // namespace detail

}  // namespace vx::record

namespace vx::record {

std::string error_path_text(const std::vector<std::string>& steps) {
  std::string out;
  // Readers note the innermost step first, so .kind, [0], .parts is joined backwards to
  // .parts[0].kind, and the leading dot is then dropped. A path that starts with an index keeps
  // its bracket.
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) out += *step;
  if (!out.empty() && out.front() == '.') out.erase(0, 1);
  return out;
}

std::string error_text(const Error& error) {
  if (error.path.empty()) return error.message;
  return error.message + " at " + error.path;
}

}  // namespace vx::record
