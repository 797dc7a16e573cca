#pragma once
// Fillet and chamfer of a sharp corner where exactly two lines meet. The corner point stays, held on
// both shortened lines, so dimensions to it keep their meaning.
#include <expected>
#include <optional>
#include <utility>

#include "sketch/edit/corner_error.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

struct CornerData {
  DVec2 u1, u2;  // unit directions from the corner along the first and the second line
  LineId l1, l2;
  double angle = 0.0;    // between u1 and u2
  double shorter = 0.0;  // the shorter line length
  bool operator==(const CornerData&) const = default;
};

std::expected<CornerData, CornerError> corner_of_point(const Sketch& s, PointId corner);
// The new arc; the sketch is unchanged on an error.
std::expected<ArcId, CornerError> fillet_corner(Sketch& s, PointId corner, double radius);
// The new chamfer line; the sketch is unchanged on an error.
std::expected<LineId, CornerError> chamfer_corner(Sketch& s, PointId corner, double distance);

// The two lines ending at the point when there are exactly two (axes not counted).
std::optional<std::pair<LineId, LineId>> lines_meeting_at(const Sketch& s, PointId p);

// The lines must end at the corner. Shortens both lines to p1 and p2 and returns their new end points; length dimensions on them become
// distances from their far ends to the corner.
std::pair<PointId, PointId> cut_corner(Sketch& s, PointId corner, LineId l1, LineId l2, DVec2 p1, DVec2 p2);

}  // namespace vx::sketch
