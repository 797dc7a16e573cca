#pragma once
// Sketch curves as polylines with fixed sample counts (drawing, picking, text paths), the point ids
// at a curve's ends, offset companions of line and round frames, and sketch texts as outlines.
#include <optional>
#include <variant>
#include <vector>

#include "sketch/text/glyph_outline.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// Line: its two ends. Circle: 257 points. Arc: max(8, ceil(sweep / 2 pi * 256)) segments. Spline:
// 32 samples per span. Ellipse: 256 segments. Conic: 128 segments. None for an index out of range.
std::optional<CurvePolyline> curve_polyline(const Sketch& s, const PathCurve& curve);
// max(count, 8) segments over the elliptical arc's range or the full turn.
std::vector<DVec2> ellipse_polyline(const Sketch& s, EllipseId ellipse, std::size_t count);
// max(count, 4) segments of the rational quadratic.
std::vector<DVec2> conic_polyline(const Sketch& s, ConicId conic, std::size_t count);

// Line: [a, b]; arc: its ArcEndpoint points (start, end) that exist; open spline with points: first
// and last; ellipse: its ends when set; conic: [start, end]; circle and closed spline: none.
std::vector<PointId> curve_end_ids(const Sketch& s, const PathCurve& curve);
// The points through which a curve connects to others: its end ids; for a closed curve (circle, closed
// spline, full ellipse) the points that constraints put on it.
std::vector<PointId> curve_connection_points(const Sketch& s, const PathCurve& curve);

namespace curve_frame {
struct Line {
  DVec2 origin;
  DVec2 direction;  // unit
  bool operator==(const Line&) const = default;
};
struct Round {
  double radius = 0.0;
  DVec2 center;
  bool operator==(const Round&) const = default;
};
}  // namespace curve_frame
using CurveFrame = std::variant<curve_frame::Line, curve_frame::Round>;

// A line: the two parallels at that distance. A round: radius + distance, and |radius - distance|
// unless that is within 1e-9 of zero.
std::vector<CurveFrame> offset_frames(const CurveFrame& frame, double distance);

// The text's path as the layout reads it; none when the curve index is out of range.
std::optional<CurvePolyline> text_path_points(const Sketch& s, const PathCurve& curve);
// The outline of a text at its anchor, along its path when that resolves. Indices must be valid.
std::vector<OutlineContour> text_curves(const Sketch& s, std::size_t text);
std::optional<OutlineBox> text_bounds(const Sketch& s, std::size_t text);

}  // namespace vx::sketch
