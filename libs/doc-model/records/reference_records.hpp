#pragma once
// References to model geometry that survive a rebuild: faces and edges by name with a hint point,
// the part frame's planes and axes, datums by feature id, sketch geometry, paths, and geometry taken
// from another component of an assembly.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/record_codecs.hpp"

namespace vx::doc {

// A feature of a part's history, numbered from the part's counter starting at 1. 0 never names a
// feature: a reference holding 0 is unset.
struct FeatureId {
  std::uint32_t value = 0;
  auto operator<=>(const FeatureId&) const = default;
};

// A component of an assembly, by its id within the assembly.
struct ComponentId {
  std::uint32_t value = 0;
  auto operator<=>(const ComponentId&) const = default;
};
// Indices and counts (the "usize" of reading errors).
using Index = std::size_t;
using Vec2 = std::array<double, 2>;
using Vec3 = std::array<double, 3>;

struct FaceRef {
  std::string name;
  Vec3 hint{};
  bool operator==(const FaceRef&) const = default;
};

struct EdgeRef {
  std::array<std::string, 2> faces;
  Vec3 hint{};
  bool operator==(const EdgeRef&) const = default;
};

enum class BasePlane { XY, XZ, YZ };
enum class BaseAxis { X, Y, Z };

namespace plane_ref {
struct Base {
  BasePlane value{};
  bool operator==(const Base&) const = default;
};
struct Face {
  FaceRef value;
  bool operator==(const Face&) const = default;
};
struct Datum {
  FeatureId value{};
  bool operator==(const Datum&) const = default;
};
}  // namespace plane_ref
using PlaneRef = std::variant<plane_ref::Base, plane_ref::Face, plane_ref::Datum>;

namespace sketch_plane {
struct Base {
  BasePlane plane{};
  double offset = 0.0;
  bool operator==(const Base&) const = default;
};
struct Face {
  FaceRef value;
  bool operator==(const Face&) const = default;
};
struct Datum {
  FeatureId value{};
  bool operator==(const Datum&) const = default;
};
}  // namespace sketch_plane
using SketchPlane = std::variant<sketch_plane::Base, sketch_plane::Face, sketch_plane::Datum>;

namespace axis_ref {
struct Base {
  BaseAxis value{};
  bool operator==(const Base&) const = default;
};
struct Edge {
  EdgeRef value;
  bool operator==(const Edge&) const = default;
};
struct Face {
  FaceRef value;
  bool operator==(const Face&) const = default;
};
struct Datum {
  FeatureId value{};
  bool operator==(const Datum&) const = default;
};
struct SketchLine {
  FeatureId sketch{};
  std::string curve;
  bool operator==(const SketchLine&) const = default;
};
}  // namespace axis_ref
using AxisRef = std::variant<axis_ref::Base, axis_ref::Edge, axis_ref::Face, axis_ref::Datum, axis_ref::SketchLine>;

namespace point_ref {
struct Origin {
  bool operator==(const Origin&) const = default;
};
struct Start {
  EdgeRef value;
  bool operator==(const Start&) const = default;
};
struct End {
  EdgeRef value;
  bool operator==(const End&) const = default;
};
struct Center {
  EdgeRef value;
  bool operator==(const Center&) const = default;
};
struct FaceCenter {
  FaceRef value;
  bool operator==(const FaceCenter&) const = default;
};
struct Datum {
  FeatureId value{};
  bool operator==(const Datum&) const = default;
};
struct SketchPoint {
  FeatureId sketch{};
  Index point = 0;
  bool operator==(const SketchPoint&) const = default;
};
struct OnEdge {
  EdgeRef edge;
  double ratio = 0.0;
  bool operator==(const OnEdge&) const = default;
};
}  // namespace point_ref
using PointRef = std::variant<point_ref::Origin, point_ref::Start, point_ref::End, point_ref::Center,
                              point_ref::FaceCenter, point_ref::Datum, point_ref::SketchPoint, point_ref::OnEdge>;

// Untagged: an edge, or chosen curves of a sketch.
namespace path_ref {
struct Edge {
  EdgeRef value;
  bool operator==(const Edge&) const = default;
};
struct Sketch {
  FeatureId sketch{};
  std::vector<std::string> curves;
  bool operator==(const Sketch&) const = default;
};
}  // namespace path_ref
using PathRef = std::variant<path_ref::Edge, path_ref::Sketch>;

enum class OriginElement { Point, AxisX, AxisY, AxisZ, PlaneXY, PlaneXZ, PlaneYZ, Frame };

namespace mate_element {
struct Face {
  FaceRef value;
  bool operator==(const Face&) const = default;
};
struct Edge {
  EdgeRef value;
  bool operator==(const Edge&) const = default;
};
struct Vertex {
  EdgeRef edge;
  std::uint8_t end = 0;
  bool operator==(const Vertex&) const = default;
};
struct Datum {
  FeatureId value{};
  bool operator==(const Datum&) const = default;
};
struct Origin {
  OriginElement value{};
  bool operator==(const Origin&) const = default;
};
}  // namespace mate_element
using MateElement = std::variant<mate_element::Face, mate_element::Edge, mate_element::Vertex, mate_element::Datum,
                                 mate_element::Origin>;

// The stored form of a mate reference; older documents give the element only as `face`.
struct MateRefData {
  std::vector<ComponentId> path;
  std::optional<MateElement> element;
  std::optional<FaceRef> face;
  bool operator==(const MateRefData&) const = default;
};

// One element of one component, reached by the component ids of `path`.
struct MateRef {
  std::vector<ComponentId> path;
  MateElement element;
  bool operator==(const MateRef&) const = default;
};

namespace detail {
// What a mate reference writes and prints; reading goes through `MateRefData`.
struct MateRefForm {
  std::vector<ComponentId> path;
  MateElement element;
  bool operator==(const MateRefForm&) const = default;
};
}  // namespace detail

// The element, else the older face-only form; a reference with neither is refused with a text in the
// model language.
std::expected<MateRef, std::string> mate_ref_from_data(MateRefData data);

struct ExternalCircle {
  Vec3 center{};
  Vec3 axis{};
  double radius = 0.0;
  bool operator==(const ExternalCircle&) const = default;
};

// An edge taken from another component, with its sampled geometry.
struct ExternalEdge {
  std::string assembly;
  std::vector<ComponentId> host;
  std::optional<MateRef> source;
  std::string label;
  std::vector<Vec3> points;
  std::optional<ExternalCircle> circle;
  bool operator==(const ExternalEdge&) const = default;
};

namespace external_geometry {
struct Plane {
  Vec3 origin{};
  Vec3 x{};
  Vec3 y{};
  bool operator==(const Plane&) const = default;
};
struct Axis {
  Vec3 origin{};
  Vec3 direction{};
  bool operator==(const Axis&) const = default;
};
struct Point {
  Vec3 value{};
  bool operator==(const Point&) const = default;
};
}  // namespace external_geometry
using ExternalGeometry = std::variant<external_geometry::Plane, external_geometry::Axis, external_geometry::Point>;

// A construction plane, axis or point defined outside the part, in an assembly.
struct ExternalRef {
  std::string assembly;
  std::vector<ComponentId> host;
  std::optional<MateRef> source;
  std::string label;
  ExternalGeometry geometry;
  bool operator==(const ExternalRef&) const = default;
};

namespace link_source {
struct Edge;
struct Curve;
struct Point;
struct Axis;
struct FaceSection;
struct BodySection;
struct Crossing;
struct PlaneCut;
struct External;
}  // namespace link_source
using LinkSource =
    std::variant<link_source::Edge, link_source::Curve, link_source::Point, link_source::Axis, link_source::FaceSection,
                 link_source::BodySection, link_source::Crossing, link_source::PlaneCut, link_source::External>;
namespace link_source {
struct Edge {
  EdgeRef value;
  bool operator==(const Edge&) const = default;
};
struct Curve {
  FeatureId sketch{};
  std::string curve;
  bool operator==(const Curve&) const = default;
};
struct Point {
  PointRef value;
  bool operator==(const Point&) const = default;
};
struct Axis {
  FeatureId axis{};
  Vec2 span{};
  bool operator==(const Axis&) const = default;
};
struct FaceSection {
  FaceRef face;
  Vec2 near{};
  bool operator==(const FaceSection&) const = default;
};
struct BodySection {
  Vec2 near{};
  bool operator==(const BodySection&) const = default;
};
struct Crossing {
  Box<LinkSource> source;
  Vec2 near{};
  // Defaulted below, once every alternative is complete: clang looks into the variant here.
  bool operator==(const Crossing&) const;
};
struct PlaneCut {
  PlaneRef plane;
  std::array<Vec2, 2> near{};
  bool operator==(const PlaneCut&) const = default;
};
struct External {
  ExternalEdge value;
  bool operator==(const External&) const = default;
};
inline bool Crossing::operator==(const Crossing&) const = default;
}  // namespace link_source

enum class LinkShape { Point, Segment, Arc, Circle, Spline };

// One sketch element tied to model geometry.
struct SketchLink {
  LinkSource source;
  LinkShape shape{};
  bool operator==(const SketchLink&) const = default;
};

// Body number `index` (from 0) produced by feature `feature`.
struct BodyId {
  FeatureId feature{};
  Index index = 0;
  bool operator==(const BodyId&) const = default;
};

// Omission tests of the descriptors: the unset references are the Datum with feature id 0.
namespace descriptors {
inline bool unset_point(const PointRef& p) { return p == PointRef{point_ref::Datum{}}; }
inline bool unset_axis(const AxisRef& a) { return a == AxisRef{axis_ref::Datum{}}; }
// Ordered comparison: -0.0 counts as zero, NaN does not.
inline bool zero_vec3(const Vec3& v) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; }
}  // namespace descriptors

}  // namespace vx::doc

