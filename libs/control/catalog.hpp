#pragma once
// The control tool catalogue: every tool's name, French description and JSON input schema, in the fixed
// order that MCP "tools/list" and the command-line "tools" command show.
#include <string_view>
#include <vector>

#include "record/json.hpp"

namespace vx::control {

using Json = record::Json;

struct ToolSpec {
  std::string_view name;         // the name the dispatcher matches
  std::string_view description;  // constant text, never copied
  Json input_schema;  // {"additionalProperties": false, "properties", "required", "type": "object"}
};

inline constexpr std::size_t kToolCount = 115;

// All entries, built anew on every call: nothing is cached, so any thread may call it.
std::vector<ToolSpec> build_tool_catalog();

// The eight simulation entries, which come last.
std::vector<ToolSpec> simulation_tool_specs();

// VEXTREL_UI_DEBUG is set (any value): the window answers `ui_debug`, which the catalogue then lists last.
bool ui_debug_enabled();

// True for a name the catalogue holds. Names are program constants, so this builds no schema.
bool is_catalog_tool(std::string_view name);

// The entry named exactly `name`, or nothing.
const ToolSpec* find_tool(const std::vector<ToolSpec>& catalog, std::string_view name);

// An object of property schemas keyed by argument name.
class Properties {
 public:
  Properties() : v_(Json::object()) {}
  void add(std::string_view key, Json schema) { v_[std::string(key)] = std::move(schema); }
  Json take() && { return std::move(v_); }

 private:
  Json v_;
};

// One entry; `required` keeps the declared order.
ToolSpec tool_spec(std::string_view name, std::string_view description, Properties properties,
                   std::initializer_list<std::string_view> required);

// A property schema built member by member: typed_property("integer", "...").minimum(1).
class Property {
 public:
  explicit Property(Json v) : v_(std::move(v)) {}
  Property&& enum_of(std::initializer_list<std::string_view> values) &&;
  Property&& items(std::string_view type) &&;
  Property&& items(std::initializer_list<std::string_view> types) &&;
  Property&& item_schema(Json schema) &&;
  Property&& min_items(std::uint64_t n) &&;
  Property&& max_items(std::uint64_t n) &&;
  Property&& minimum(std::uint64_t n) &&;
  operator Json() && { return std::move(v_); }

 private:
  Json v_;
};

Property typed_property(std::string_view type);
Property typed_property(std::string_view type, std::string_view description);
Property typed_property(std::initializer_list<std::string_view> types);
Property typed_property(std::initializer_list<std::string_view> types, std::string_view description);
// No `type`: any JSON value; the description says which forms are meant.
Property any_property();
Property any_property(std::string_view description);

// The shared forms, so that the same kind of argument reads the same in every entry.
Json feature_ref_property(std::string_view label);     // label + " (nombre, ou "F<n>")"
Json item_ref_property(std::string_view label);        // label + " : indice (0..) ou nom"
Json component_path_property(std::string_view label);  // integer array, component path text
Json face_names_property(std::string_view label);      // string array, face names text
Json vector3_property();                               // three numbers, no description
Json sketch_elements_property();                       // the drawn elements of create_sketch
Json operation_property();                             // join, cut, intersect, new_body
// Elements of an array of [x, y] points.
Json point2_items();

// The text of the `entities` argument of create_sketch and add_to_sketch.
extern const std::string_view kSketchElementsText;

}  // namespace vx::control
