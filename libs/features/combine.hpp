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

// Whether two boxes, grown by 1e-6 times the largest extent of either (at least 1), overlap on every axis.
bool boxes_overlap(const ShapeHandle& a, const ShapeHandle& b);

}  // namespace vx::features
