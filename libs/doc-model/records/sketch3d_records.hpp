#pragma once
// 3D sketches: points, curves, their dimensions and relations, and links to model geometry; and the
// stored view extent of a construction plane.
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "doc-model/records/record_codecs.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

struct Point3d {
  Vec3 position{};
  std::optional<PointRef> anchor;
  bool operator==(const Point3d&) const = default;
};

enum class Curve3dKind { Line, Arc, Spline, Circle, Helix };

struct Helix3d {
  Vec3 axis{};
  double pitch = 0.0;
  double turns = 0.0;
  double taper = 0.0;
  bool clockwise = false;
  std::optional<Index> along;
  bool reversed = false;
  bool operator==(const Helix3d&) const = default;
};

struct Curve3d {
  Curve3dKind kind = Curve3dKind::Line;
  std::vector<Index> points;  // indices into the sketch's points
  bool construction = false;
  std::optional<Helix3d> helix;
  bool operator==(const Curve3d&) const = default;
};

// Indices name the sketch's points (`point`, and `a`/`b` of point relations) or curves (`line`,
// `curve`, and `a`/`b` of curve relations); angles are in degrees.
namespace constraint3d {
struct Length {
  Index line = 0;
  double value = 0.0;
  bool operator==(const Length&) const = default;
};
struct LineLine {
  Index a = 0;
  Index b = 0;
  double value = 0.0;
  bool operator==(const LineLine&) const = default;
};
struct AngleTo {
  Index line = 0;
  Vec3 direction{};
  double value = 0.0;
  bool operator==(const AngleTo&) const = default;
};
struct Distance {
  Index a = 0;
  Index b = 0;
  double value = 0.0;
  bool operator==(const Distance&) const = default;
};
struct PointLine {
  Index point = 0;
  Index line = 0;
  double value = 0.0;
  bool operator==(const PointLine&) const = default;
};
struct Radius {
  Index curve = 0;
  double value = 0.0;
  bool operator==(const Radius&) const = default;
};
struct Diameter {
  Index curve = 0;
  double value = 0.0;
  bool operator==(const Diameter&) const = default;
};
struct Angle {
  Index a = 0;
  Index b = 0;
  double value = 0.0;
  bool operator==(const Angle&) const = default;
};
#define VX_DOC_PAIR(Name)                         \
  struct Name {                                   \
    Index a = 0;                                  \
    Index b = 0;                                  \
    bool operator==(const Name&) const = default; \
  };
VX_DOC_PAIR(Perpendicular)
VX_DOC_PAIR(Parallel)
struct PointOnCurve {
  Index point = 0;
  Index curve = 0;
  bool operator==(const PointOnCurve&) const = default;
};
VX_DOC_PAIR(Coincident)
struct Midpoint {
  Index point = 0;
  Index line = 0;
  bool operator==(const Midpoint&) const = default;
};
VX_DOC_PAIR(Collinear)
VX_DOC_PAIR(Equal)
VX_DOC_PAIR(Concentric)
struct AtCenter {
  Index point = 0;
  Index curve = 0;
  bool operator==(const AtCenter&) const = default;
};
VX_DOC_PAIR(Tangent)
#undef VX_DOC_PAIR
struct Fixed {
  Index point = 0;
  Vec3 at{};
  bool operator==(const Fixed&) const = default;
};
struct AlongAxis {
  Index line = 0;
  std::uint8_t axis = 0;  // 0 X, 1 Y, 2 Z
  bool operator==(const AlongAxis&) const = default;
};
struct Symmetric {
  Index a = 0;
  Index b = 0;
  Index line = 0;
  bool operator==(const Symmetric&) const = default;
};
}  // namespace constraint3d
using Constraint3d =
    std::variant<constraint3d::Length, constraint3d::LineLine, constraint3d::AngleTo, constraint3d::Distance,
                 constraint3d::PointLine, constraint3d::Radius, constraint3d::Diameter, constraint3d::Angle,
                 constraint3d::Perpendicular, constraint3d::Parallel, constraint3d::PointOnCurve,
                 constraint3d::Coincident, constraint3d::Midpoint, constraint3d::Collinear, constraint3d::Equal,
                 constraint3d::Concentric, constraint3d::AtCenter, constraint3d::Tangent, constraint3d::Fixed,
                 constraint3d::AlongAxis, constraint3d::Symmetric>;

