#pragma once
// Replacing a spline by pieces over parameter sub-ranges of its curve, and moving the constraints
// that named it onto the pieces.
#include <cstdint>
#include <optional>
#include <vector>

#include "sketch/geometry/curve_model.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

struct SplinePiece {
  SplineId spline;
  double lo = 0.0;
  double hi = 0.0;  // may pass a periodic source's domain by up to one period
};

// The pieces still holding the source's start and end point; both none for a closed source.
struct EndPieces {
  std::optional<SplineId> start;
  std::optional<SplineId> end;
};

// An open interpolated cubic following the source over [lo, hi]. Appends its new points (samples of a
// control-point source, handles of cut ends); does not store the record.
Spline build_spline_piece(Sketch& s, const Spline& source, const CurveGeometry& geometry, double lo, double hi,
                          PointId start, PointId end, bool start_is_cut, bool end_is_cut);

// Retargets point-on and end constraints of the source to their pieces in `constraints` and `driven`;
// drops the `driven` ones that fit no piece and returns, ascending, the `constraints` indices to drop.
std::vector<std::uint64_t> carry_spline_constraints(Sketch& s, SplineId source, const CurveGeometry& geometry,
                                                    const std::vector<SplinePiece>& pieces, const EndPieces& ends);

}  // namespace vx::sketch
