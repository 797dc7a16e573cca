#pragma once
// The 2D sketch records: entity ids, entities, the 56 constraint kinds and the sketch itself.
//
// Entities refer to each other by their index in the list of their kind; nothing is addressed by
// pointer, so deleting renumbers (deletion.hpp). An arc stores no end points: they are ordinary
// points tied to it by ArcEndpoint constraints.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vx::sketch {

// One unsigned index into one list of the sketch. Each kind is a type of its own; PointId(3) names
// the fourth point.
template <class Tag>
struct EntityId {
  std::uint64_t index = 0;
  friend constexpr auto operator<=>(EntityId, EntityId) = default;
};

struct PointTag {};
struct LineTag {};
struct CircleTag {};
struct ArcTag {};
struct SplineTag {};
struct EllipseTag {};
struct ConicTag {};

using PointId = EntityId<PointTag>;
using LineId = EntityId<LineTag>;
using CircleId = EntityId<CircleTag>;
using ArcId = EntityId<ArcTag>;
using SplineId = EntityId<SplineTag>;
using EllipseId = EntityId<EllipseTag>;
using ConicId = EntityId<ConicTag>;

struct DVec2 {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const DVec2&) const = default;
};

enum class ArcEnd : std::uint8_t { Start = 0, End = 1 };

// Variants that hold one id each. They convert from their id, so that `Round r = CircleId(2)` and
// `PathCurve g = LineId(0)` read as they mean.
#define VX_ID_VARIANT(Name, Id)                          \
  struct Name {                                          \
    Id value;                                            \
    constexpr Name() = default;                          \
    constexpr Name(Id v) : value(v) {}                   \
    bool operator==(const Name&) const = default;        \
  };
namespace round_ref {
VX_ID_VARIANT(Circle, CircleId)
VX_ID_VARIANT(Arc, ArcId)
}  // namespace round_ref
namespace path_curve {
VX_ID_VARIANT(Line, LineId)
VX_ID_VARIANT(Circle, CircleId)
VX_ID_VARIANT(Arc, ArcId)
VX_ID_VARIANT(Spline, SplineId)
VX_ID_VARIANT(Ellipse, EllipseId)
VX_ID_VARIANT(Conic, ConicId)
}  // namespace path_curve
#undef VX_ID_VARIANT

// A circle or an arc.
using Round = std::variant<round_ref::Circle, round_ref::Arc>;
// Any curve of the sketch, in the order of curve kinds (0 line ... 5 conic). The stored form of a
// constraint calls the same values AnyCurve.
using PathCurve = std::variant<path_curve::Line, path_curve::Circle, path_curve::Arc, path_curve::Spline,
                               path_curve::Ellipse, path_curve::Conic>;
using AnyCurve = PathCurve;

// The outside model element a point follows: points made from the same element share `source`.
struct Link {
  std::uint64_t source = 0;
  std::uint64_t slot = 0;
  bool operator==(const Link&) const = default;
};

struct Point {
  DVec2 pos;
  bool fixed = false;
  std::optional<Link> link;
  bool operator==(const Point&) const = default;
};

struct Line {
  PointId a;
  PointId b;
  bool construction = false;
  bool centerline = false;
  bool operator==(const Line&) const = default;
};

struct Circle {
  PointId center;
  double radius = 0.0;
  bool construction = false;
  bool operator==(const Circle&) const = default;
};

// Runs counter-clockwise from `start` to `end` (radians from +X).
struct Arc {
  PointId center;
  double radius = 0.0;
  double start = 0.0;
  double end = 0.0;
  bool construction = false;
  bool operator==(const Arc&) const = default;
};

struct Spline {
  std::vector<PointId> points;
  bool control = false;  // true: B-spline control points; false: the curve passes through them
  std::uint64_t degree = 3;
  bool closed = false;
  bool construction = false;
  std::pair<std::optional<PointId>, std::optional<PointId>> handles;  // of the first and last point
  std::vector<std::pair<PointId, PointId>> inner;                    // (spline point, its handle)
  bool operator==(const Spline&) const = default;
};

struct Ellipse {
  PointId center;
  PointId major;  // end of the major semi-axis
  double minor = 0.0;
  bool construction = false;
  std::optional<std::pair<PointId, PointId>> ends;  // set for an elliptical arc
  bool operator==(const Ellipse&) const = default;
};

