#pragma once
// Fine polylines of the curved entities of a sketch: conics, splines and ellipses, each once with the
// fixed tolerance of the sketch workspace and once with the view tolerance of the 3D view.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kernel/traits/fine_sampling.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::tessellate {

using kernel::traits::FixedTolerance;
using kernel::traits::Point2;
using kernel::traits::ViewTolerance;

// Entity indexes are valid indexes of the sketch, as the sketch model keeps them.
std::vector<Point2> conic_polyline(const sketch::Sketch& s, sketch::ConicId conic, const FixedTolerance& policy);
std::vector<Point2> conic_polyline(const sketch::Sketch& s, sketch::ConicId conic, const ViewTolerance& policy);
std::vector<Point2> spline_polyline(const sketch::Sketch& s, sketch::SplineId spline, const FixedTolerance& policy);
std::vector<Point2> spline_polyline(const sketch::Sketch& s, sketch::SplineId spline, const ViewTolerance& policy);
// An elliptic arc from 2 segments per eighth of a turn, or the whole ellipse.
std::vector<Point2> ellipse_polyline(const sketch::Sketch& s, sketch::EllipseId ellipse, const FixedTolerance& policy);
std::vector<Point2> ellipse_polyline(const sketch::Sketch& s, sketch::EllipseId ellipse, const ViewTolerance& policy);

// A curve of the sketch as the sketch workspace draws, picks and snaps to it, in sketch coordinates: a
// line's two ends, a circle's full turn, an arc from its start to its end angle, the fine polylines of
// splines, ellipses and conics. Empty for a curve the sketch lacks or one naming a point it lacks.
std::vector<sketch::DVec2> entity_display_polyline(const sketch::Sketch& s, const sketch::PathCurve& curve,
                                                   const FixedTolerance& policy);

// The outline of a sketch in the 3D view, in sketch-plane millimetres: lines, circles, arcs, splines,
// ellipses, conics, then the contours of each text, each group in index order; construction geometry,
// the axes and entities naming ids out of range are left out.
std::vector<std::vector<Point2>> sketch_outline_polylines(const sketch::Sketch& s, const ViewTolerance& policy);

// A spline from its points: control points of a B-spline of the (clamped) degree when `control` is
// set, otherwise the points a cubic passes through, honouring `handles` (one optional point per point,
// or none) when open. A closed spline of two points is sampled open.
std::vector<Point2> sample_spline_fine(std::span<const Point2> points, bool control, std::uint64_t degree,
                                       bool closed, std::span<const std::optional<Point2>> handles,
                                       const FixedTolerance& policy);
std::vector<Point2> sample_spline_fine(std::span<const Point2> points, bool control, std::uint64_t degree,
                                       bool closed, std::span<const std::optional<Point2>> handles,
                                       const ViewTolerance& policy);

// The sketch's ellipse over [start, end] from `n` segments.
std::vector<Point2> sample_ellipse_arc_fine(const sketch::Sketch& s, sketch::EllipseId ellipse, double start,
                                            double end, std::uint64_t n, const FixedTolerance& policy);
std::vector<Point2> sample_ellipse_arc_fine(const sketch::Sketch& s, sketch::EllipseId ellipse, double start,
                                            double end, std::uint64_t n, const ViewTolerance& policy);

}  // namespace vx::tessellate
