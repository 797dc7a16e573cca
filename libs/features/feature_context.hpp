#pragma once
// What one feature's evaluation reads of the run so far: the part, the part as it stands before the
// feature, and the reference maps filled by the features before it.
#include <optional>

#include "doc-model/records/part_records.hpp"
#include "features/bodies.hpp"
#include "features/references.hpp"

namespace vx::features {

struct FeatureContext {
  const doc::Part& part;
  const FeatureSnapshot& snapshot;  // none while the part has no body
  const FeatureMap<SketchFrame>& sketch_frames;
  const ConstructionMap& construction;
  const Sketch3dMap& sketches3d;

  // References read on the given topology (the snapshot's when none is given).
  ReferenceContext references(const BodyTopology* topology) const;
  ReferenceContext references() const { return references(snapshot ? &snapshot->topology : nullptr); }
};

// What a feature gives in its target's place, and the frame of a sketch.
struct TargetResult {
  SharedBody body;
  std::optional<SketchFrame> frame;
};

}  // namespace vx::features