struct Relation3d {
  Constraint3d constraint;
  bool driven = false;
  Vec3 shift{};
  bool operator==(const Relation3d&) const = default;
};

namespace element3d {
struct Plane {
  PlaneRef plane;
  double offset = 0.0;
  bool operator==(const Plane&) const = default;
};
struct Face {
  FaceRef value;
  bool operator==(const Face&) const = default;
};
}  // namespace element3d
using Element3d = std::variant<element3d::Plane, element3d::Face>;

namespace projected3d {
struct Path {
  PathRef value;
  bool operator==(const Path&) const = default;
};
struct Own {
  Index value = 0;
  bool operator==(const Own&) const = default;
};
}  // namespace projected3d
using Projected3d = std::variant<projected3d::Path, projected3d::Own>;

namespace direction3d {
struct Closest {
  bool operator==(const Closest&) const = default;
};
struct Axis {
  AxisRef value;
  bool operator==(const Axis&) const = default;
};
struct Line {
  Index value = 0;
  bool operator==(const Line&) const = default;
};
struct Normal {
  PlaneRef value;
  bool operator==(const Normal&) const = default;
};
}  // namespace direction3d
using Direction3d = std::variant<direction3d::Closest, direction3d::Axis, direction3d::Line, direction3d::Normal>;

namespace link_op3d {
struct Intersect {
  Element3d a;
  Element3d b;
  bool operator==(const Intersect&) const = default;
};
struct Project {
  std::vector<Projected3d> sources;
  Element3d target;
  Direction3d direction;
  bool operator==(const Project&) const = default;
};
}  // namespace link_op3d
using LinkOp3d = std::variant<link_op3d::Intersect, link_op3d::Project>;

struct Link3d {
  LinkOp3d op;
  std::vector<Index> curves;  // indices into the sketch's curves
  bool operator==(const Link3d&) const = default;
};

struct Sketch3dFeature {
  std::vector<Point3d> points;
  std::vector<Curve3d> curves;
  std::vector<Relation3d> relations;
  std::vector<Link3d> links;
  bool operator==(const Sketch3dFeature&) const = default;
};

// The displayed extent of a construction plane.
struct PlaneView {
  FeatureId feature{};
  Vec2 center{};
  Vec2 half{};
  bool operator==(const PlaneView&) const = default;
};

}  // namespace vx::doc

VX_RECORD(vx::doc::Point3d, VX_F(position), VX_F(anchor, vx::record::def()))
VX_UNIT_ENUM(vx::doc::Curve3dKind, Line, Arc, Spline, Circle, Helix)
VX_RECORD(vx::doc::Helix3d, VX_F(axis), VX_F(pitch), VX_F(turns), VX_F(taper, vx::record::def()),
          VX_F(clockwise, vx::record::def()), VX_F(along, vx::record::def(), vx::record::skip_if_none()),
          VX_F(reversed, vx::record::def(), vx::record::skip_if_false()))
