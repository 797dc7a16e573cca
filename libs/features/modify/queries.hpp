#pragma once
// Questions asked of an evaluated part without evaluating it again: the state a feature works on, where
// its references lie then, whether it changed anything; faces offset one after the other; the tool solid
// of an extrusion being edited.
#include <optional>

#include "features/evaluate.hpp"
#include "features/references.hpp"

namespace vx::features {

// The part with the evaluation's linked sketches written into their features: the part itself when there
// is none, else the copy made in `storage`.
const doc::Part& part_with_linked_sketches(const PartEvaluation& e, const doc::Part& part,
                                           std::optional<doc::Part>& storage);

// The snapshot after the nearest earlier feature that has one; none for the first feature or an unknown id.
FeatureSnapshot snapshot_at_feature(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id);

struct MoveAxisAngle {
  Point3 axis;       // unit
  double angle = 0;  // degrees
  Point3 origin;     // the translation of the move
  bool operator==(const MoveAxisAngle&) const = default;
};
Outcome<MoveAxisAngle> move_axis_angle(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id,
                                       const doc::MoveBodyFeature& move);

Outcome<ResolvedAxis> axis_at_feature(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id,
                                      const doc::AxisRef& ref);
bool feature_has_effect(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id);
Outcome<PlaneFrame> plane_at_end(const PartEvaluation& e, const doc::PlaneRef& ref);
Outcome<Point3> point_at_end(const PartEvaluation& e, const doc::Part& part, const doc::PointRef& ref);

struct PathPoint {
  Point3 point;
  Point3 tangent;
  double length = 0;
  bool closed = false;
  bool operator==(const PathPoint&) const = default;
};
Outcome<PathPoint> point_along_path(const PartEvaluation& e, const doc::Part& part, doc::FeatureId id,
                                    const doc::PathRef& ref, double fraction);

// The length of a straight edge or sketch line reference, read before the feature when `at_feature`, at the end
// otherwise; none for curved, zero-length or unresolved references.
std::optional<double> reference_edge_length(const PartEvaluation& e, const doc::Part& part, bool at_feature,
                                            doc::FeatureId id, const doc::AxisRef& ref);

// Each face, resolved in the body the previous offset left, moved by the distance; none at the first that fails.
std::optional<SharedBody> offset_faces_in_turn(doc::FeatureId id, const SharedBody& body,
                                               const std::vector<doc::FaceRef>& faces, double distance);

// The tool solid of an extrusion built on the state before it, combined with nothing.
Outcome<BodyData> extrude_preview(const doc::Part& part, doc::FeatureId id, const PartEvaluation& e);

}  // namespace vx::features
