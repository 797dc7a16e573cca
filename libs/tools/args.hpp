#pragma once
// What every control tool handler reads its arguments with: typed readers by key with fixed rules on
// which JSON forms count, sketch item names (P3, L2.start, ...), partial-record merges and the nearest
// face or edge of the displayed model to a point given as `near`. Failures are the texts the tool
// answers with, unchanged.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc-model/records/feature_records_options.hpp"
#include "doc-model/records/reference_records.hpp"
#include "record/error.hpp"
#include "record/json.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::tools {

using Json = record::Json;
using Vec3 = std::array<double, 3>;
template <class T>
using Read = std::expected<T, std::string>;

// The value as compact JSON, as error texts quote it.
std::string compact(const Json& v);

// "argument manquant : <name>" / "missing argument : <name>".
std::string missing_argument_error(std::string_view name);

// A value the record reader refused, in the user's words and the session's language, after the argument
// it came in: "feature : champ manquant : depth (en Primitive.shape.Box)" / "feature : missing field: depth
// (at Primitive.shape.Box)", never the reader's own terms ("expected f64", "struct PrimitiveFeature"). No
// argument: the words alone.
std::string refused_record_error(std::string_view argument, const record::Error& error);

// "name : un nom ne peut pas etre vide" / "name: a name cannot be empty" when `name` has no visible
// character (`has_visible_char`): an item of no name could not be told from another nor found by a link.
std::optional<std::string> blank_name_error(std::string_view name);

// The member, or nothing when it is absent, null, or `args` is not an object.
const Json* arg_value(const Json& args, std::string_view key);
std::optional<std::string> arg_str(const Json& args, std::string_view key);
std::optional<bool> arg_bool(const Json& args, std::string_view key);
Read<std::optional<double>> arg_number(const Json& args, std::string_view key);
Read<double> arg_required_number(const Json& args, std::string_view key);
// `near`: the first three numbers of an array of at least three; anything else is ignored.
std::optional<Vec3> arg_near_point(const Json& args);
Read<doc::FeatureId> arg_feature_id(const Json& args, std::string_view key);
// `operation`: join/union, cut/difference, intersect/intersection, new/new_body; a non-string gives `fallback`.
Read<doc::BooleanOp> arg_boolean_op(const Json& args, doc::BooleanOp fallback);

// Exactly two numbers; anything else, absence included, fails with "<name> : [x, y] attendu".
Read<sketch::DVec2> arg_point2(const Json* value, std::string_view name);
// Exactly three numbers; absent or null gives none.
Read<std::optional<Vec3>> arg_point3(const Json* value, std::string_view name);
Read<doc::FeatureId> parse_feature_id(const Json& value);
// An array of ids, or one id alone.
Read<std::vector<doc::ComponentId>> parse_number_list(const Json* value);

// One item of a 2D sketch, by kind and index; prints as Point(3), a list as [Point(3), Line(2)].
namespace item_ref {
struct Point {
  std::uint64_t value = 0;
  bool operator==(const Point&) const = default;
};
struct Line {
  std::uint64_t value = 0;
  bool operator==(const Line&) const = default;
};
struct Circle {
  std::uint64_t value = 0;
  bool operator==(const Circle&) const = default;
};
struct Arc {
  std::uint64_t value = 0;
  bool operator==(const Arc&) const = default;
};
struct Spline {
  std::uint64_t value = 0;
  bool operator==(const Spline&) const = default;
};
}  // namespace item_ref
using SketchItemRef = std::variant<item_ref::Point, item_ref::Line, item_ref::Circle, item_ref::Arc, item_ref::Spline>;

std::string sketch_refs_text(std::span<const SketchItemRef> refs);
std::string sketch_ref_text(const SketchItemRef& ref);

// "origin", "x_axis", "y_axis", or a letter and an index with an optional .start/.end/.center.
Read<SketchItemRef> parse_sketch_ref(const sketch::Sketch& sketch, std::string_view name);
// The `items` argument: an array of item names.
Read<std::vector<SketchItemRef>> parse_sketch_refs(const sketch::Sketch& sketch, const Json* value);

// Merges a partial record into a full one: a patch naming another enum variant replaces it whole.
void merge_json_patch(Json& target, const Json& patch);

// The face id of the display triangle nearest to the point; none without triangles.
std::optional<std::uint32_t> nearest_face(const tessellate::DisplayMesh& mesh, Vec3 point);

// One displayed model edge: its polyline, and whether it is left out of picking.
struct DisplayEdge {
  std::vector<Vec3> points;
  bool skipped = false;
};
// The index of the edge whose polyline passes nearest to the point; none when no edge counts.
std::optional<std::size_t> nearest_edge(std::span<const DisplayEdge> edges, Vec3 point);

}  // namespace vx::tools
