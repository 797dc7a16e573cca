/*
 * Wraps the generic record engine in named functions, one set per sketch type: a writer turns a
 * value into Json, a reader builds a value from Json. The readers go through read_value, which
 * hands back either the value or a ReadError, so callers test the result before using it. The
 * functions keep no state and add no checks of their own. Link, Round and ArcEnd have a reader
 * here but no writer.
 */
#pragma once
// Entry points of the sketch records' JSON mapping (readers consume their value; writers never fail).
// The forms themselves are the descriptors of sketch_descriptors.hpp.
#include <expected>
#include <string_view>

#include "sketch/records/sketch_descriptors.hpp"

namespace vx::sketch {

using record::Json;
using ReadError = record::Error;

// T has to be named by the caller, since it appears only in the return type and cannot be deduced
// from the Json.
template <class T>
std::expected<T, ReadError> read_value(Json value) {
  // Passing the Json on by move avoids copying the tree; a caller that still needs its own must
  // pass a copy.
  return record::from_value<T>(std::move(value));
}

inline Json sketch_to_value_app(const Sketch& v) { return record::to_value(v); }
inline std::expected<Sketch, ReadError> sketch_from_value_app(Json v) { return read_value<Sketch>(std::move(v)); }
inline Json point_to_value_app(const Point& v) { return record::to_value(v); }
inline std::expected<Point, ReadError> point_from_value_app(Json v) { return read_value<Point>(std::move(v)); }
inline std::expected<Link, ReadError> point_link_from_value_app(Json v) { return read_value<Link>(std::move(v)); }
inline Json line_to_value_app(const Line& v) { return record::to_value(v); }
inline std::expected<Line, ReadError> line_from_value_app(Json v) { return read_value<Line>(std::move(v)); }
inline Json circle_to_value_app(const Circle& v) { return record::to_value(v); }
inline std::expected<Circle, ReadError> circle_from_value_app(Json v) { return read_value<Circle>(std::move(v)); }
inline Json arc_to_value_app(const Arc& v) { return record::to_value(v); }
inline std::expected<Arc, ReadError> arc_from_value_app(Json v) { return read_value<Arc>(std::move(v)); }
inline Json spline_to_value_app(const Spline& v) { return record::to_value(v); }
inline std::expected<Spline, ReadError> spline_from_value_app(Json v) { return read_value<Spline>(std::move(v)); }
inline Json ellipse_to_value_app(const Ellipse& v) { return record::to_value(v); }
inline std::expected<Ellipse, ReadError> ellipse_from_value_app(Json v) { return read_value<Ellipse>(std::move(v)); }
inline Json conic_to_value_app(const Conic& v) { return record::to_value(v); }
inline std::expected<Conic, ReadError> conic_from_value_app(Json v) { return read_value<Conic>(std::move(v)); }
inline Json text_to_value_app(const Text& v) { return record::to_value(v); }
inline std::expected<Text, ReadError> text_from_value_app(Json v) { return read_value<Text>(std::move(v)); }
inline Json text_path_to_value_app(const TextPath& v) { return record::to_value(v); }
inline std::expected<TextPath, ReadError> text_path_from_value_app(Json v) { return read_value<TextPath>(std::move(v)); }
inline Json dim_label_to_value_app(const DimLabel& v) { return record::to_value(v); }
inline std::expected<DimLabel, ReadError> dim_label_from_value_app(Json v) { return read_value<DimLabel>(std::move(v)); }
inline Json path_curve_to_value_app(const PathCurve& v) { return record::to_value(v); }
inline std::expected<PathCurve, ReadError> path_curve_from_value_app(Json v) { return read_value<PathCurve>(std::move(v)); }
// The alignment is a one-byte enum, so it goes by value where the records go by const reference.
inline Json text_align_to_value_app(TextAlign v) { return record::to_value(v); }
inline std::expected<TextAlign, ReadError> text_align_from_value_app(Json v) { return read_value<TextAlign>(std::move(v)); }

// Constraint is a variant, so this one pair serves all of its kinds.
inline Json constraint_to_value_app(const Constraint& v) { return record::to_value(v); }
inline std::expected<Constraint, ReadError> constraint_from_value_app(Json v) { return read_value<Constraint>(std::move(v)); }
// The result is an id, not geometry. No sketch is at hand here, so whether the index lies inside
// its circle or arc list is left to the caller.
inline std::expected<Round, ReadError> circle_or_arc_from_value_app(Json v) { return read_value<Round>(std::move(v)); }
inline std::expected<ArcEnd, ReadError> arc_end_from_value_app(Json v) { return read_value<ArcEnd>(std::move(v)); }
// AnyCurve is an alias of PathCurve, so this pair does the same as the path_curve pair above.
inline Json any_curve_to_value_app(const AnyCurve& v) { return record::to_value(v); }
inline std::expected<AnyCurve, ReadError> any_curve_from_value_app(Json v) { return read_value<AnyCurve>(std::move(v)); }

}  // namespace vx::sketch
