#pragma once
// Which of the part's bodies a feature acts on, and the next body list: a new body, bodies joined, cut or
// intersected, bodies merged by a Combine, removed, or split into their solids, each body keeping its
// id, name and feature history.
#include <optional>
#include <variant>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "features/feature_context.hpp"

namespace vx::features {

namespace body_target {
struct Operation {
  doc::BooleanOp op = doc::BooleanOp::Union;
  bool operator==(const Operation&) const = default;
};
struct References {
  std::vector<doc::FaceRef> faces;
  std::vector<doc::EdgeRef> edges;
  bool operator==(const References&) const = default;
};
struct EachBody {
  bool operator==(const EachBody&) const = default;
};
struct NoBody {
  bool operator==(const NoBody&) const = default;
};
}  // namespace body_target
using FeatureBodyTarget =
    std::variant<body_target::Operation, body_target::References, body_target::EachBody, body_target::NoBody>;

FeatureBodyTarget feature_body_target(const doc::FeatureKind& kind);

struct BodiesResult {
  BodyList bodies;
  std::optional<SketchFrame> frame;  // a sketch feature's plane
};

// The list after the feature; `counter` advances with each body made. The input list is not changed.
Outcome<BodiesResult> apply_feature_to_bodies(const FeatureContext& context, const doc::Feature& feature,
                                              const BodyList& bodies, std::uint64_t& counter);
inline Outcome<BodiesResult> evaluate_feature_on_bodies(const FeatureContext& context, const doc::Feature& feature,
                                                        const BodyList& bodies, std::uint64_t& counter) {
  return apply_feature_to_bodies(context, feature, bodies, counter);
}

}  // namespace vx::features
