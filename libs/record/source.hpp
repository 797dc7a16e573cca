#pragma once
// Where readers take values from. A source is positioned on one current value; codecs look at its kind,
// take scalars, and step into arrays, objects and enum forms through cursors. TreeSource reads a parsed
// tree (moving texts out of it) or, in buffered mode, a copy that must survive a failed attempt (texts are
// copied, and null is described as "unit value"). The text-stream source of stream.hpp has the same members.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/json.hpp"

namespace vx::record {

enum class Step : std::uint8_t { Item, End, Error };

// Description of a value found, as the reading errors give it ("integer `5`", "string \"a\"", "map").
void describe_value(std::string& out, const Json& v, bool buffered);
std::string unknown_variant_text(std::string_view name, const std::string_view* names, std::size_t count);
// The steps of a source's error_path as one path, outermost first ("parts[0].kind").
std::string error_path_text(const std::vector<std::string>& steps);

class TreeSource {
 public:
  TreeSource(Json& root, bool buffered) : cur_(&root), buffered_(buffered) {}

  std::string error;

  bool buffered() const { return buffered_; }
  Kind kind() const { return kind_of(*cur_); }
  // The current value when it is a scalar (null, boolean, number, text).
  const Json& scalar() const { return *cur_; }
  void take_string(std::string& out) {
    auto& s = cur_->get_ref<std::string&>();
    if (buffered_) out = s;
    else out = std::move(s);
  }
  // The current value as a detached tree, for attempts and for raw JSON fields.
  Json take() { return buffered_ ? Json(*cur_) : std::move(*cur_); }
  // False once a taken or skipped value turned out not to be JSON (text sources only).
  bool ok() const { return true; }
  void skip_value() {}

  bool fail(std::string message) {
    error = std::move(message);
    error_path.clear();
    return false;
  }
  // Where the error arose, innermost step first: readers add a step for each level they leave on a
  // failure. A new failure starts a new path.
  std::vector<std::string> error_path;
  void note_key(std::string_view key) {
    std::string step(".");
    step += key;
    error_path.push_back(std::move(step));
  }
  void note_index(std::size_t i) { error_path.push_back("[" + std::to_string(i) + "]"); }

  // "invalid type: {found}, expected {what}" for the current value.
  bool fail_type(std::string_view what);
  bool fail_value(std::string_view what);
  // "invalid length {n}, expected {what}"
  bool fail_length(std::size_t n, std::string_view what);
  const char* unit_word() const { return buffered_ ? "unit value" : "null"; }

  struct ArrayCursor {
    Json* array;
    std::size_t next;
  };
  std::size_t array_size() const { return cur_->size(); }
  void begin_array(ArrayCursor& a) { a = {cur_, 0}; }
  Step next_item(ArrayCursor& a) {
    auto& items = a.array->get_ref<Json::array_t&>();
    if (a.next >= items.size()) return Step::End;
    cur_ = &items[a.next++];
    return Step::Item;
  }
  // After a fixed number of items: surplus items are an error naming the whole length.
  bool end_array(ArrayCursor& a);

  struct ObjectCursor {
    Json::object_t* object;
    Json::object_t::iterator it;
  };
  void begin_object(ObjectCursor& o) {
    o.object = cur_->get_ptr<Json::object_t*>();
    o.it = o.object->begin();
  }
  Step next_key(ObjectCursor& o, std::string_view& key) {
    if (o.it == o.object->end()) return Step::End;
    key = o.it->first;
    cur_ = &o.it->second;
    ++o.it;
    return Step::Item;
  }
  bool end_object(ObjectCursor&) { return true; }

  // An enum value: a text naming the variant, or an object with a single entry whose value becomes the
  // current value (has_content).
  bool begin_enum(std::string& name, bool& has_content);
  bool end_enum() { return true; }

 private:
  Json* cur_;
  bool buffered_;
};

}  // namespace vx::record
