/*
 * Registers the sketch's ids, records, enums and constraint kinds with the record engine, which
 * reads, writes and prints them from these lists. Simple types need only a field list, while id
 * pairs and label shifts have codecs of their own because their array form or error text differs.
 * The pieces build on each other: ids first, then pairs and vectors, then the records that hold
 * them, and last the Sketch that holds the records. The extern declarations at the end keep the
 * heavy engine code out of each including source file.
 */
#pragma once
// The descriptors of the sketch records for the record engine: their JSON forms (keys, defaults,
// omitted keys, array forms) and their text forms. Include this header wherever a sketch record is
// read, written or printed through vx::record.
#include "record/record.hpp"
#include "sketch/records/sketch_records.hpp"

// The name option is the bare type name, since #T turns only the argument into text: PointId gives
// "PointId", without its namespace. The macro must be used at global scope because it spells out
// the full vx::sketch path itself, and it is undefined after the list so that it does not leak
// into including files.
#define VX_SKETCH_ID(T) \
  VX_RECORD_WITH(vx::sketch::T, (vx::record::RecordOptions{.name = #T, .transparent = true}), VX_F(index))
// The id types share one shape, a single `index`, but stay distinct types, so each needs its own
// descriptor. A new id type needs a line here before a record that holds it can be described.
VX_SKETCH_ID(PointId)
VX_SKETCH_ID(LineId)
VX_SKETCH_ID(CircleId)
VX_SKETCH_ID(ArcId)
VX_SKETCH_ID(SplineId)
VX_SKETCH_ID(EllipseId)
VX_SKETCH_ID(ConicId)
#undef VX_SKETCH_ID

// The sketch's [a, b] id pairs (axes, spline handles and inner handles, ellipse ends) are fixed arrays
// of two ids in the file: "an array of length 2" in their reading errors, and lists of two in the text form.
namespace vx::sketch::detail {
// Inherits from the tuple codec and redeclares the functions that must behave differently. Nothing
// is virtual: these versions win because the engine calls them on the codec of the pair type
// itself. Reading and text go through a fixed array of two, while writing and streaming use the
// tuple's item functions, so a change to the pair's form has to be made on both sides.
template <class A>
struct IdPairCodec : vx::record::TupleCodec<A, A> {
  using V = std::pair<A, A>;
  using Items = vx::record::TupleCodec<A, A>;
  // Supplies the wording for a value of the wrong shape, so a reader is told that two items are
  // needed.
  static void expected(std::string& out) { vx::record::append_array_length_text(out, 2); }
  template <class Src>
  static bool read(Src& s, V& out) {
    // Items are read into a local array first, so a failed read leaves `out` as it was and the
    // caller never sees a half-filled pair.
    std::array<A, 2> items{};
    if (!vx::record::Codec<std::array<A, 2>>::read(s, items)) return false;
    // Position carries the meaning: the first item becomes `first` and the second `second`. For
    // spline handles that is start, then end, so swapping them would exchange the two ends of the
    // curve.
    out = {std::move(items[0]), std::move(items[1])};
    return true;
  }
  // Writes the two items in the same order as read expects them, which is what lets a saved pair
  // load back unchanged.
  static void write(const V& v, vx::record::Json& out) { Items::write_items(v, out); }
  static void text(const V& v, vx::record::TextOut& o) {
    // Copies the pair into an array so that it prints as a list of two; the inherited tuple text
    // is hidden by this function.
    vx::record::Codec<std::array<A, 2>>::text(std::array<A, 2>{v.first, v.second}, o);
  }
  // The streamed output has to keep the same item order as write, since both describe the same
  // pair.
  static void stream(const V& v, vx::record::PrettyWriter& w) { Items::stream_items(v, w); }
};
}  // namespace vx::sketch::detail
// Serves the inner handles of a spline, held as point and handle, and the two ends of an
// elliptical arc. The specialization applies to this pair type as such, not to one field, so any
// other record with a pair of PointId gets the same form. It has to be declared before the first
// use that would instantiate the general codec for the pair.
template <>
struct vx::record::Codec<std::pair<vx::sketch::PointId, vx::sketch::PointId>>
    : vx::sketch::detail::IdPairCodec<vx::sketch::PointId> {};
// Serves the sketch's axes, the pair made of line ids.
template <>
struct vx::record::Codec<std::pair<vx::sketch::LineId, vx::sketch::LineId>>
    : vx::sketch::detail::IdPairCodec<vx::sketch::LineId> {};
// Serves the start and end handles of a spline, which can be missing independently. The array
// still has two places when one handle is absent, so the other keeps its position and is not
// mistaken for the opposite end.
template <>
struct vx::record::Codec<std::pair<std::optional<vx::sketch::PointId>, std::optional<vx::sketch::PointId>>>
    : vx::sketch::detail::IdPairCodec<std::optional<vx::sketch::PointId>> {};

// The order x, then y is part of the array form, because the numbers carry no keys; ShiftCodec
// below relies on the same order. Round and PathCurve list their alternatives with the member
// `value`, which holds the id of the referenced curve. A curve type added to one of these variants
// needs an entry here as well as branches in the code that visits it.
VX_RECORD_WITH(vx::sketch::DVec2,
               (vx::record::RecordOptions{.array_only = true, .plain_length = true, .tuple_text = true}),
               VX_F(x), VX_F(y))
VX_UNIT_ENUM(vx::sketch::ArcEnd, Start, End)
VX_UNIT_ENUM(vx::sketch::TextAlign, Left, Center, Right)
VX_ENUM(vx::sketch::Round, VX_NEWTYPE(vx::sketch::round_ref::Circle, value),
        VX_NEWTYPE(vx::sketch::round_ref::Arc, value))
VX_ENUM(vx::sketch::PathCurve, VX_NEWTYPE(vx::sketch::path_curve::Line, value),
        VX_NEWTYPE(vx::sketch::path_curve::Circle, value), VX_NEWTYPE(vx::sketch::path_curve::Arc, value),
        VX_NEWTYPE(vx::sketch::path_curve::Spline, value), VX_NEWTYPE(vx::sketch::path_curve::Ellipse, value),
        VX_NEWTYPE(vx::sketch::path_curve::Conic, value))

namespace vx::sketch::descriptors {
// A label's offset is a plain [x, y] in the file ("an array of length 2" in its errors), unlike a point's
// position; it prints as the vector it is.
struct ShiftCodec {
  using V = DVec2;
  // Must match what read accepts below, an array of exactly two numbers.
  static void expected(std::string& out) { vx::record::append_array_length_text(out, 2); }
  template <class Src>
  static bool read(Src& s, V& out) {
    std::array<double, 2> xy{};
    // Goes through the codec of a plain array rather than that of DVec2, which is what gives a bad
    // shift the array's error messages. `out` is assigned only after both numbers were read, so a
    // failure leaves it untouched.
    if (!vx::record::Codec<std::array<double, 2>>::read(s, xy)) return false;
    // A shift stored as [12.5, -3] becomes x = 12.5 and y = -3.
    out = {xy[0], xy[1]};
    return true;
  }
  // Only reading differs from a DVec2; writing, printing and streaming are passed on to its codec.
  // The written form must therefore stay an array of two numbers, or labels would no longer load.
  static void write(const V& v, vx::record::Json& out) { vx::record::Codec<V>::write(v, out); }
  static void text(const V& v, vx::record::TextOut& o) { vx::record::Codec<V>::text(v, o); }
  static void stream(const V& v, vx::record::PrettyWriter& w) { vx::record::Codec<V>::stream(v, w); }
};
}  // namespace vx::sketch::descriptors

// Fields marked def() fall back to a default when their key is absent, so giving a new field that
// mark keeps files without the key readable. The skip_if options leave a key out when writing, and
// each is paired with def() so that the omitted key can be read back: a spline without inner
// handles is written without `inner`. Horizontal and Vertical have no record of their own, as the
// enum describes them directly by their field `l`. Any other constraint kind needs both a record
// and an entry in the Constraint enum.
VX_RECORD(vx::sketch::Link, VX_F(source), VX_F(slot))
VX_RECORD(vx::sketch::Point, VX_F(pos), VX_F(fixed), VX_F(link, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::sketch::Line, VX_F(a), VX_F(b), VX_F(construction), VX_F(centerline, vx::record::def()))
VX_RECORD(vx::sketch::Circle, VX_F(center), VX_F(radius), VX_F(construction, vx::record::def()))
VX_RECORD(vx::sketch::Arc, VX_F(center), VX_F(radius), VX_F(start), VX_F(end),
          VX_F(construction, vx::record::def()))
VX_RECORD(vx::sketch::Spline, VX_F(points), VX_F(control, vx::record::def()), VX_F(degree, vx::record::def()),
          VX_F(closed, vx::record::def()), VX_F(construction, vx::record::def()),
          VX_F(handles, vx::record::def()),
          VX_F(inner, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::sketch::Ellipse, VX_F(center), VX_F(major), VX_F(minor), VX_F(construction, vx::record::def()),
          VX_F(ends, vx::record::def()))
VX_RECORD(vx::sketch::Conic, VX_F(start), VX_F(end), VX_F(apex), VX_F(rho), VX_F(construction, vx::record::def()))
VX_RECORD(vx::sketch::TextPath, VX_F(curve), VX_F(flip, vx::record::def()))
VX_RECORD(vx::sketch::Text, VX_F(anchor), VX_F(content), VX_F(height), VX_F(angle, vx::record::def()),
          VX_F(font, vx::record::def()), VX_F(bold, vx::record::def()), VX_F(italic, vx::record::def()),
          VX_F(spacing, vx::record::def()), VX_F(path, vx::record::def(), vx::record::skip_if_none()),
          VX_F(align, vx::record::def(), vx::record::skip_if_default()), VX_F(line_spacing, vx::record::def()))
VX_RECORD(vx::sketch::DimLabel, VX_F(key), VX_F(shift, vx::record::via<vx::sketch::descriptors::ShiftCodec>()))

VX_RECORD(vx::sketch::kind::Coincident, VX_F(p), VX_F(q))
VX_RECORD(vx::sketch::kind::HorizontalPoints, VX_F(p), VX_F(q))
VX_RECORD(vx::sketch::kind::VerticalPoints, VX_F(p), VX_F(q))
VX_RECORD(vx::sketch::kind::Length, VX_F(l), VX_F(v))
VX_RECORD(vx::sketch::kind::Distance, VX_F(p), VX_F(q), VX_F(v))
VX_RECORD(vx::sketch::kind::HorizontalDistance, VX_F(p), VX_F(q), VX_F(v))
VX_RECORD(vx::sketch::kind::VerticalDistance, VX_F(p), VX_F(q), VX_F(v))
VX_RECORD(vx::sketch::kind::Radius, VX_F(c), VX_F(v))
VX_RECORD(vx::sketch::kind::Diameter, VX_F(c), VX_F(v))
VX_RECORD(vx::sketch::kind::ArcRadius, VX_F(a), VX_F(v))
VX_RECORD(vx::sketch::kind::PointOnLine, VX_F(p), VX_F(l))
VX_RECORD(vx::sketch::kind::Parallel, VX_F(l1), VX_F(l2))
VX_RECORD(vx::sketch::kind::Perpendicular, VX_F(l1), VX_F(l2))
VX_RECORD(vx::sketch::kind::EqualLength, VX_F(l1), VX_F(l2))
VX_RECORD(vx::sketch::kind::EqualRadius, VX_F(c1), VX_F(c2))
VX_RECORD(vx::sketch::kind::Angle, VX_F(l1), VX_F(l2), VX_F(v))
VX_RECORD(vx::sketch::kind::PointOnCircle, VX_F(p), VX_F(c))
VX_RECORD(vx::sketch::kind::PointLineDistance, VX_F(p), VX_F(l), VX_F(v))
VX_RECORD(vx::sketch::kind::LineLineDistance, VX_F(l1), VX_F(l2), VX_F(v))
VX_RECORD(vx::sketch::kind::ConcentricPointCircle, VX_F(p), VX_F(c))
VX_RECORD(vx::sketch::kind::ConcentricCircles, VX_F(c1), VX_F(c2))
VX_RECORD(vx::sketch::kind::Tangent, VX_F(c), VX_F(l))
VX_RECORD(vx::sketch::kind::Collinear, VX_F(l1), VX_F(l2))
VX_RECORD(vx::sketch::kind::Midpoint, VX_F(p), VX_F(l))
VX_RECORD(vx::sketch::kind::Symmetric, VX_F(p), VX_F(q), VX_F(l))
VX_RECORD(vx::sketch::kind::TangentCircles, VX_F(c1), VX_F(c2))
VX_RECORD(vx::sketch::kind::PointOnArc, VX_F(p), VX_F(a))
VX_RECORD(vx::sketch::kind::PointOnSpline, VX_F(p), VX_F(s))
VX_RECORD(vx::sketch::kind::ArcEndpoint, VX_F(p), VX_F(a), VX_F(end))
VX_RECORD(vx::sketch::kind::ArcTangent, VX_F(a), VX_F(end), VX_F(l))
VX_RECORD(vx::sketch::kind::TangentRounds, VX_F(r1), VX_F(r2), VX_F(internal))
VX_RECORD(vx::sketch::kind::TangentRoundLine, VX_F(r), VX_F(l))
VX_RECORD(vx::sketch::kind::EqualRounds, VX_F(r1), VX_F(r2))
VX_RECORD(vx::sketch::kind::ConcentricRounds, VX_F(r1), VX_F(r2))
VX_RECORD(vx::sketch::kind::MidpointArc, VX_F(p), VX_F(a))
VX_RECORD(vx::sketch::kind::PointOnEllipse, VX_F(p), VX_F(e))
VX_RECORD(vx::sketch::kind::EllipseMajor, VX_F(e), VX_F(v))
VX_RECORD(vx::sketch::kind::EllipseMinor, VX_F(e), VX_F(v))
VX_RECORD(vx::sketch::kind::EqualEllipses, VX_F(e1), VX_F(e2))
VX_RECORD(vx::sketch::kind::LinearDiameter, VX_F(l), VX_F(p), VX_F(v))
VX_RECORD(vx::sketch::kind::RadiusOffset, VX_F(r1), VX_F(r2), VX_F(v))
VX_RECORD(vx::sketch::kind::Rotated, VX_F(p), VX_F(q), VX_F(o), VX_F(theta))
VX_RECORD(vx::sketch::kind::Translated, VX_F(p), VX_F(q), VX_F(dx), VX_F(dy))
VX_RECORD(vx::sketch::kind::PerpendicularPoints, VX_F(p), VX_F(q), VX_F(l))
VX_RECORD(vx::sketch::kind::SplineTangent, VX_F(s), VX_F(end), VX_F(l))
VX_RECORD(vx::sketch::kind::SplineTangentRound, VX_F(s), VX_F(end), VX_F(r))
VX_RECORD(vx::sketch::kind::PointOnConic, VX_F(p), VX_F(k))
VX_RECORD(vx::sketch::kind::ArcRotated, VX_F(a1), VX_F(a2), VX_F(theta))
VX_RECORD(vx::sketch::kind::ArcMirrored, VX_F(a1), VX_F(a2), VX_F(l))
VX_RECORD(vx::sketch::kind::MinorEqual, VX_F(e1), VX_F(e2))
VX_RECORD(vx::sketch::kind::TangentAt, VX_F(p), VX_F(r1), VX_F(r2))
VX_RECORD(vx::sketch::kind::TangentEllipseAt, VX_F(p), VX_F(r), VX_F(e))
VX_RECORD(vx::sketch::kind::TangentSplineAt, VX_F(p), VX_F(r), VX_F(s))
VX_RECORD(vx::sketch::kind::SplineJoin, VX_F(s), VX_F(end), VX_F(g), VX_F(g2))
VX_ENUM(vx::sketch::Constraint,
        VX_TUPLE(vx::sketch::kind::Coincident),
        VX_NEWTYPE(vx::sketch::kind::Horizontal, l),
        VX_NEWTYPE(vx::sketch::kind::Vertical, l),
        VX_TUPLE(vx::sketch::kind::HorizontalPoints),
        VX_TUPLE(vx::sketch::kind::VerticalPoints),
        VX_TUPLE(vx::sketch::kind::Length),
        VX_TUPLE(vx::sketch::kind::Distance),
        VX_TUPLE(vx::sketch::kind::HorizontalDistance),
        VX_TUPLE(vx::sketch::kind::VerticalDistance),
        VX_TUPLE(vx::sketch::kind::Radius),
        VX_TUPLE(vx::sketch::kind::Diameter),
        VX_TUPLE(vx::sketch::kind::ArcRadius),
        VX_TUPLE(vx::sketch::kind::PointOnLine),
        VX_TUPLE(vx::sketch::kind::Parallel),
        VX_TUPLE(vx::sketch::kind::Perpendicular),
        VX_TUPLE(vx::sketch::kind::EqualLength),
        VX_TUPLE(vx::sketch::kind::EqualRadius),
        VX_TUPLE(vx::sketch::kind::Angle),
        VX_TUPLE(vx::sketch::kind::PointOnCircle),
        VX_TUPLE(vx::sketch::kind::PointLineDistance),
        VX_TUPLE(vx::sketch::kind::LineLineDistance),
        VX_TUPLE(vx::sketch::kind::ConcentricPointCircle),
        VX_TUPLE(vx::sketch::kind::ConcentricCircles),
        VX_TUPLE(vx::sketch::kind::Tangent),
        VX_TUPLE(vx::sketch::kind::Collinear),
        VX_TUPLE(vx::sketch::kind::Midpoint),
        VX_TUPLE(vx::sketch::kind::Symmetric),
        VX_TUPLE(vx::sketch::kind::TangentCircles),
        VX_TUPLE(vx::sketch::kind::PointOnArc),
        VX_TUPLE(vx::sketch::kind::PointOnSpline),
        VX_TUPLE(vx::sketch::kind::ArcEndpoint),
        VX_TUPLE(vx::sketch::kind::ArcTangent),
        VX_TUPLE(vx::sketch::kind::TangentRounds),
        VX_TUPLE(vx::sketch::kind::TangentRoundLine),
        VX_TUPLE(vx::sketch::kind::EqualRounds),
        VX_TUPLE(vx::sketch::kind::ConcentricRounds),
        VX_TUPLE(vx::sketch::kind::MidpointArc),
        VX_TUPLE(vx::sketch::kind::PointOnEllipse),
        VX_TUPLE(vx::sketch::kind::EllipseMajor),
        VX_TUPLE(vx::sketch::kind::EllipseMinor),
        VX_TUPLE(vx::sketch::kind::EqualEllipses),
        VX_TUPLE(vx::sketch::kind::LinearDiameter),
        VX_TUPLE(vx::sketch::kind::RadiusOffset),
        VX_TUPLE(vx::sketch::kind::Rotated),
        VX_TUPLE(vx::sketch::kind::Translated),
        VX_TUPLE(vx::sketch::kind::PerpendicularPoints),
        VX_TUPLE(vx::sketch::kind::SplineTangent),
        VX_TUPLE(vx::sketch::kind::SplineTangentRound),
        VX_TUPLE(vx::sketch::kind::PointOnConic),
        VX_TUPLE(vx::sketch::kind::ArcRotated),
        VX_TUPLE(vx::sketch::kind::ArcMirrored),
        VX_TUPLE(vx::sketch::kind::MinorEqual),
        VX_TUPLE(vx::sketch::kind::TangentAt),
        VX_TUPLE(vx::sketch::kind::TangentEllipseAt),
        VX_TUPLE(vx::sketch::kind::TangentSplineAt),
        VX_TUPLE(vx::sketch::kind::SplineJoin))

VX_RECORD(vx::sketch::Sketch, VX_F(points), VX_F(lines), VX_F(circles), VX_F(arcs), VX_F(splines),
          VX_F(ellipses, vx::record::def()), VX_F(conics, vx::record::def()), VX_F(texts, vx::record::def()),
          VX_F(constraints), VX_F(driven), VX_F(origin),
          VX_F(axes),
          VX_F(labels, vx::record::def()))

// Compiled once, in sketch_record_instances.cpp and constraint_instances.cpp.
VX_RECORD_EXTERN(vx::sketch::Round)
VX_RECORD_EXTERN(vx::sketch::PathCurve)
VX_RECORD_EXTERN(vx::sketch::Point)
VX_RECORD_EXTERN(vx::sketch::Line)
VX_RECORD_EXTERN(vx::sketch::Circle)
VX_RECORD_EXTERN(vx::sketch::Arc)
VX_RECORD_EXTERN(vx::sketch::Spline)
VX_RECORD_EXTERN(vx::sketch::Ellipse)
VX_RECORD_EXTERN(vx::sketch::Conic)
VX_RECORD_EXTERN(vx::sketch::TextPath)
VX_RECORD_EXTERN(vx::sketch::Text)
VX_RECORD_EXTERN(vx::sketch::DimLabel)
VX_RECORD_EXTERN(vx::sketch::Constraint)
VX_RECORD_EXTERN(vx::sketch::Sketch)