VX_RECORD_WITH(vx::doc::FeatureId, (vx::record::RecordOptions{.tuple_text = true, .transparent = true}), VX_F(value))
VX_RECORD_WITH(vx::doc::ComponentId, (vx::record::RecordOptions{.tuple_text = true, .transparent = true}), VX_F(value))
VX_RECORD(vx::doc::FaceRef, VX_F(name), VX_F(hint))
VX_RECORD(vx::doc::EdgeRef, VX_F(faces), VX_F(hint))
VX_UNIT_ENUM(vx::doc::BasePlane, XY, XZ, YZ)
VX_UNIT_ENUM(vx::doc::BaseAxis, X, Y, Z)
VX_ENUM(vx::doc::PlaneRef, VX_NEWTYPE(vx::doc::plane_ref::Base, value), VX_NEWTYPE(vx::doc::plane_ref::Face, value),
        VX_NEWTYPE(vx::doc::plane_ref::Datum, value))
VX_RECORD(vx::doc::sketch_plane::Base, VX_F(plane), VX_F(offset))
VX_ENUM(vx::doc::SketchPlane, VX_STRUCT(vx::doc::sketch_plane::Base), VX_NEWTYPE(vx::doc::sketch_plane::Face, value),
        VX_NEWTYPE(vx::doc::sketch_plane::Datum, value))
