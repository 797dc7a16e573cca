#pragma once
// Outlines that are not plain closed sketch regions, turned into chains of profile curves and checked
// before a feature is built: loft and surface sections from a sketch, model edges or chosen curves,
// the plane of a section of edges, model edges as a 3D path and a polygon as named lines.
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "features/profile_chains.hpp"
#include "features/references.hpp"
#include "features/space_curves.hpp"
#include "features/topology.hpp"

namespace vx::features {

// The chain of a section; the context gives the part and its sketch placements, `body` the edges.
Outcome<ProfileChain> section_profile(const ReferenceContext& context, const BodyTopology* body,
                                      const doc::LoftSection& section);
// The closed outline or regions of a section.
Outcome<SketchRegions> check_section_profile(const ReferenceContext& context, const BodyTopology* body,
                                             const doc::LoftSection& section);
Outcome<PlaneFrame> section_edges_plane(const std::vector<TopologyEdge>& edges);
Profiled<ProfileChain> profile_chain(const sketch::Sketch& sketch, const SketchFrame& placement,
                                     const std::vector<std::string>& chosen);
Outcome<std::vector<PathCurve3d>> edges_as_path(const BodyTopology* body, const std::vector<doc::EdgeRef>& edges);
// Why an extrusion up to the next face failed: it met no face of the body in its direction.
std::string up_to_next_no_face_text();

}  // namespace vx::features
