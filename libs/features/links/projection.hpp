#pragma once
// Model edges, section edges, curves of other sketches and edges of assembly components, projected into
// a sketch plane as plain 2D curves; and the curve sets through which surface features take a sketch.
#include <string>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "features/construction_geometry.hpp"
#include "features/profile_chains.hpp"
#include "features/topology.hpp"

namespace vx::features {

// At most one curve per edge, in edge order: a circle or arc parallel to the plane, a line, nothing for
// an edge seen end-on, else a polyline of at most nine points. Edges kept out of naming give nothing.
std::vector<ProfileCurve> project_edges_to_sketch(const std::vector<TopologyEdge>& edges, const PlaneFrame& plane);

// Every non-construction curve of the sketch, not chained.
Outcome<ProfileChain> sketch_curve_set(const doc::Part& part, const FeatureMap<SketchFrame>& placements,
                                       doc::FeatureId sketch);
// Only the curves named (all of them for an empty list).
Outcome<ProfileChain> keep_chosen_curves(ProfileChain set, const std::vector<std::string>& chosen);
// The sketch's one chain, else its curve set.
Outcome<ProfileChain> sketch_chain_or_curves(const doc::Part& part, const FeatureMap<SketchFrame>& placements,
                                             doc::FeatureId sketch);

}  // namespace vx::features
