#pragma once
// Lists of face and edge references turned back into the entities of an evaluated body: edge and face
// positions, the edge records of a loft section, and edges as the curves of a path. The first reference
// that does not resolve ends the list with its failure.
#include <cstddef>
#include <vector>

#include "features/space_curves.hpp"
#include "features/texts.hpp"
#include "features/topology.hpp"

namespace vx::features {

// Positions in the body's edge list; "arete introuvable : a | b" / "edge not found: a | b".
Outcome<std::vector<std::size_t>> resolve_edge_refs(const BodyTopology& topology, const std::vector<doc::EdgeRef>& refs);
// Positions in the body's face list; "face introuvable : name" / "face not found: name".
Outcome<std::vector<std::size_t>> resolve_face_refs(const BodyTopology& topology, const std::vector<doc::FaceRef>& refs);
// Copies of the edge records; "arete introuvable" / "edge not found".
Outcome<std::vector<TopologyEdge>> resolve_section_edges(const BodyTopology& topology,
                                                         const std::vector<doc::EdgeRef>& refs);

// One edge as a circle, an arc through its middle sample, a line or a spline through its samples.
Outcome<PathCurve3d> edge_path_curve(const BodyTopology& topology, const doc::EdgeRef& ref);
Outcome<std::vector<PathCurve3d>> edge_ref_curves(const BodyTopology& topology, const std::vector<doc::EdgeRef>& refs);

}  // namespace vx::features