VX_RECORD(vx::doc::axis_ref::SketchLine, VX_F(sketch), VX_F(curve))
VX_ENUM(vx::doc::AxisRef, VX_NEWTYPE(vx::doc::axis_ref::Base, value), VX_NEWTYPE(vx::doc::axis_ref::Edge, value),
        VX_NEWTYPE(vx::doc::axis_ref::Face, value), VX_NEWTYPE(vx::doc::axis_ref::Datum, value),
        VX_STRUCT(vx::doc::axis_ref::SketchLine))
VX_RECORD(vx::doc::point_ref::SketchPoint, VX_F(sketch), VX_F(point))
VX_RECORD(vx::doc::point_ref::OnEdge, VX_F(edge), VX_F(ratio))
VX_ENUM(vx::doc::PointRef, VX_UNIT(vx::doc::point_ref::Origin), VX_NEWTYPE(vx::doc::point_ref::Start, value),
        VX_NEWTYPE(vx::doc::point_ref::End, value), VX_NEWTYPE(vx::doc::point_ref::Center, value),
        VX_NEWTYPE(vx::doc::point_ref::FaceCenter, value), VX_NEWTYPE(vx::doc::point_ref::Datum, value),
        VX_STRUCT(vx::doc::point_ref::SketchPoint), VX_STRUCT(vx::doc::point_ref::OnEdge))
VX_RECORD(vx::doc::path_ref::Sketch, VX_F(sketch), VX_F(curves))
VX_UNTAGGED_ENUM(vx::doc::PathRef, VX_NEWTYPE(vx::doc::path_ref::Edge, value), VX_STRUCT(vx::doc::path_ref::Sketch))
VX_UNIT_ENUM(vx::doc::OriginElement, Point, AxisX, AxisY, AxisZ, PlaneXY, PlaneXZ, PlaneYZ, Frame)
VX_RECORD(vx::doc::mate_element::Vertex, VX_F(edge), VX_F(end))
VX_ENUM(vx::doc::MateElement, VX_NEWTYPE(vx::doc::mate_element::Face, value),
        VX_NEWTYPE(vx::doc::mate_element::Edge, value), VX_STRUCT(vx::doc::mate_element::Vertex),
        VX_NEWTYPE(vx::doc::mate_element::Datum, value), VX_NEWTYPE(vx::doc::mate_element::Origin, value))
VX_RECORD_WITH(vx::doc::detail::MateRefForm, (vx::record::RecordOptions{.name = "MateRef"}), VX_F(path), VX_F(element))

