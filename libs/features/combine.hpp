#pragma once
// Applying a feature's tool body to the body it works on by the feature's boolean mode, the face names
// of both carried through.
#include "doc-model/records/feature_records.hpp"
#include "features/topology.hpp"

namespace vx::features {

// New body: the tool. No target: the tool for a union, "no body to modify" otherwise. A cut whose tool
// box misses the target box returns the very same target, without a boolean.
Outcome<SharedBody> combine_with_target(doc::FeatureId feature, const SharedBody& target, SharedBody tool,
                                        doc::BooleanOp op);
inline Outcome<SharedBody> combine_with_tool(doc::FeatureId feature, const SharedBody& target, SharedBody tool,
                                             doc::BooleanOp op) {
  return combine_with_target(feature, target, std::move(tool), op);
}

// Whether a cut that turned `before` into `after` took material from it: `after` is another body than
// `before` and holds less volume. A cut judges its whole result by this, every body it worked on: one that
// takes nothing from any of them fails with the NothingRemoved kind, rather than reporting a body it did
// not change (a tool on the body's outer side, one that only touches it, one that misses it).
bool cut_removed_material(const SharedBody& before, const SharedBody& after);

// Whether two boxes, grown by 1e-6 times the largest extent of either (at least 1), overlap on every axis.
bool boxes_overlap(const ShapeHandle& a, const ShapeHandle& b);

}  // namespace vx::features
