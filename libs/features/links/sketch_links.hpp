#pragma once
// Sketch geometry taken from the model and kept up to date at every rebuild: each link of a sketch
// feature evaluated again on the model as it stands at that point of the history, the linked points,
// radii and arcs moved to it and the sketch solved again.
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "features/references.hpp"
#include "features/topology.hpp"

namespace vx::features {

struct LinkArc {
  Point2 center, start, end;
  double radius = 0;
  double start_angle = 0, end_angle = 0;  // counter-clockwise; the end may exceed 2π
  bool operator==(const LinkArc&) const = default;
};

// One link evaluated, in sketch-plane coordinates, one point per slot.
struct LinkGeometry {
  std::optional<double> radius;
  std::optional<LinkArc> arc;
  std::vector<Point2> points;
  bool operator==(const LinkGeometry&) const = default;
};

// Per link: the kernel's section of the face or body by the sketch plane, or none.
using SectionEdges = std::vector<std::optional<std::vector<TopologyEdge>>>;

struct AppliedLinks {
  std::optional<sketch::Sketch> sketch;  // none: the stored sketch stands
  std::optional<std::string> warning;    // the first failure only
  bool operator==(const AppliedLinks&) const = default;
};

AppliedLinks apply_sketch_links(const doc::SketchFeature& feature, const PlaneFrame& plane,
                                const ReferenceContext& context, const SectionEdges& sections);
Outcome<LinkGeometry> evaluate_sketch_link(const doc::SketchLink& link, const PlaneFrame& plane,
                                           const ReferenceContext& context,
                                           const std::optional<std::vector<TopologyEdge>>& section);
// Every edge-like source as an edge record.
Outcome<TopologyEdge> link_source_edge(const doc::LinkSource& source, const ReferenceContext& context);
std::optional<LinkGeometry> link_geometry_from_curve(doc::LinkShape shape, const ProfileCurve& curve);

}  // namespace vx::features
