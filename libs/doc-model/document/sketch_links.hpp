#pragma once
// A sketch feature's links kept to those its points still follow.
#include "doc-model/records/feature_records_base.hpp"

namespace vx::doc {

// Drops the links that no point names any more and renumbers the points' links to the ones that stay,
// in their order. A point naming a link the list does not hold loses its link.
void compact_sketch_links(SketchFeature& feature);

}  // namespace vx::doc