VX_RECORD(vx::doc::Curve3d, VX_F(kind), VX_F(points), VX_F(construction, vx::record::def()),
          VX_F(helix, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::doc::constraint3d::Length, VX_F(line), VX_F(value))
VX_RECORD(vx::doc::constraint3d::LineLine, VX_F(a), VX_F(b), VX_F(value))
VX_RECORD(vx::doc::constraint3d::AngleTo, VX_F(line), VX_F(direction), VX_F(value))
VX_RECORD(vx::doc::constraint3d::Distance, VX_F(a), VX_F(b), VX_F(value))
VX_RECORD(vx::doc::constraint3d::PointLine, VX_F(point), VX_F(line), VX_F(value))
VX_RECORD(vx::doc::constraint3d::Radius, VX_F(curve), VX_F(value))
VX_RECORD(vx::doc::constraint3d::Diameter, VX_F(curve), VX_F(value))
VX_RECORD(vx::doc::constraint3d::Angle, VX_F(a), VX_F(b), VX_F(value))
VX_RECORD(vx::doc::constraint3d::Perpendicular, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::constraint3d::Parallel, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::constraint3d::PointOnCurve, VX_F(point), VX_F(curve))
VX_RECORD(vx::doc::constraint3d::Coincident, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::constraint3d::Midpoint, VX_F(point), VX_F(line))
VX_RECORD(vx::doc::constraint3d::Collinear, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::constraint3d::Equal, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::constraint3d::Concentric, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::constraint3d::AtCenter, VX_F(point), VX_F(curve))
VX_RECORD(vx::doc::constraint3d::Tangent, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::constraint3d::Fixed, VX_F(point), VX_F(at))
VX_RECORD(vx::doc::constraint3d::AlongAxis, VX_F(line), VX_F(axis))
VX_RECORD(vx::doc::constraint3d::Symmetric, VX_F(a), VX_F(b), VX_F(line))
VX_ENUM(vx::doc::Constraint3d, VX_STRUCT(vx::doc::constraint3d::Length), VX_STRUCT(vx::doc::constraint3d::LineLine),
        VX_STRUCT(vx::doc::constraint3d::AngleTo), VX_STRUCT(vx::doc::constraint3d::Distance),
        VX_STRUCT(vx::doc::constraint3d::PointLine), VX_STRUCT(vx::doc::constraint3d::Radius),
        VX_STRUCT(vx::doc::constraint3d::Diameter), VX_STRUCT(vx::doc::constraint3d::Angle),
        VX_STRUCT(vx::doc::constraint3d::Perpendicular), VX_STRUCT(vx::doc::constraint3d::Parallel),
        VX_STRUCT(vx::doc::constraint3d::PointOnCurve), VX_STRUCT(vx::doc::constraint3d::Coincident),
        VX_STRUCT(vx::doc::constraint3d::Midpoint), VX_STRUCT(vx::doc::constraint3d::Collinear),
        VX_STRUCT(vx::doc::constraint3d::Equal), VX_STRUCT(vx::doc::constraint3d::Concentric),
        VX_STRUCT(vx::doc::constraint3d::AtCenter), VX_STRUCT(vx::doc::constraint3d::Tangent),
        VX_STRUCT(vx::doc::constraint3d::Fixed), VX_STRUCT(vx::doc::constraint3d::AlongAxis),
        VX_STRUCT(vx::doc::constraint3d::Symmetric))
VX_RECORD(vx::doc::Relation3d, VX_F(constraint), VX_F(driven, vx::record::def()), VX_F(shift, vx::record::def()))
VX_RECORD(vx::doc::element3d::Plane, VX_F(plane), VX_F(offset, vx::record::def()))
VX_ENUM(vx::doc::Element3d, VX_STRUCT(vx::doc::element3d::Plane), VX_NEWTYPE(vx::doc::element3d::Face, value))
VX_ENUM(vx::doc::Projected3d, VX_NEWTYPE(vx::doc::projected3d::Path, value),
        VX_NEWTYPE(vx::doc::projected3d::Own, value))
VX_ENUM(vx::doc::Direction3d, VX_UNIT(vx::doc::direction3d::Closest), VX_NEWTYPE(vx::doc::direction3d::Axis, value),
        VX_NEWTYPE(vx::doc::direction3d::Line, value), VX_NEWTYPE(vx::doc::direction3d::Normal, value))
VX_RECORD(vx::doc::link_op3d::Intersect, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::link_op3d::Project, VX_F(sources), VX_F(target), VX_F(direction, vx::record::def()))
VX_ENUM(vx::doc::LinkOp3d, VX_STRUCT(vx::doc::link_op3d::Intersect), VX_STRUCT(vx::doc::link_op3d::Project))
VX_RECORD(vx::doc::Link3d, VX_F(op), VX_F(curves))
VX_RECORD(vx::doc::Sketch3dFeature, VX_F(points), VX_F(curves), VX_F(relations, vx::record::def()),
          VX_F(links, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::PlaneView, VX_F(feature), VX_F(center), VX_F(half))

// Compiled once, in sketch3d_records.cpp.
VX_RECORD_EXTERN(vx::doc::Point3d)
VX_RECORD_EXTERN(vx::doc::Helix3d)
VX_RECORD_EXTERN(vx::doc::Curve3d)
VX_RECORD_EXTERN(vx::doc::Constraint3d)
VX_RECORD_EXTERN(vx::doc::Relation3d)
VX_RECORD_EXTERN(vx::doc::Element3d)
VX_RECORD_EXTERN(vx::doc::Projected3d)
VX_RECORD_EXTERN(vx::doc::Direction3d)
VX_RECORD_EXTERN(vx::doc::LinkOp3d)
VX_RECORD_EXTERN(vx::doc::Link3d)
VX_RECORD_EXTERN(vx::doc::Sketch3dFeature)
VX_RECORD_EXTERN(vx::doc::PlaneView)
