#pragma once
// A solid cut into pieces by the curves of a sketch: closed profiles right through, open curves
// extended past the body.
#include "doc-model/records/part_records.hpp"
#include "features/construction_geometry.hpp"
#include "features/profile_curves.hpp"
#include "features/topology.hpp"

namespace vx::features {

// One body holding every piece as its own solid; faces made by the cut are "F{id}/split".
Outcome<SharedBody> split_body_by_sketch(doc::FeatureId id, const doc::Part& part,
                                         const FeatureMap<SketchFrame>& frames, const SharedBody& body,
                                         const doc::SplitFeature& r);

struct CurveEnd {
  Point2 point;
  Point2 outward;  // unit, away from the curve
};
// The first curve's start and the last curve's end with their outward tangents; none for a degenerate end.
std::optional<std::pair<CurveEnd, CurveEnd>> curve_end_direction(const std::vector<NamedCurve>& chain);

}  // namespace vx::features
