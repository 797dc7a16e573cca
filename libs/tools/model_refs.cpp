/*
 * Looks up stored edge and face references in the topology of an evaluated body and returns them
 * as curve shapes, copied edges, positions or points. The lookups walk their references in order
 * and add one result for each, so a successful list lines up with its input and repeats are kept.
 * Edge shapes are chosen from the sampled points and the optional circle of the edge, and the
 * caller must rule out an edge without points first.
 */
#include "tools/model_refs.hpp"

#include <algorithm>
#include <cmath>

#include "pennox/i18n/text.hpp"

namespace vx::tools {
namespace {

Vec3 vec(const features::Point3& p) { return {p.x, p.y, p.z}; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double norm(const Vec3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::string edge_not_found(const doc::EdgeRef& ref) {
  std::string names = ref.faces[0] + " | " + ref.faces[1];
  return i18n::ui_english() ? "edge not found: " + names : "arete introuvable : " + names;
}

// Needs at least one point, since front() and back() are read at once. The distance between the
// end points decides first, then the circle, then straightness.
EdgeCurve curve_of(const features::TopologyEdge& edge) {
  std::vector<Vec3> s;
  for (const auto& p : edge.points) s.push_back(vec(p));
  const std::size_t n = s.size();
  const double chord = norm(sub(s.back(), s.front()));
  // Two samples that nearly coincide are a tiny edge, not a loop, hence the n > 2.
  const bool closed = chord < 1e-6 && n > 2;
  auto circle = [&] {
    return edge_curve::Circle{vec(edge.circle->centre), vec(edge.circle->axis), edge.circle->radius};
  };
  if (chord > 1e-9) {
    if (edge.circle && closed) return circle();
    // The middle sample must differ from both ends: 3 points give index 1, 5 give index 2. With
    // only 2 points the edge falls through to the line test.
    if (edge.circle && n > 2) return edge_curve::Arc{s.front(), s[n / 2], s.back()};
    const Vec3 d = sub(s.back(), s.front());
    // The cross product's length is the point's distance from the chord times the chord, so the
    // chord appears as a factor here too. The distance allowed is 1e-6 times the chord, with the
    // chord counted as at least 1: 0.0002 for a chord of 200, 0.000001 for one of 0.5.
    const double tolerance = std::max(chord, 1.0) * 1e-6 * chord;
    bool straight = true;
    for (const auto& p : s) straight = straight && norm(cross(sub(p, s.front()), d)) <= tolerance;
    if (straight && !closed) return edge_curve::Line{s.front(), s.back()};
    return edge_curve::Polyline{s};
  }
  // Ends that coincide give no direction to test against: every cross product would be near zero
  // and any loop would pass as straight.
  if (edge.circle && n > 2) return circle();
  return edge_curve::Polyline{s};
}

}  // namespace

Read<std::vector<EdgeCurve>> edge_ref_curves(const std::vector<doc::EdgeRef>& refs,
                                             const features::BodyTopology& topology) {
  std::vector<EdgeCurve> out;
  for (const auto& ref : refs) {
    auto edge = features::find_edge(topology, ref);
    if (!edge || *edge >= topology.edges.size()) return std::unexpected(edge_not_found(ref));
    const auto& e = topology.edges[*edge];
    if (e.points.empty()) return std::unexpected(std::string(i18n::ui("arete degeneree", "degenerate edge")));
    out.push_back(curve_of(e));
  }
  return out;
}

Read<std::vector<features::TopologyEdge>> resolve_section_edges(const std::vector<doc::EdgeRef>& refs,
                                                                const features::BodyTopology& topology) {
  std::vector<features::TopologyEdge> out;
  for (const auto& ref : refs) {
    auto edge = features::find_edge(topology, ref);
    if (!edge || *edge >= topology.edges.size())
      return std::unexpected(std::string(i18n::ui("arete introuvable", "edge not found")));
    out.push_back(topology.edges[*edge]);
  }
  return out;
}

Read<std::vector<std::size_t>> resolve_edge_refs(const std::vector<doc::EdgeRef>& refs,
                                                 const features::BodyTopology& topology) {
  std::vector<std::size_t> out;
  for (const auto& ref : refs) {
    auto edge = features::find_edge(topology, ref);
    if (!edge) return std::unexpected(edge_not_found(ref));
    out.push_back(*edge);
  }
  return out;
}

Read<std::vector<std::size_t>> resolve_face_refs(const std::vector<doc::FaceRef>& refs,
                                                 const features::BodyTopology& topology) {
  std::vector<std::size_t> out;
  for (const auto& ref : refs) {
    auto face = features::find_face(topology, ref);
    if (!face)
      return std::unexpected(i18n::ui_english() ? "face not found: " + ref.name : "face introuvable : " + ref.name);
    out.push_back(*face);
  }
  return out;
}

std::vector<Vec3> face_ref_points(const std::vector<doc::FaceRef>& refs, const features::BodyTopology* topology) {
  std::vector<Vec3> out;
  for (const auto& ref : refs) {
    // Without a topology every reference takes its hint, so the result still has one point per
    // reference.
    std::optional<std::size_t> face = topology ? features::find_face(*topology, ref) : std::nullopt;
    if (face && *face < topology->faces.size()) out.push_back(vec(topology->faces[*face].mid_point));
    else out.push_back(ref.hint);
  }
  return out;
}

}  // namespace vx::tools
