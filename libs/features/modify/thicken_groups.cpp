/*
 * Thickens chosen faces by sorting them into groups joined across smooth edges, building one slab
 * per group, and filling the gaps between slabs at straight convex edges with prisms. Slabs are
 * fused first, then the wedges, and the result counts only if it ends as a single solid. Symmetric
 * thickening does this once per side with half the thickness and fuses the two halves. A result of
 * NotPossible means this approach does not apply, while Failed carries an error from the kernel or
 * from naming.
 */
#include "features/modify/thicken_groups.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "doc-model/records/record_lookups.hpp"
#include "features/modify/face_offset.hpp"
#include "features/naming.hpp"
#include "features/planes.hpp"
#include "features/profile_chains.hpp"
#include "kernel/adapter/adapter_local_ops.hpp"
#include "kernel/adapter/profile_ops.hpp"

namespace vx::features {

namespace {

using thicken_groups::Failed;
using thicken_groups::NotPossible;
using thicken_groups::Solid;

Failed failed_with(FeatureError error) { return Failed{std::move(error)}; }

// True only when each face carries the same solid number. A topology without faces, or with a face
// that has no number, counts as not one solid.
bool one_solid(const BodyTopology& topology) {
  if (topology.faces.empty()) return false;
  const std::optional<std::uint64_t> first = topology.faces.front().solid;
  return first && std::all_of(topology.faces.begin(), topology.faces.end(),
                              [&](const TopologyFace& f) { return f.solid == first; });
}

// Consumes both bodies and yields either Solid or Failed. It does not check that the union is
// connected; callers do that with one_solid.
ThickenGroups fuse(doc::FeatureId id, BodyData current, BodyData next) {
  auto united = kernel::adapter::boolean_op(current.shape, next.shape, kernel::adapter::BooleanOp::Union);
  if (!united) return failed_with(from_build_error(united.error()));
  auto named = make_named_body(id, std::move(*united), naming::TwoInputs{current.topology.names, next.topology.names});
  if (!named) return failed_with(std::move(named.error()));
  return Solid{std::move(*named)};
}

// The faces are indices into the source body's topology, whereas the body is the slab grown from
// them and has its own face numbering.
struct GroupSolid {
  std::vector<std::uint64_t> faces;
  BodyData body;
};

// The unit direction from the edge line into the slab of the face, along the slab's side wall there.
std::optional<Point3> wall_direction(const GroupSolid& g, const TopologyFace& chosen, Point3 p0, Point3 p1, Point3 u,
                                     double tolerance) {
  const std::optional<Point3> chosen_normal = surface_kind(chosen) == SurfaceKind::Plane
                                                  ? std::optional<Point3>(normalize_or_zero(chosen.normal))
                                                  : std::nullopt;
  // A wall is a planar slab face that contains the edge line. The chosen face's own plane contains
  // that line too, so the test against its normal rejects planes within 60 degrees of parallel to
  // it. The first match wins.
  for (const TopologyFace& f : g.body.topology.faces) {
    if (surface_kind(f) != SurfaceKind::Plane) continue;
    const Point3 m = normalize_or_zero(f.normal);
    if (!(std::abs(dot(m, u)) < 1e-6)) continue;
    if (!(std::abs(dot(p0 - f.mid_point, m)) <= tolerance) || !(std::abs(dot(p1 - f.mid_point, m)) <= tolerance))
      continue;
    if (chosen_normal && !(std::abs(dot(m, *chosen_normal)) < 0.5)) continue;
    // Dropping the wall's centroid onto the edge line leaves a direction square to the edge. For
    // an edge along x from the origin and a centroid at (5, 0, 1), the foot is (5, 0, 0) and the
    // direction (0, 0, 1).
    const Point3 foot = p0 + u * dot(f.centroid - p0, u);
    const Point3 w = normalize_or_zero(f.centroid - foot);
    if (is_zero(w)) continue;
    return w;
  }
  return std::nullopt;
}

// An empty result means carry on, whether a wedge was added or none was needed; a value means stop
// with that failure. The edge must have points and both of its faces set, which the caller's
// choice of candidates has to provide.
std::optional<ThickenGroups> wedge(doc::FeatureId id, const BodyData& body, std::size_t index,
                                   const std::vector<GroupSolid>& groups, double t, std::vector<BodyData>& wedges) {
  const BodyTopology& topology = body.topology;
  const TopologyEdge& e = topology.edges[index];
  const Point3 p0 = e.points.front(), p1 = e.points.back();
  const double l = distance(p0, p1);
  if (!(l >= 1e-9)) return std::nullopt;
  const Point3 u = (p1 - p0) * (1 / l);
  const double tolerance = (l + 1) * 1e-6;
  // A point off the line between the ends marks a curved edge, which gets no wedge. The tolerance
  // grows with length: an edge 9 long allows 1e-5.
  for (const Point3& p : e.points) {
    const Point3 h = p - p0;
    if (!(length(h - u * dot(h, u)) <= tolerance)) return std::nullopt;
  }
  std::optional<Point3> w[2];
  const std::size_t sides[2] = {static_cast<std::size_t>(*e.face_a), static_cast<std::size_t>(*e.face_b)};
  for (int k = 0; k < 2; ++k) {
    for (const GroupSolid& g : groups) {
      if (std::find(g.faces.begin(), g.faces.end(), sides[k]) == g.faces.end()) continue;
      w[k] = wall_direction(g, topology.faces[sides[k]], p0, p1, u, tolerance);
      break;
    }
    if (!w[k]) return std::nullopt;
  }
  const double d = dot(*w[0], *w[1]);
  // d is the cosine of the angle between the two walls. Near 1 the walls coincide and leave no
  // gap. Below -0.985, about 170 degrees, the outer corner would lie more than 11 thicknesses from
  // the edge.
  if (d > 0.999999999 || d < -0.985) return std::nullopt;
  const Point3 h = topology.faces[sides[1]].centroid - p0;
  const Point3 v = normalize_or_zero(h - u * dot(h, u));
  // v points from the edge into the second face. A gap exists only where that face falls away from
  // the first slab's wall; otherwise the slabs already meet or overlap. On a cube thickened
  // outwards the two directions are opposite and dot to -1.
  if (dot(v, *w[0]) > -1e-6) return std::nullopt;
  auto frame = plane_from_normal(p0, u, std::nullopt);
  if (!frame) return failed_with(std::move(frame.error()));
  const double x1 = dot(*w[0], frame->x_axis), y1 = dot(*w[0], frame->y_axis);
  const double x2 = dot(*w[1], frame->x_axis), y2 = dot(*w[1], frame->y_axis);
  const double det = x1 * y2 - x2 * y1;
  if (!(std::abs(det) >= 1e-12)) return std::nullopt;
  const double a = std::abs(t);
  ProfileRegion quad;
  // The third corner is where the outer planes of both slabs meet, the point at distance a along
  // each wall direction. With walls (1, 0) and (0, 1) and a = 2, det is 1 and the corner is (2,
  // 2), closing a square.
  quad.outer =
      polygon_sides({{0, 0}, {a * x1, a * y1}, {a * (y2 - y1) / det, a * (x1 - x2) / det}, {a * x2, a * y2}}, "j");
  auto prism = kernel::adapter::extrude(profile_input(SketchRegions{{std::move(quad)}, *frame}), 0, l);
  if (!prism) return failed_with(from_build_error(prism.error()));
  auto named = make_named_body(id, std::move(*prism), naming::ThickenJoined{index});
  if (!named) return failed_with(std::move(named.error()));
  wedges.push_back(std::move(*named));
  return std::nullopt;
}

ThickenGroups one_side(doc::FeatureId id, const BodyData& body, const std::vector<std::uint64_t>& chosen, double t) {
  const BodyTopology& topology = body.topology;
  std::vector<std::uint64_t> f = chosen;
  if (f.empty()) {
    for (std::size_t i = 0; i < topology.faces.size(); ++i) f.push_back(i);
  }
  const auto position = [&](std::uint64_t face) -> std::optional<std::size_t> {
    const auto it = std::find(f.begin(), f.end(), face);
    if (it == f.end()) return std::nullopt;
    return static_cast<std::size_t>(it - f.begin());
  };
  std::unordered_map<std::size_t, std::size_t> positions;
  for (std::size_t k = 0; k < f.size(); ++k) positions.emplace(f[k], k);  // a face listed twice keeps its first
  std::vector<std::size_t> candidates;
  std::vector<std::int32_t> numbers;
  for (std::size_t i = 0; i < topology.edges.size(); ++i) {
    const TopologyEdge& e = topology.edges[i];
    // Later steps dereference both faces of a candidate and their positions without checking, so
    // an edge that does not lie between two chosen faces must be dropped here.
    if (!doc::edge_between_faces(positions, i, doc::EdgeFaces{e.face_a, e.face_b, e.degenerate})) continue;
    candidates.push_back(i);
    numbers.push_back(static_cast<std::int32_t>(i));
  }
  // Normals compared along the whole edge on both faces, whatever their surfaces: a cone, torus or
  // free-form face running tangentially into its neighbour stays in its group.
  const std::vector<bool> smooth = kernel::adapter::smooth_edges(body.shape, numbers, 0.0872664626);
  // Union-find over positions in f, not over face indices. At first each position is its own root.
  std::vector<std::size_t> parent(f.size());
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    if (!smooth[c]) continue;
    const TopologyEdge& e = topology.edges[candidates[c]];
    const std::size_t a = root(*position(*e.face_a)), b = root(*position(*e.face_b));
    // The smaller position becomes the root, whatever order the edges come in. Joining 1 with 2
    // and then 0 with 2 sets parent[2] = 1 and then parent[1] = 0, so all three share root 0.
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
  std::vector<std::size_t> roots;
  std::vector<std::vector<std::uint64_t>> members;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::size_t r = root(i);
    const auto it = std::find(roots.begin(), roots.end(), r);
    if (it == roots.end()) {
      roots.push_back(r);
      members.push_back({f[i]});
    } else {
      members[static_cast<std::size_t>(it - roots.begin())].push_back(f[i]);
    }
  }
  // A single group has no gaps to fill, so the work is declined before any slab is built.
  if (members.size() < 2) return NotPossible{};

