#pragma once
// The control tool catalogue: every tool's name, description and JSON input schema, in the fixed order
// that MCP "tools/list" and the command-line "tools" command show. Every description is written as a
// French/English pair; the half of the UI language is picked when the catalogue is built.
#include <string_view>
#include <vector>

#include "record/json.hpp"

namespace vx::control {

using Json = record::Json;

struct ToolSpec {
  std::string_view name;         // the name the dispatcher matches
  std::string_view description;  // constant text in the language of the build, never copied
  Json input_schema;             // {"additionalProperties": false, "properties", "required", "type": "object"}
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
ToolSpec tool_spec(std::string_view name, std::string_view fr, std::string_view en, Properties properties,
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
  // An object's own members, checked inside it as the tool's arguments are.
  Property&& properties(Properties members) &&;
  // Ranges of numbers, which the dispatcher enforces before any handler reads them.
  Property&& minimum(std::uint64_t n) &&;
  Property&& maximum(std::uint64_t n) &&;
  Property&& exclusive_minimum(double bound) &&;
  Property&& exclusive_maximum(double bound) &&;
  // The same bounds where they are fractions.
  Property&& minimum_of(double bound) &&;
  Property&& maximum_of(double bound) &&;
  operator Json() && { return std::move(v_); }

 private:
  Json v_;
};

Property typed_property(std::string_view type);
Property typed_property(std::string_view type, std::string_view fr, std::string_view en);
Property typed_property(std::initializer_list<std::string_view> types);
Property typed_property(std::initializer_list<std::string_view> types, std::string_view fr, std::string_view en);
// No `type`: any JSON value; the description says which forms are meant.
Property any_property();
Property any_property(std::string_view fr, std::string_view en);

// The shared forms, so that the same kind of argument reads the same in every entry. Each takes its
// label in both languages and adds the matching suffix.
Json feature_ref_property(std::string_view fr, std::string_view en);     // label + " (nombre, ou "F<n>")"
Json item_ref_property(std::string_view fr, std::string_view en);        // label + " : indice (0..) ou nom"
Json component_path_property(std::string_view fr, std::string_view en);  // integer array, component path
Json face_names_property(std::string_view fr, std::string_view en);      // string array, face names
Json vector3_property();                                                 // three numbers, no description
Json sketch_elements_property();                                         // the drawn elements of create_sketch
Json operation_property();                                               // join, cut, intersect, new_body
// A count of copies, a whole number from `least` to the one bound on the copies of a feature.
Json copy_count_property(std::uint64_t least);
// A size that must be more than zero (a radius, a length).
Json positive_number_property();
// Elements of an array of [x, y] points.
Json point2_items();

// The text of the `entities` argument of create_sketch and add_to_sketch, French and English.
extern const std::string_view kSketchElementsText;
extern const std::string_view kSketchElementsTextEnglish;

}  // namespace vx::control