struct Conic {
  PointId start;
  PointId end;
  PointId apex;
  double rho = 0.5;
  bool construction = false;
  bool operator==(const Conic&) const = default;
};

enum class TextAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };

struct TextPath {
  PathCurve curve;
  bool flip = false;
  bool operator==(const TextPath&) const = default;
};

struct Text {
  PointId anchor;
  std::string content;
  double height = 0.0;
  double angle = 0.0;
  std::string font;
  bool bold = false;
  bool italic = false;
  double spacing = 1.0;
  std::optional<TextPath> path;
  TextAlign align = TextAlign::Left;
  double line_spacing = 1.6;
  bool operator==(const Text&) const = default;
};

struct DimLabel {
  std::string key;
  DVec2 shift;
  bool operator==(const DimLabel&) const = default;
};

// The constraint kinds, in tag order. Fields are positional; `v` is a dimension value.
namespace kind {
#define VX_K(Name, ...)                              \
  struct Name {                                      \
    __VA_ARGS__                                      \
    bool operator==(const Name&) const = default;    \
  };
VX_K(Coincident, PointId p; PointId q;)
VX_K(Horizontal, LineId l;)
VX_K(Vertical, LineId l;)
VX_K(HorizontalPoints, PointId p; PointId q;)
VX_K(VerticalPoints, PointId p; PointId q;)
VX_K(Length, LineId l; double v = 0.0;)
VX_K(Distance, PointId p; PointId q; double v = 0.0;)
VX_K(HorizontalDistance, PointId p; PointId q; double v = 0.0;)
VX_K(VerticalDistance, PointId p; PointId q; double v = 0.0;)
VX_K(Radius, CircleId c; double v = 0.0;)
VX_K(Diameter, CircleId c; double v = 0.0;)
VX_K(ArcRadius, ArcId a; double v = 0.0;)
VX_K(PointOnLine, PointId p; LineId l;)
VX_K(Parallel, LineId l1; LineId l2;)
VX_K(Perpendicular, LineId l1; LineId l2;)
VX_K(EqualLength, LineId l1; LineId l2;)
VX_K(EqualRadius, CircleId c1; CircleId c2;)
VX_K(Angle, LineId l1; LineId l2; double v = 0.0;)
VX_K(PointOnCircle, PointId p; CircleId c;)
VX_K(PointLineDistance, PointId p; LineId l; double v = 0.0;)
VX_K(LineLineDistance, LineId l1; LineId l2; double v = 0.0;)
VX_K(ConcentricPointCircle, PointId p; CircleId c;)
VX_K(ConcentricCircles, CircleId c1; CircleId c2;)
VX_K(Tangent, CircleId c; LineId l;)
VX_K(Collinear, LineId l1; LineId l2;)
VX_K(Midpoint, PointId p; LineId l;)
VX_K(Symmetric, PointId p; PointId q; LineId l;)
VX_K(TangentCircles, CircleId c1; CircleId c2;)
VX_K(PointOnArc, PointId p; ArcId a;)
VX_K(PointOnSpline, PointId p; SplineId s;)
VX_K(ArcEndpoint, PointId p; ArcId a; ArcEnd end = ArcEnd::Start;)
VX_K(ArcTangent, ArcId a; ArcEnd end = ArcEnd::Start; LineId l;)
VX_K(TangentRounds, Round r1; Round r2; bool internal = false;)
VX_K(TangentRoundLine, Round r; LineId l;)
VX_K(EqualRounds, Round r1; Round r2;)
VX_K(ConcentricRounds, Round r1; Round r2;)
VX_K(MidpointArc, PointId p; ArcId a;)
VX_K(PointOnEllipse, PointId p; EllipseId e;)
VX_K(EllipseMajor, EllipseId e; double v = 0.0;)
VX_K(EllipseMinor, EllipseId e; double v = 0.0;)
VX_K(EqualEllipses, EllipseId e1; EllipseId e2;)
VX_K(LinearDiameter, LineId l; PointId p; double v = 0.0;)
VX_K(RadiusOffset, Round r1; Round r2; double v = 0.0;)
VX_K(Rotated, PointId p; PointId q; PointId o; double theta = 0.0;)
VX_K(Translated, PointId p; PointId q; double dx = 0.0; double dy = 0.0;)
VX_K(PerpendicularPoints, PointId p; PointId q; LineId l;)
VX_K(SplineTangent, SplineId s; ArcEnd end = ArcEnd::Start; LineId l;)
VX_K(SplineTangentRound, SplineId s; ArcEnd end = ArcEnd::Start; Round r;)
VX_K(PointOnConic, PointId p; ConicId k;)
VX_K(ArcRotated, ArcId a1; ArcId a2; double theta = 0.0;)
VX_K(ArcMirrored, ArcId a1; ArcId a2; LineId l;)
VX_K(MinorEqual, EllipseId e1; EllipseId e2;)
VX_K(TangentAt, PointId p; Round r1; Round r2;)
VX_K(TangentEllipseAt, PointId p; Round r; EllipseId e;)
VX_K(TangentSplineAt, PointId p; Round r; SplineId s;)
VX_K(SplineJoin, SplineId s; ArcEnd end = ArcEnd::Start; PathCurve g; bool g2 = false;)
#undef VX_K
}  // namespace kind