  std::vector<GroupSolid> groups;
  for (const std::vector<std::uint64_t>& group : members) {
    std::vector<std::int32_t> list;
    for (const std::uint64_t face : group) list.push_back(static_cast<std::int32_t>(face));
    auto slab = kernel::adapter::thicken(body.shape, list, t, 0);
    if (!slab) return failed_with(from_build_error(slab.error()));
    // Members keep the order of f, so the slab is named after the group's earliest listed face.
    auto named = make_named_body(id, std::move(*slab), naming::ThickenPiece{group.front()});
    if (!named) return failed_with(std::move(named.error()));
    groups.push_back(GroupSolid{group, std::move(*named)});
  }
  std::vector<BodyData> wedges;
  // Wedges must be built before the fusing starts, because they read the walls from the slab
  // topologies that fusing moves away.
  for (const std::size_t i : candidates) {
    if (topology.edges[i].points.empty()) continue;
    if (auto stop = wedge(id, body, i, groups, t, wedges)) return std::move(*stop);
  }
  BodyData current = std::move(groups.front().body);
  // Adds one body to current. If the fuse fails, current has already been moved from, so the
  // caller must return at once.
  const auto add = [&](BodyData next) -> std::optional<ThickenGroups> {
    ThickenGroups fused = fuse(id, std::move(current), std::move(next));
    if (auto* solid = std::get_if<Solid>(&fused)) {
      current = std::move(solid->body);
      return std::nullopt;
    }
    return fused;
  };
  for (std::size_t g = 1; g < groups.size(); ++g) {
    if (auto stop = add(std::move(groups[g].body))) return std::move(*stop);
  }
  // The connection test waits until the wedges are in, since slabs may touch only along an edge
  // until then.
  for (BodyData& w : wedges) {
    if (auto stop = add(std::move(w))) return std::move(*stop);
  }
  // Slabs that no wedge joins (at a curved edge) touch along a line at most: pieces, not one solid.
  // The faces are then thickened in one piece, walls joined by the kernel.
  if (!one_solid(current.topology)) return NotPossible{};
  return Solid{std::move(current)};
}

}  // namespace

ThickenGroups thicken_face_groups(doc::FeatureId id, const BodyData& body, const std::vector<std::uint64_t>& faces,
                                  double thickness, bool symmetric) {
  if (!symmetric) return one_side(id, body, faces, thickness);
  // A thickness of 4 becomes one run at +2 and one at -2. Each run finds its own wedges, as an
  // edge that is convex on one side is concave on the other. Anything but Solid from either run is
  // returned as it is.
  ThickenGroups a = one_side(id, body, faces, thickness / 2);
  if (!std::holds_alternative<Solid>(a)) return a;
  ThickenGroups b = one_side(id, body, faces, -thickness / 2);
  if (!std::holds_alternative<Solid>(b)) return b;
  ThickenGroups both = fuse(id, std::move(std::get<Solid>(a).body), std::move(std::get<Solid>(b).body));
  if (const auto* solid = std::get_if<Solid>(&both); solid && !one_solid(solid->body.topology)) return NotPossible{};
  return both;
}

}  // namespace vx::features
