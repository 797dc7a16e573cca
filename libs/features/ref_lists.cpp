/*
 * Looks references up in a body's topology and returns indices, copied edge records or path
 * curves, in the order of the references. The list functions stop at the first failure and return
 * no partial result. edge_ref_curves relies on edge_path_curve, which chooses the simplest curve
 * that fits the edge's samples and its optional circle.
 */
#include "features/ref_lists.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "features/vec.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace {

namespace space = kernel::traits::space;
using i18n::model;

std::unexpected<FeatureError> edge_not_found(const doc::EdgeRef& ref) {
  return failure(fmt::format(fmt::runtime(model("arete introuvable : {} | {}", "edge not found: {} | {}")),
                             ref.faces[0], ref.faces[1]));
}

}  // namespace

Outcome<std::vector<std::size_t>> resolve_edge_refs(const BodyTopology& topology, const std::vector<doc::EdgeRef>& refs) {
  std::vector<std::size_t> out;
  out.reserve(refs.size());
  for (const doc::EdgeRef& ref : refs) {
    const auto edge = find_edge(topology, ref);
    if (!edge) return edge_not_found(ref);
    // The index is meaningful only for this topology; duplicate references give duplicate entries.
    out.push_back(*edge);
  }
  return out;
}

Outcome<std::vector<std::size_t>> resolve_face_refs(const BodyTopology& topology, const std::vector<doc::FaceRef>& refs) {
  std::vector<std::size_t> out;
  out.reserve(refs.size());
  for (const doc::FaceRef& ref : refs) {
    const auto face = find_face(topology, ref);
    if (!face) return failure(face_not_found_text(ref.name));
    out.push_back(*face);
  }
  return out;
}

Outcome<std::vector<TopologyEdge>> resolve_section_edges(const BodyTopology& topology,
                                                         const std::vector<doc::EdgeRef>& refs) {
  std::vector<TopologyEdge> out;
  for (const doc::EdgeRef& ref : refs) {
    const auto e = find_edge(topology, ref);
    if (!e) return failure(std::string(model("arete introuvable", "edge not found")));
    // Copying the record lets the result outlive the topology's edge list.
    out.push_back(topology.edges[*e]);
  }
  return out;
}

Outcome<PathCurve3d> edge_path_curve(const BodyTopology& topology, const doc::EdgeRef& ref) {
  const auto found = find_edge(topology, ref);
  if (!found) return edge_not_found(ref);
  const TopologyEdge& e = topology.edges[*found];
  const auto& p = e.points;
  // A single sample is no path either: the kernel gets no one-point spline.
  if (p.size() < 2) return failure(std::string(model("arete degeneree", "degenerate edge")));
  const std::size_t n = p.size();
  const Point3 chord = p.back() - p.front();
  const double j = length(chord);
  // At least three samples are required, so a tiny two-sample edge is not taken for a loop.
  const bool closed = j < 1e-6 && n > 2;
  const auto circle = [&] {
    return space::Circle{e.circle->centre, normalize_or_zero(e.circle->axis), e.circle->radius};
  };
  // With coinciding ends the chord has no direction and its cross products vanish, so the
  // straightness test below would mean nothing.
  if (j > 1e-9) {
    if (e.circle && closed) return circle();
    // The middle sample tells which way round the arc goes; for n = 3 it is p[1]. Two samples have
    // no such point and fall through to the straight test, which they pass.
    if (e.circle && n > 2) return space::Arc{p.front(), p[n / 2], p.back()};
    // Every sample within 1e-6 × max(J, 1) of the chord line: the cross product with the chord itself
    // is that distance times J.
    const double tolerance = std::max(j, 1.0) * 1e-6 * j;
    // For a chord of 10 the tolerance is 1e-4, so a sample 2e-5 off the line gives 2e-4 and the
    // edge becomes a spline.
    const bool straight =
        std::all_of(p.begin(), p.end(), [&](Point3 q) { return length(cross(q - p.front(), chord)) <= tolerance; });
    if (straight && !closed) return space::Line{p.front(), p.back()};
    return space::Spline{p.to_vector()};
  }
  // Here the ends coincide, so an edge with a circle and enough samples is the full circle.
  if (e.circle && n > 2) return circle();
  return space::Spline{p.to_vector()};
}

Outcome<std::vector<PathCurve3d>> edge_ref_curves(const BodyTopology& topology, const std::vector<doc::EdgeRef>& refs) {
  std::vector<PathCurve3d> curves;
  curves.reserve(refs.size());
  for (const doc::EdgeRef& r : refs) {
    auto c = edge_path_curve(topology, r);
    if (!c) return std::unexpected(std::move(c.error()));
    curves.push_back(std::move(*c));
  }
  return curves;
}

}  // namespace vx::features
