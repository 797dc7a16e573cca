/*
 * Reads record values straight off a Scanner, one current value at a time. prepare looks at the
 * next value: scalars are parsed into scalar_ at once, while arrays and objects are left at their
 * opening bracket for a cursor, take or skip_value. After a key the value waits behind pending_
 * until ensure runs. A value that cannot be read gets Kind::Invalid and its reason in
 * syntax_error_, which later fail calls report in place of their own message. Opening a container
 * lowers sc_.depth and closing it raises it again.
 */
#include "record/stream.hpp"

namespace vx::record {

// A missing colon is kept as an Invalid kind with its error text, so accessors such as kind() need
// no failure result of their own.
void TextSource::ensure() const {
  if (!pending_) return;
  pending_ = false;
  int c = sc_.skip_ws();
  if (c != ':') {
    kind_ = Kind::Invalid;
    consumed_ = false;
    syntax_error_ = sc_.peek_error(c == -1 ? "EOF while parsing an object" : "expected `:`");
    return;
  }
  sc_.bump();
  prepare();
}

void TextSource::prepare() const {
  pending_ = false;
  consumed_ = false;
  syntax_error_.clear();
  int c = sc_.skip_ws();
  value_start_ = sc_.index();
  std::string err;
  switch (c) {
    case '[': kind_ = Kind::Array; return;
    case '{': kind_ = Kind::Object; return;
    case -1:
      kind_ = Kind::Invalid;
      syntax_error_ = sc_.peek_error("EOF while parsing a value");
      return;
    default: break;
  }
  if (c == '"' || c == 'n' || c == 't' || c == 'f' || c == '-' || (c >= '0' && c <= '9')) {
    if (!sc_.parse_value(scalar_, err)) {
      kind_ = Kind::Invalid;
      syntax_error_ = std::move(err);
      return;
    }
    kind_ = kind_of(scalar_);
    consumed_ = true;
    return;
  }
  kind_ = Kind::Invalid;
  syntax_error_ = sc_.peek_error("expected value");
}

// An Invalid value, or a container that fails to parse here, still yields a Json; the caller
// learns of the failure from ok().
Json TextSource::take() {
  ensure();
  if (kind_ == Kind::Invalid) return Json();
  if (consumed_) return std::move(scalar_);
  Json v;
  std::string err;
  if (!sc_.parse_value(v, err)) syntax_error_ = std::move(err);
  consumed_ = true;
  return v;
}

void TextSource::skip_value() {
  ensure();
  if (consumed_ || kind_ == Kind::Invalid) return;
  std::string err;
  if (!sc_.skip_value(err)) syntax_error_ = std::move(err);
  consumed_ = true;
}

bool TextSource::fail(std::string message) {
  // A broken text outranks the codec's complaint: a codec that meets an Invalid value may object
  // to its type, but the syntax error is the cause.
  if (!syntax_error_.empty()) return syntax(syntax_error_);
  return syntax(sc_.error(message));
}

bool TextSource::fail_type(std::string_view what) {
  ensure();
  if (kind_ == Kind::Invalid) return syntax(syntax_error_);
  std::string s = "invalid type: ";
  if (kind_ == Kind::Array) s += "sequence";
  else if (kind_ == Kind::Object) s += "map";
  else describe_value(s, scalar_, false);
  s += ", expected ";
  s += what;
  // A scalar was parsed by prepare, so the scanner already stands behind it; a container not yet
  // taken is unread, and the scanner still stands before its bracket.
  return syntax(consumed_ ? sc_.error(s) : sc_.peek_error(s));
}

bool TextSource::fail_value(std::string_view what) {
  ensure();
  std::string s = "invalid value: ";
  describe_value(s, scalar_, false);
  s += ", expected ";
  s += what;
  return syntax(sc_.error(s));
}

bool TextSource::fail_length(std::size_t n, std::string_view what) {
  std::string s = "invalid length ";
  s += std::to_string(n);
  s += ", expected ";
  s += what;
  return syntax(sc_.error(s));
}

void TextSource::begin_array(ArrayCursor& a) {
  ensure();
  a = {};
  // Lowered before the test, so a depth of 1 on entry already fails. The array's closing bracket
  // gives the level back.
  if (--sc_.depth == 0) {
    a.broken = true;
    syntax(sc_.peek_error("recursion limit exceeded"));
    return;
  }
  sc_.bump();
}

Step TextSource::next_item(ArrayCursor& a) {
  if (a.broken || !syntax_error_.empty()) return fail(""), Step::Error;
  if (a.done) return Step::End;
  int c = sc_.skip_ws();
  if (a.first) {
    a.first = false;
    if (c == ']') {
      sc_.bump();
      ++sc_.depth;
      a.done = true;
      return Step::End;
    }
  } else if (c == ']') {
    sc_.bump();
    ++sc_.depth;
    a.done = true;
    return Step::End;
  } else if (c == ',') {
    sc_.bump();
    // skip_ws moves up to the bracket, so the trailing comma is reported there and not at the
    // comma.
    if (sc_.skip_ws() == ']') {
      syntax(sc_.peek_error("trailing comma"));
      return Step::Error;
    }
  } else {
    syntax(sc_.peek_error(c == -1 ? "EOF while parsing a list" : "expected `,` or `]`"));
    return Step::Error;
  }
  prepare();
  return Step::Item;
}

bool TextSource::end_array(ArrayCursor& a) {
  if (a.broken || !syntax_error_.empty()) return fail("");
  if (a.done) return true;
  int c = sc_.skip_ws();
  if (c == ']') {
    sc_.bump();
    ++sc_.depth;
    a.done = true;
    return true;
  }
  if (c == ',') {
    sc_.bump();
    // One item too many, as in [1,2,3] read as a pair, gives "trailing characters"; [1,2,] gives
    // "trailing comma". skip_ws runs before peek_error is called, so the position is past the
    // white space.
    return syntax(sc_.peek_error(sc_.skip_ws() == ']' ? "trailing comma" : "trailing characters"));
  }
  return syntax(sc_.peek_error(c == -1 ? "EOF while parsing a list" : "expected `,` or `]`"));
}

void TextSource::begin_object(ObjectCursor& o) {
  ensure();
  o = {};
  if (--sc_.depth == 0) {
    o.broken = true;
    syntax(sc_.peek_error("recursion limit exceeded"));
    return;
  }
  sc_.bump();
}

Step TextSource::next_key(ObjectCursor& o, std::string_view& key) {
  if (o.broken) return Step::Error;
  // Skips a value the reader ignored altogether. Once kind() has looked at an array or object,
  // pending_ is off and the reader must consume the value or call skip_value, or the scan below
  // would meet its opening bracket.
  if (pending_) skip_value();
  if (!syntax_error_.empty()) return fail(""), Step::Error;
  if (o.done) return Step::End;
  int c = sc_.skip_ws();
  if (c == '}' ) {
    sc_.bump();
    ++sc_.depth;
    o.done = true;
    return Step::End;
  }
  if (!o.first) {
    if (c != ',') {
      syntax(sc_.peek_error(c == -1 ? "EOF while parsing an object" : "expected `,` or `}`"));
      return Step::Error;
    }
    sc_.bump();
    c = sc_.skip_ws();
    if (c == '}') {
      syntax(sc_.peek_error("trailing comma"));
      return Step::Error;
    }
  }
  o.first = false;
  if (c != '"') {
    syntax(sc_.peek_error(c == -1 ? "EOF while parsing an object" : "key must be a string"));
    return Step::Error;
  }
  sc_.bump();
  key_.clear();
  std::string err;
  if (!sc_.parse_string(key_, err)) {
    syntax(std::move(err));
    return Step::Error;
  }
  // The colon and the value are read when the value is asked for, so that a key's own error (a
  // duplicate) stands at the key.
  pending_ = true;
  // The view points into key_, which the next key read overwrites, also one in a nested object.
  // Copy it to keep it past reading the value.
  key = key_;
  return Step::Item;
}

bool TextSource::end_object(ObjectCursor& o) { return !o.broken; }

bool TextSource::begin_enum(std::string& name, bool& has_content) {
  ensure();
  if (kind_ == Kind::String) {
    take_string(name);
    has_content = false;
    enum_objects_.push_back(false);
    return true;
  }
  if (kind_ == Kind::Invalid) return syntax(syntax_error_);
  // Only a text or an object can name a variant; anything else is not the start of one.
  if (kind_ != Kind::Object) return syntax(sc_.error_at("expected value", value_start_ + 1));
  if (--sc_.depth == 0) return syntax(sc_.peek_error("recursion limit exceeded"));
  sc_.bump();
  int c = sc_.skip_ws();
  if (c != '"') {
    if (c == -1) return syntax(sc_.peek_error("EOF while parsing a value"));
    // The variant's name is read as an identifier: another value there is of the wrong type.
    std::string found;
    if (c == '[' || c == '{') {
      return syntax(sc_.peek_error(std::string("invalid type: ") + (c == '[' ? "sequence" : "map") +
                                   ", expected variant identifier"));
    } else if (c == 'n' || c == 't' || c == 'f' || c == '-' || (c >= '0' && c <= '9')) {
      Json v;
      std::string err;
      if (!sc_.parse_value(v, err)) return syntax(std::move(err));
      describe_value(found, v, false);
    } else {
      return syntax(sc_.peek_error("expected value"));
    }
    return syntax(sc_.error("invalid type: " + found + ", expected variant identifier"));
  }
  sc_.bump();
  std::string err;
  if (!sc_.parse_string(name, err)) return syntax(std::move(err));
  c = sc_.skip_ws();
  if (c != ':') return syntax(sc_.peek_error(c == -1 ? "EOF while parsing an object" : "expected `:`"));
  sc_.bump();
  prepare();
  has_content = true;
  enum_objects_.push_back(true);
  return true;
}

bool TextSource::end_enum() {
  if (!syntax_error_.empty()) return fail("");
  if (enum_objects_.empty()) return true;
  const bool object = enum_objects_.back();
  // begin_enum pushes an entry for both forms, so nested enums pop their own; for a text variant
  // there is no brace to close.
  enum_objects_.pop_back();
  if (!object) return true;
  int c = sc_.skip_ws();
  if (c == '}') {
    sc_.bump();
    ++sc_.depth;
    return true;
  }
  return syntax(sc_.error(c == -1 ? "EOF while parsing an object" : "expected value"));
}

bool TextSource::finish() {
  ensure();
  if (!syntax_error_.empty()) return syntax(syntax_error_);
  if (sc_.skip_ws() != -1) return syntax(sc_.peek_error("trailing characters"));
  return true;
}

}  // namespace vx::record
