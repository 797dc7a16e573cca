#pragma once
// The work of one feature on its target body: placing sketches, building the tool solid of the kinds
// that make material from a profile or a file and combining it with the target, the changes of the
// target itself, and the hand-over of the construction kinds.
#include <optional>

#include "doc-model/records/part_records.hpp"
#include "features/feature_context.hpp"
#include "features/planes.hpp"

namespace vx::features {

// The tool of one feature built once and applied to several bodies (a cut through every body).
struct ToolCache {
  std::optional<Outcome<SharedBody>> tool;
};

Outcome<TargetResult> evaluate_on_target(const FeatureContext& context, const doc::Feature& feature,
                                         const SharedBody& target, ToolCache* tools = nullptr);
inline Outcome<TargetResult> evaluate_feature_shape(const FeatureContext& context, const doc::Feature& feature,
                                                    const SharedBody& target, ToolCache* tools = nullptr) {
  return evaluate_on_target(context, feature, target, tools);
}

// The fifteen construction kinds (thread, rib, sweep, loft, pipe, coil, hole, thicken, press-pull,
// draft, split, scale, move, mirror, pattern); any other kind leaves the target as it is.
Outcome<SharedBody> construct_feature(const FeatureContext& context, const doc::Feature& feature,
                                      const SharedBody& target);

// The frame of a sketch feature's plane.
Outcome<SketchFrame> place_sketch(const FeatureContext& context, const doc::SketchPlane& plane);

// A revolution axis in the sketch's coordinates: a sketch axis, its first centerline or a datum axis.
Outcome<SketchAxis> revolve_axis(const FeatureContext& context, const doc::RevolveAxis& axis, const sketch::Sketch& s,
                                 const SketchFrame& frame);

// The most solids one import joins to, cuts from or intersects with the part's bodies: the kernel's
// boolean over thousands of them (a file's mapped items placing one box 4,096 times) takes gigabytes.
inline constexpr std::size_t kImportJoinedSolids = 256;
// Refuses, with their count, the solids of an import's tool past kImportJoinedSolids, before the boolean
// that would take them; any other feature, and a tool within the bound, passes.
Outcome<void> check_import_join(const doc::Feature& feature, const SharedBody& tool);

// The most solids an import takes whatever its operation: each one is named, meshed and shown, and the
// 4,096 coincident boxes of one file took 16 to 30 s and about 1 GB as a new body; a quarter of that keeps
// a new body of many solids to a few seconds.
inline constexpr std::size_t kImportSolids = 1024;
// Refuses, with their count and `bound`, the solids of an import's tool past `bound`; a tool within it passes.
// The exact count of a file read: the scan of a file not read yet refuses it before the kernel reads it
// (kernel::adapter::SolidBound).
Outcome<void> check_import_solids(const SharedBody& tool, std::size_t bound);

// The tool solid of an Extrude, Revolve, Primitive, Import or Solid feature; none for other kinds.
std::optional<Outcome<SharedBody>> feature_tool(const FeatureContext& context, const doc::Feature& feature);

}  // namespace vx::features
