#pragma once
// The copies a pattern or mirror makes, in the order and with the suffixes they are fused in.
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "features/modify/transforms.hpp"

namespace vx::features {

// At least one copy besides the body itself, or the pattern's failure text.
Outcome<std::vector<Instance>> pattern_instances(const doc::PatternFeature& r, const ReferenceContext& context);

// The transform of a scale feature about its centre; "zero scale factor" for a factor below 1e-9.
Outcome<AffineTransform> scale_transform(const doc::ScaleFeature& r, const ReferenceContext& context);

}  // namespace vx::features