VX_RECORD(vx::doc::MateRefData, VX_F(path), VX_F(element, vx::record::def()), VX_F(face, vx::record::def()))
VX_RECORD(vx::doc::ExternalCircle, VX_F(center), VX_F(axis), VX_F(radius))
// Compiled once, in reference_records.cpp.
VX_RECORD_EXTERN(vx::doc::FaceRef)
VX_RECORD_EXTERN(vx::doc::EdgeRef)
VX_RECORD_EXTERN(vx::doc::PlaneRef)
VX_RECORD_EXTERN(vx::doc::SketchPlane)
VX_RECORD_EXTERN(vx::doc::AxisRef)
VX_RECORD_EXTERN(vx::doc::PointRef)
VX_RECORD_EXTERN(vx::doc::PathRef)
VX_RECORD_EXTERN(vx::doc::MateElement)
VX_RECORD_EXTERN(vx::doc::detail::MateRefForm)
VX_RECORD_EXTERN(vx::doc::MateRefData)
VX_RECORD_EXTERN(vx::doc::ExternalCircle)

// Written as {path, element}; read as a `MateRefData` and converted, so that a stored reference without
// any element is refused.
template <>
struct vx::record::Codec<vx::doc::MateRef, void> {
  using V = vx::doc::MateRef;
  using Data = Codec<vx::doc::MateRefData>;
  using Form = Codec<vx::doc::detail::MateRefForm>;
  static void expected(std::string& out) { Data::expected(out); }
  template <class Src>
  static bool read(Src& s, V& out) {
    vx::doc::MateRefData data;
    if (!Data::read(s, data)) return false;
    auto ref = vx::doc::mate_ref_from_data(std::move(data));
    if (!ref) return s.fail(std::move(ref.error()));
    out = std::move(*ref);
    return true;
  }
  static vx::doc::detail::MateRefForm form(const V& v) { return {v.path, v.element}; }
  static void write(const V& v, Json& out) { Form::write(form(v), out); }
  static void text(const V& v, TextOut& o) { Form::text(form(v), o); }
  static void stream(const V& v, PrettyWriter& w) { Form::stream(form(v), w); }
};

VX_RECORD(vx::doc::ExternalEdge, VX_F(assembly), VX_F(host), VX_F(source), VX_F(label, vx::record::def()), VX_F(points),
          VX_F(circle, vx::record::def()))
VX_RECORD(vx::doc::external_geometry::Plane, VX_F(origin), VX_F(x), VX_F(y))
VX_RECORD(vx::doc::external_geometry::Axis, VX_F(origin), VX_F(direction))
VX_ENUM(vx::doc::ExternalGeometry, VX_STRUCT(vx::doc::external_geometry::Plane),
        VX_STRUCT(vx::doc::external_geometry::Axis), VX_NEWTYPE(vx::doc::external_geometry::Point, value))
VX_RECORD(vx::doc::ExternalRef, VX_F(assembly), VX_F(host), VX_F(source), VX_F(label, vx::record::def()),
          VX_F(geometry))
VX_RECORD(vx::doc::link_source::Curve, VX_F(sketch), VX_F(curve))
VX_RECORD(vx::doc::link_source::Axis, VX_F(axis), VX_F(span))
VX_RECORD(vx::doc::link_source::FaceSection, VX_F(face), VX_F(near))
VX_RECORD(vx::doc::link_source::BodySection, VX_F(near))
VX_RECORD(vx::doc::link_source::Crossing, VX_F(source), VX_F(near))
VX_RECORD(vx::doc::link_source::PlaneCut, VX_F(plane), VX_F(near))
VX_ENUM(vx::doc::LinkSource, VX_NEWTYPE(vx::doc::link_source::Edge, value), VX_STRUCT(vx::doc::link_source::Curve),
        VX_NEWTYPE(vx::doc::link_source::Point, value), VX_STRUCT(vx::doc::link_source::Axis),
        VX_STRUCT(vx::doc::link_source::FaceSection), VX_STRUCT(vx::doc::link_source::BodySection),
        VX_STRUCT(vx::doc::link_source::Crossing), VX_STRUCT(vx::doc::link_source::PlaneCut),
        VX_NEWTYPE(vx::doc::link_source::External, value))
VX_UNIT_ENUM(vx::doc::LinkShape, Point, Segment, Arc, Circle, Spline)
VX_RECORD(vx::doc::SketchLink, VX_F(source), VX_F(shape))
VX_RECORD(vx::doc::BodyId, VX_F(feature), VX_F(index, vx::record::def()))

// Compiled once, in reference_records.cpp.
VX_RECORD_EXTERN(vx::doc::ExternalEdge)
VX_RECORD_EXTERN(vx::doc::ExternalGeometry)
VX_RECORD_EXTERN(vx::doc::ExternalRef)
VX_RECORD_EXTERN(vx::doc::LinkSource)
VX_RECORD_EXTERN(vx::doc::SketchLink)
VX_RECORD_EXTERN(vx::doc::BodyId)
