#pragma once
// The tool solid of an Extrude feature: closed profiles swept along the sketch normal between two
// offsets, with an optional taper, limited by a distance, the whole part, the next face met, or a target
// plane or face. All, Next and To measure and trim against the part as it stands before the feature.
#include "doc-model/records/feature_records.hpp"
#include "features/profile_chains.hpp"
#include "features/references.hpp"

namespace vx::features {

struct Span {
  double a = 0, b = 0;  // offsets along the unit sketch normal, a the start side
  bool operator==(const Span&) const = default;
};

// `base`: the part before the feature (none when it has no body yet).
Outcome<BodyData> extrude_body(doc::FeatureId feature, const doc::ExtrudeFeature& record,
                               const SketchRegions& profiles, const SharedBody& base,
                               const ReferenceContext& context);

Outcome<BodyData> build_extrusion(const SketchRegions& profiles, doc::FeatureId feature,
                                  const std::vector<std::string>& curve_names, const doc::ExtrudeFeature& record,
                                  Span span, Point3 pull);

// The span of a distance extrusion, or the zero-depth failure.
Outcome<Span> distance_span(const doc::ExtrudeFeature& record);

}  // namespace vx::features
