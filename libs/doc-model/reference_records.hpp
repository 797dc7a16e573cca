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

#include "doc-model/box.hpp"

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
using MateElement = std::variant<mate_element::Face, mate_element::Edge, mate_element::Vertex,
                                 mate_element::Datum, mate_element::Origin>;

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
using LinkSource = std::variant<link_source::Edge, link_source::Curve, link_source::Point, link_source::Axis,
                                link_source::FaceSection, link_source::BodySection, link_source::Crossing,
                                link_source::PlaneCut, link_source::External>;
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
    bool operator==(const Crossing&) const = default;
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

}  // namespace vx::doc