// The variant index is the constraint's tag (0 Coincident ... 55 SplineJoin).
using Constraint = std::variant<
    kind::Coincident, kind::Horizontal, kind::Vertical, kind::HorizontalPoints, kind::VerticalPoints,
    kind::Length, kind::Distance, kind::HorizontalDistance, kind::VerticalDistance, kind::Radius,
    kind::Diameter, kind::ArcRadius, kind::PointOnLine, kind::Parallel, kind::Perpendicular,
    kind::EqualLength, kind::EqualRadius, kind::Angle, kind::PointOnCircle, kind::PointLineDistance,
    kind::LineLineDistance, kind::ConcentricPointCircle, kind::ConcentricCircles, kind::Tangent,
    kind::Collinear, kind::Midpoint, kind::Symmetric, kind::TangentCircles, kind::PointOnArc,
    kind::PointOnSpline, kind::ArcEndpoint, kind::ArcTangent, kind::TangentRounds,
    kind::TangentRoundLine, kind::EqualRounds, kind::ConcentricRounds, kind::MidpointArc,
    kind::PointOnEllipse, kind::EllipseMajor, kind::EllipseMinor, kind::EqualEllipses,
    kind::LinearDiameter, kind::RadiusOffset, kind::Rotated, kind::Translated,
    kind::PerpendicularPoints, kind::SplineTangent, kind::SplineTangentRound, kind::PointOnConic,
    kind::ArcRotated, kind::ArcMirrored, kind::MinorEqual, kind::TangentAt, kind::TangentEllipseAt,
    kind::TangentSplineAt, kind::SplineJoin>;

inline constexpr std::size_t constraint_kind_count = std::variant_size_v<Constraint>;

struct Sketch {
  std::vector<Point> points;
  std::vector<Line> lines;
  std::vector<Circle> circles;
  std::vector<Arc> arcs;
  std::vector<Spline> splines;
  std::vector<Ellipse> ellipses;
  std::vector<Conic> conics;
  std::vector<Text> texts;
  std::vector<Constraint> constraints;
  std::vector<Constraint> driven;  // reference dimensions: measured after every solve, never enforced
  PointId origin;
  std::pair<LineId, LineId> axes;
  std::vector<DimLabel> labels;
  bool operator==(const Sketch&) const = default;
};

// Entities to act on, one index list per kind.
struct SketchSelection {
  std::vector<std::uint64_t> points;
  std::vector<std::uint64_t> lines;
  std::vector<std::uint64_t> circles;
  std::vector<std::uint64_t> arcs;
  std::vector<std::uint64_t> splines;
  std::vector<std::uint64_t> ellipses;
  std::vector<std::uint64_t> conics;
  std::vector<std::uint64_t> texts;
  bool operator==(const SketchSelection&) const = default;
};

// The ids a constraint names, one list per kind, in field order.
struct ConstraintEntities {
  std::vector<std::uint64_t> points;
  std::vector<std::uint64_t> lines;
  std::vector<std::uint64_t> circles;
  std::vector<std::uint64_t> arcs;
  std::vector<std::uint64_t> splines;
  std::vector<std::uint64_t> ellipses;
  std::vector<std::uint64_t> conics;
  bool operator==(const ConstraintEntities&) const = default;
};

// One optional new index per old constraint; none for a removed one.
using ConstraintMap = std::vector<std::optional<std::uint64_t>>;

}  // namespace vx::sketch
