#pragma once
// A part: its feature history, parameters and bindings, material, body names and colours, saved
// measures, link and descriptive properties.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc-model/records/appearance_records.hpp"
#include "doc-model/records/feature_records.hpp"
#include "doc-model/records/out_of_line_members.hpp"
#include "doc-model/records/record_codecs.hpp"
#include "doc-model/records/reference_records.hpp"
#include "doc-model/records/sketch3d_records.hpp"
#include "doc-model/records/study_records.hpp"

namespace vx::doc {

using Color = std::array<float, 3>;

enum class Unit { Length, Angle, Scalar };

struct Parameter {
  std::string name;
  std::string expression;
  Unit unit = Unit::Length;
  bool operator==(const Parameter&) const = default;
};

// Drives field `field` of feature `feature`, or of the part's study when `feature` is 0.
struct Binding {
  FeatureId feature{};
  std::string field;
  std::string expression;
  bool operator==(const Binding&) const = default;
};

struct Material {
  std::string name;
  double density = 0.0;  // kg/m³
  bool operator==(const Material&) const = default;
};

namespace color_target {
struct Body {
  BodyId value;
  bool operator==(const Body&) const = default;
};
struct Surface {
  std::string value;
  bool operator==(const Surface&) const = default;
};
}  // namespace color_target
using ColorTarget = std::variant<color_target::Body, color_target::Surface>;

struct BodyColor {
  ColorTarget target;
  Color color{};
  bool operator==(const BodyColor&) const = default;
};

namespace measure_ref {
struct Face {
  FaceRef value;
  bool operator==(const Face&) const = default;
};
struct Edge {
  EdgeRef value;
  bool operator==(const Edge&) const = default;
};
struct Point {
  PointRef value;
  bool operator==(const Point&) const = default;
};
}  // namespace measure_ref
using MeasureRef = std::variant<measure_ref::Face, measure_ref::Edge, measure_ref::Point>;

struct SavedMeasure {
  std::string name;
  std::vector<MeasureRef> items;
  std::vector<std::string> values;
  bool operator==(const SavedMeasure&) const = default;
};

struct PartProperties {
  std::string designation;
  std::string reference;
  std::string supplier;
  std::string supplier_reference;
  bool operator==(const PartProperties&) const = default;
};

// The part or assembly is a copy of item `item` of the document file at `path`.
struct Link {
  std::string path;
  std::string item;
  bool operator==(const Link&) const = default;
};

struct Feature {
  FeatureId id{};
  std::string name;
  bool suppressed = false;
  FeatureKind kind;
  std::optional<BodyId> body;  // the body the feature works on

  Feature(FeatureId id, std::string name, bool suppressed, FeatureKind&& kind,
          std::optional<BodyId> body = std::nullopt);

  // Compiled once, in feature_members.cpp (the kind's own members in feature_kind_records*.cpp).
  VX_DOC_OUT_OF_LINE_MEMBERS(Feature)
};

struct Part {
  std::string name = "Part1";
  std::vector<Feature> features;
  std::vector<Parameter> parameters;
  std::vector<Binding> bindings;
  std::optional<Color> color;
  std::optional<Material> material;
  std::optional<std::string> body_name;
  std::vector<std::pair<BodyId, std::string>> body_names;
  std::optional<Appearance> appearance;
  std::vector<AppearanceOverride> appearances;
  std::vector<std::pair<std::string, std::string>> surface_names;  // [key, name]
  std::vector<PlaneView> plane_views;
  std::vector<BodyColor> body_colors;
  std::optional<Link> link;
  Simulation simulation;
  std::vector<SavedMeasure> measures;
  PartProperties properties;
  std::uint32_t next_id = 1;  // the id of the next new feature

  // Compiled once, in part_members.cpp.
  VX_DOC_OUT_OF_LINE_MEMBERS(Part)
};

}  // namespace vx::doc

VX_UNIT_ENUM(vx::doc::Unit, Length, Angle, Scalar)
VX_RECORD(vx::doc::Parameter, VX_F(name), VX_F(expression), VX_F(unit))
VX_RECORD(vx::doc::Binding, VX_F(feature), VX_F(field), VX_F(expression))
VX_RECORD(vx::doc::Material, VX_F(name), VX_F(density))
VX_ENUM(vx::doc::ColorTarget, VX_NEWTYPE(vx::doc::color_target::Body, value),
        VX_NEWTYPE(vx::doc::color_target::Surface, value))
VX_RECORD(vx::doc::BodyColor, VX_F(target), VX_F(color))
VX_ENUM(vx::doc::MeasureRef, VX_NEWTYPE(vx::doc::measure_ref::Face, value),
        VX_NEWTYPE(vx::doc::measure_ref::Edge, value), VX_NEWTYPE(vx::doc::measure_ref::Point, value))
VX_RECORD(vx::doc::SavedMeasure, VX_F(name), VX_F(items), VX_F(values, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::PartProperties, VX_F(designation, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(reference, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(supplier, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(supplier_reference, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::Link, VX_F(path), VX_F(item))
VX_RECORD(vx::doc::Feature, VX_F(id), VX_F(name), VX_F(suppressed), VX_F(kind), VX_F(body, vx::record::def()))
VX_RECORD(vx::doc::Part, VX_F(name), VX_F(features), VX_F(parameters, vx::record::def()),
          VX_F(bindings, vx::record::def()), VX_F(color, vx::record::def()), VX_F(material, vx::record::def()),
          VX_F(body_name, vx::record::def()), VX_F(body_names, vx::record::def()), VX_F(appearance, vx::record::def()),
          VX_F(appearances, vx::record::def()), VX_F(surface_names, vx::record::def()),
          VX_F(plane_views, vx::record::def()), VX_F(body_colors, vx::record::def()),
          VX_F(link, vx::record::def(), vx::record::skip_if_none()),
          VX_F(simulation, vx::record::def(), vx::record::skip_if(&vx::doc::simulation_is_default)),
          VX_F(measures, vx::record::def(), vx::record::skip_if_empty()),
          VX_F(properties, vx::record::def(), vx::record::skip_if_default()), VX_F(next_id))

// Compiled once, in part_records.cpp.
VX_RECORD_EXTERN(vx::doc::Parameter)
VX_RECORD_EXTERN(vx::doc::Binding)
VX_RECORD_EXTERN(vx::doc::Material)
VX_RECORD_EXTERN(vx::doc::ColorTarget)
VX_RECORD_EXTERN(vx::doc::BodyColor)
VX_RECORD_EXTERN(vx::doc::MeasureRef)
VX_RECORD_EXTERN(vx::doc::SavedMeasure)
VX_RECORD_EXTERN(vx::doc::PartProperties)
VX_RECORD_EXTERN(vx::doc::Link)
VX_RECORD_EXTERN(vx::doc::Feature)
VX_RECORD_EXTERN(vx::doc::Part)
