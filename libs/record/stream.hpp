#pragma once
// Reading records straight from JSON text, without a tree (session and preference files). Entries are met
// in the order of the text, so a key given twice is "duplicate field"; every error ends with the position,
// " at line {l} column {c}", as the reader's own syntax errors do.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/engine.hpp"
#include "record/error.hpp"
#include "record/parser.hpp"
#include "record/source.hpp"

namespace vx::record {

class TextSource {
 public:
  explicit TextSource(Scanner& scanner) : sc_(scanner) {}

  std::string error;

  // Positions the source on the next value of the text.
  void prepare() const;

  bool buffered() const { return false; }
  Kind kind() const {
    ensure();
    return kind_;
  }
  const Json& scalar() const {
    ensure();
    return scalar_;
  }
  void take_string(std::string& out) {
    ensure();
    out = std::move(scalar_.get_ref<std::string&>());
  }
  Json take();
  void skip_value();
  bool ok() const { return syntax_error_.empty(); }

  bool fail(std::string message);
  // Where the error arose, innermost step first: readers add a step for each level they leave on a
  // failure. A new failure starts a new path.
  std::vector<std::string> error_path;
  void note_key(std::string_view key) {
    std::string step(".");
    step += key;
    error_path.push_back(std::move(step));
  }
  void note_index(std::size_t i) { error_path.push_back("[" + std::to_string(i) + "]"); }

  bool fail_type(std::string_view what);
  bool fail_value(std::string_view what);
  bool fail_length(std::size_t n, std::string_view what);
  const char* unit_word() const { return "null"; }

  struct ArrayCursor {
    bool first = true;
    bool done = false;
    bool broken = false;
  };
  void begin_array(ArrayCursor& a);
  Step next_item(ArrayCursor& a);
  bool end_array(ArrayCursor& a);

  struct ObjectCursor {
    bool first = true;
    bool done = false;
    bool broken = false;
  };
  void begin_object(ObjectCursor& o);
  Step next_key(ObjectCursor& o, std::string_view& key);
  bool end_object(ObjectCursor& o);

  bool begin_enum(std::string& name, bool& has_content);
  bool end_enum();

  // After the whole value: only white space may follow.
  bool finish();

 private:
  bool syntax(std::string message) {  // a scanner text, which carries its position already
    error = std::move(message);
    error_path.clear();
    return false;
  }
  void ensure() const;
  Scanner& sc_;
  // The current value is read lazily after a key (see next_key), hence mutable.
  mutable Kind kind_ = Kind::Invalid;
  mutable Json scalar_;
  std::string key_;
  mutable std::string syntax_error_;  // why the current value is Invalid
  mutable bool consumed_ = false;     // the current value has been taken from the text
  mutable bool pending_ = false;      // a key was read; its colon and value not yet
  mutable std::size_t value_start_ = 0;  // where the current value begins in the text
  // Per enum being read, innermost last: whether it is an object {"Variant": content} to be closed.
  std::vector<bool> enum_objects_;
};

// Reads a T from JSON text.
template <class T>
std::expected<T, Error> from_text(std::string_view text) {
  Scanner sc(text);
  TextSource s(sc);
  s.prepare();
  T out{};
  if (!Codec<T>::read(s, out) || !s.finish())
    return std::unexpected(Error{std::move(s.error), error_path_text(s.error_path)});
  return out;
}

}  // namespace vx::record
