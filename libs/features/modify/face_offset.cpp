// A face pushed or pulled along its normal: a tool swept by the face, cut down to the half-spaces of its
// neighbours, united with or cut from the solid, then the seams left between a neighbour and its
// extension removed.
#include "features/modify/face_offset.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "features/bodies.hpp"
#include "features/combine.hpp"
#include "features/planes.hpp"
#include "features/profile_chains.hpp"
#include "features/topology_refs.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace {

using Surface = FaceSignature;

face_offset::Failed failed_with(FeatureError error) { return face_offset::Failed{std::move(error)}; }

// The component along the axis is taken off the offset, which leaves the radial part. This holds
// only for a unit-length direction.
double axis_distance(const Surface& s, Point3 p) {
  const Point3 h = p - s.point;
  return length(h - s.direction * dot(h, s.direction));
}

// Positive on the side normal_at points to. For a cylinder of radius 5, a point 7 away from the
// axis gives 2 with orientation 1 and -2 with orientation -1.
double signed_distance(const Surface& s, Point3 p) {
  if (s.kind == Surface::Kind::Plane) return dot(p - s.point, s.direction);
  return (axis_distance(s, p) - s.radius) * s.orientation;
}

Point3 axis_foot(const Surface& s, Point3 p) { return s.point + s.direction * dot(p - s.point, s.direction); }

// On a cylinder the normal is radial, and the orientation turns it towards the axis for an
// inward-facing surface. A point on the axis itself has no radial direction and yields zero.
Point3 normal_at(const Surface& s, Point3 p) {
  if (s.kind == Surface::Kind::Plane) return s.direction;
  return normalize_or_zero(p - axis_foot(s, p)) * static_cast<double>(s.orientation);
}

// Unsigned, so the orientation plays no part here: a point counts from either side of the surface,
// strictly within the tolerance.
bool on_surface(const Surface& s, Point3 p, double tolerance) {
  if (s.kind == Surface::Kind::Plane) return std::abs(dot(p - s.point, s.direction)) < tolerance;
  return std::abs(axis_distance(s, p) - s.radius) < tolerance;
}

// A face bordering the moved one. The list keeps a face from being cut against twice, and later
// gives the tool's faces their names.
struct Neighbour {
  std::size_t face;
  Surface surface;
};

// The half-space of the neighbour that holds the point at signed distance e.
Outcome<ShapeWithOrigins> half_space(const Surface& s, double e, Point3 centre, double reach) {
  if (s.kind == Surface::Kind::Plane) {
    // The centre is dropped onto the plane so that the prism stands over the body. With half side
    // and height 2 * reach it covers all of the body on the chosen side.
    const Point3 foot = centre - s.direction * dot(centre - s.point, s.direction);
    return make_prism_tool(foot, e >= 0 ? s.direction : -s.direction, 0, 2 * reach, false, 2 * reach, false, 0);
  }
  const Point3 foot = axis_foot(s, centre);
  // The signed distance carries the orientation, so both signs together tell whether the point
  // lies beyond the radius. With radius 5, orientation -1 and e = -2 the point is 7 from the axis:
  // both comparisons are true and the space is outside.
  const bool outside = (e < 0) == (s.orientation <= 0);
  // The outside is a square block with the cylinder bored out of it, the inside a plain cylinder;
  // both run reach either way from the foot of the centre.
  if (outside) return make_prism_tool(foot, s.direction, -reach, reach, false, 2 * reach, true, s.radius);
  return make_prism_tool(foot, s.direction, -reach, reach, true, s.radius, false, 0);
}

// Faces of one name on one surface of one solid, split by the tool's union, made one again.
SharedBody without_seams(doc::FeatureId id, const SharedBody& body) {
  const BodyTopology& t = body->topology;
  const std::size_t n = t.faces.size();
  // Names are looked up by face index below, so a body whose names do not match its faces one to
  // one is returned unchanged.
  if (t.names.size() != n) return body;
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(body->shape);
  // Scaled to the body's diagonal; the added 1 keeps it above zero for a tiny body.
  const double tolerance = (distance(box.min, box.max) + 1) * 1e-6;
  std::vector<std::optional<Surface>> surfaces;
  surfaces.reserve(n);
  for (const TopologyFace& f : t.faces) surfaces.push_back(face_signature(f));
  // Union-find over the face indices: each face starts as its own group, and mergeable faces
  // sharing an edge join. Chains of several pieces thus end up in one group.
  std::vector<std::size_t> parent(n);
  for (std::size_t i = 0; i < n; ++i) parent[i] = i;
  // Shortens the chain while walking it, by pointing each visited entry at its grandparent.
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (const TopologyEdge& e : t.edges) {
    if (e.degenerate || !e.face_a || !e.face_b) continue;
    const std::size_t a = *e.face_a, b = *e.face_b;
    // An edge with the same face on both sides is a seam of that face and joins nothing. Equal
    // names alone are not enough either, since two solids of one body may carry the same name.
    if (a == b || a >= n || b >= n || t.names[a] != t.names[b] || t.faces[a].solid != t.faces[b].solid) continue;
    if (!surfaces[a] || !surfaces[b] || !same_face_signature(*surfaces[a], *surfaces[b], tolerance)) continue;
    const std::size_t ra = root(a), rb = root(b);
    if (ra == rb) continue;
    // The lower index becomes the root, so the grouping does not depend on which way round an edge
    // lists its faces.
    parent[std::max(ra, rb)] = std::min(ra, rb);
  }
  std::vector<std::optional<std::size_t>> keep(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = root(i);
    // The largest piece of each group stays, and a tie goes to the later index: areas 4, 9 and 9
    // at faces 2, 5 and 7 keep face 7.
    if (!keep[r] || t.faces[i].area >= t.faces[*keep[r]].area) keep[r] = i;
  }
  std::vector<std::uint64_t> removed;
  for (std::size_t i = 0; i < n; ++i) {
    // The loop above visits every face, so each root has an entry and the dereference is valid.
    if (*keep[root(i)] != i) removed.push_back(i);
  }
  if (removed.empty()) return body;
  // Removing seams is optional tidying: from here on any failure returns the body with its seams
  // instead of an error.
  FaceRemoval removal = remove_faces(*body, removed);
  auto* done = std::get_if<face_removal::Removed>(&removal);
  if (!done) return body;
  auto named = make_named_body(id, std::move(done->result), naming::Kept{t.names});
  if (!named) return body;
  const double before = kernel::adapter::measure_volume(body->shape).volume;
  const double after = kernel::adapter::measure_volume(named->shape).volume;
  // The removal is accepted only if exactly the requested faces vanished and the volume stayed the
  // same; otherwise the kernel has changed the shape and not just merged pieces.
  if (removed.size() + named->topology.faces.size() != n) return body;
  // Relative to the volume, but absolute below 1: a volume of 2000 may differ by 0.002, one of 0.5
  // by 1e-6. Written as a negated comparison so that a NaN volume is rejected too.
  if (!(std::abs(after - before) <= std::max(before, 1.0) * 1e-6)) return body;
  return share(std::move(*named));
}

}  // namespace

std::vector<NamedCurve> polygon_sides(const std::vector<Point2>& corners, std::string_view prefix) {
  return polygon_profile_lines(corners, prefix);
}

Outcome<ShapeWithOrigins> make_prism_tool(Point3 point, Point3 direction, double low, double high, bool circular,
                                          double size, bool hole, double inner_radius) {
  auto frame = plane_from_normal(point, direction, std::nullopt);
  if (!frame) return std::unexpected(std::move(frame.error()));
  ProfileRegion region;
  if (circular) {
    region.outer.push_back(NamedCurve{"c", kernel::traits::profile::Circle{{0, 0}, size, false}});
  } else {
    // Corners run counter-clockwise in the frame, and `size` is half the side: 3 gives a square 6
    // wide.
    region.outer = polygon_sides({{-size, -size}, {size, -size}, {size, size}, {-size, size}}, "q");
  }
  if (hole) region.holes.push_back({NamedCurve{"h", kernel::traits::profile::Circle{{0, 0}, inner_radius, true}}});
  auto prism = kernel::adapter::extrude(profile_input(SketchRegions{{std::move(region)}, *frame}), low, high);
  if (!prism) return failure(prism.error());
  return std::move(*prism);
}

bool point_in_face_region(const BodyTopology& topology, std::size_t face, Point3 point) {
  if (face >= topology.faces.size()) return false;
  const TopologyFace& f = topology.faces[face];
  std::vector<const TopologyEdge*> boundary;
  for (const TopologyEdge& e : topology.edges) {
    // A seam edge names the face on both sides, yet is collected once.
    if ((e.face_a && *e.face_a == face) || (e.face_b && *e.face_b == face)) boundary.push_back(&e);
  }
  const SurfaceKind kind = surface_kind(f);
  const bool axial = kind == SurfaceKind::Cylinder || kind == SurfaceKind::Cone || kind == SurfaceKind::Sphere ||
                     kind == SurfaceKind::Torus;
  if (axial && f.axis) {
    // The band between the extreme axial positions of the boundary is the face only when the face is
    // closed around its axis: bounded by circles, its own seam and degenerate edges. A straight or other
    // edge shared with another face (the flat of a D-shaped boss, a slot's side) cuts the band, and both
    // sides of such an edge would pass.
    for (const TopologyEdge* e : boundary) {
      if (e->degenerate || e->circle) continue;
      const bool other_a = e->face_a && *e->face_a != face, other_b = e->face_b && *e->face_b != face;
      if (other_a || other_b) return false;
    }
    const Point3 d = normalize_or_zero(f.axis->direction);
    // Starting from inverted infinities means that a boundary without points leaves an empty band,
    // which holds no point.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const TopologyEdge* e : boundary) {
      for (const Point3& p : e->points) {
        const double s = dot(p - f.axis->point, d);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
    }
    const double s = dot(point - f.axis->point, d);
    // Only the position along the axis is tested, so the caller has to pass a point already near
    // the surface. The ends are excluded: circles at 0 and 10 accept 4 and reject 10.
    return s > lo && s < hi;
  }
  auto frame = plane_from_normal(f.mid_point, f.normal, std::nullopt);
  if (!frame) return false;
  const auto to_plane = [&](Point3 p) {
    const Point3 h = p - frame->origin;
    return Point2{dot(h, frame->x_axis), dot(h, frame->y_axis)};
  };
  const Point2 q = to_plane(point);
  std::size_t crossings = 0;
  bool any = false;
  // The parity needs neither ordered edges nor separate loops. A point inside a hole crosses the
  // hole's boundary as well as the outer one, which makes the count even.
  for (const TopologyEdge* e : boundary) {
    for (std::size_t i = 1; i < e->points.size(); ++i) {
      any = true;
      const Point2 a = to_plane(e->points[i - 1]), b = to_plane(e->points[i]);
      // A ray towards +u crosses the segment when the segment straddles the ray's line to its right.
      if ((a.y > q.y) == (b.y > q.y)) continue;
      // The straddle test guarantees that the two heights differ, so the division is defined. For
      // a = (0, 0), b = (4, 2) and q = (1, 1) the crossing is at u = 2, right of q, and counts.
      const double u = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (u > q.x) ++crossings;
    }
  }
  return any && crossings % 2 == 1;
}

// NotPossible stands for geometry this construction does not cover: a face or neighbour without a
// signature, an undecidable side, or a tool with no volume. Failed carries an error, from the
// radius check or from a kernel step.
FaceOffset offset_face(doc::FeatureId id, const SharedBody& body, std::size_t a, double d) {
  const BodyTopology& topology = body->topology;
  const std::size_t nfaces = topology.faces.size();
  if (a >= nfaces) return face_offset::NotPossible{};
  const std::optional<Surface> moved_surface = face_signature(topology.faces[a]);
  if (!moved_surface) return face_offset::NotPossible{};
  const Surface& s = *moved_surface;
  const kernel::adapter::BoundingBox box = kernel::adapter::bounding_box(body->shape);
  const Point3 centre = (box.min + box.max) * 0.5;
  // Larger than the body's diagonal plus the move, so tools of this size reach past everything
  // involved: a diagonal of 10 and d = -2 give 13.
  const double reach = std::abs(d) + distance(box.min, box.max) + 1;

  double new_radius = 0;
  Outcome<ShapeWithOrigins> tool = failure(std::string());
  if (s.kind == Surface::Kind::Plane) {
    const Point3 foot = centre - s.direction * dot(centre - s.point, s.direction);
    // Ordering the two limits serves both directions: d = -3 sweeps from -3 to 0, d = 3 from 0 to
    // 3.
    tool = make_prism_tool(foot, s.direction, std::min(d, 0.0), std::max(d, 0.0), false, 2 * reach, false, 0);
  } else {
    // Outward from the material means a larger radius on a boss but a smaller one in a bore:
    // radius 5 and d = 2 give 7 with orientation 1 and 3 with orientation -1.
    new_radius = s.radius + s.orientation * d;
    if (new_radius <= 1e-9)
      return failed_with(fail(std::string(
          i18n::model("le decalage depasse le rayon de la face", "the offset exceeds the radius of the face"))));
    // A tube between the old and new radius, far longer than needed; the neighbours' half-spaces
    // trim it to length.
    tool = make_prism_tool(axis_foot(s, centre), s.direction, -reach, reach, true, std::max(s.radius, new_radius), true,
                           std::min(s.radius, new_radius));
  }
  if (!tool) return failed_with(std::move(tool.error()));
  ShapeHandle tool_shape = std::move(tool->shape);

  // Step from an edge into the face for the side test below, scaled with the model: a reach of 99
  // gives 0.01.
  const double h0 = (reach + 1) * 1e-4;
  std::vector<Neighbour> neighbours;
  std::vector<std::size_t> around;
  for (std::size_t e = 0; e < topology.edges.size(); ++e) {
    const TopologyEdge& edge = topology.edges[e];
    if ((edge.face_a && *edge.face_a == a) || (edge.face_b && *edge.face_b == a)) around.push_back(e);
  }
  for (const TopologyEdge* usable : usable_edges(topology, around)) {
    const TopologyEdge& edge = *usable;
    for (const auto& side : {edge.face_a, edge.face_b}) {
      if (!side || *side == a) continue;
      const std::size_t j = static_cast<std::size_t>(*side);
      // A neighbour sharing several edges with the face is cut against once, and its first usable
      // edge decides the side.
      if (std::any_of(neighbours.begin(), neighbours.end(), [&](const Neighbour& n) { return n.face == j; })) continue;
      if (j >= nfaces || edge.points.size() < 2) return face_offset::NotPossible{};
      const std::optional<Surface> js = face_signature(topology.faces[j]);
      if (!js) return face_offset::NotPossible{};
      const Point3 m = edge.mid_point;
      // Finds the polyline point nearest the edge's midpoint; the points on either side of it give
      // the tangent there. At an end of the polyline the point itself replaces the absent one.
      std::size_t k = 0;
      for (std::size_t i = 1; i < edge.points.size(); ++i) {
        if (distance(edge.points[i], m) < distance(edge.points[k], m)) k = i;
      }
      const std::size_t last = edge.points.size() - 1;
      const Point3 t = normalize_or_zero(edge.points[std::min(k + 1, last)] - edge.points[k == 0 ? 0 : k - 1]);
      // Lies in the face's tangent plane, square to the edge. Its sign depends on the edge's
      // direction, so both sides are tried and the one inside the face is taken.
      const Point3 b = normalize_or_zero(cross(t, normal_at(s, m)));
      Point3 x = m + b * h0;
      if (!point_in_face_region(topology, a, x)) {
        x = m - b * h0;
        if (!point_in_face_region(topology, a, x)) return face_offset::NotPossible{};
      }
      const double e = signed_distance(*js, x);
      // A point this close to the neighbour's surface, under 2% of the step, means the two faces
      // meet almost tangentially, and the sign of e could not be relied on.
      if (std::abs(e) < 0.02 * h0) return face_offset::NotPossible{};
      neighbours.push_back(Neighbour{j, *js});
      auto space = half_space(*js, e, centre, reach);
      if (!space) return failed_with(std::move(space.error()));
      // Each cut narrows the result of the one before, so the tool ends up in the intersection of
      // all the half-spaces.
      auto cut = kernel::adapter::boolean_op(tool_shape, space->shape, kernel::adapter::BooleanOp::Intersection);
      if (!cut) return failed_with(from_build_error(cut.error()));
      tool_shape = std::move(cut->shape);
    }
  }

  // Only shapes were carried through the cuts, not origins, so the tool's faces are named
  // afterwards from where their midpoints lie.
  auto read = body_with_names(std::move(tool_shape), {});
  if (!read) return failed_with(std::move(read.error()));
  const double tau = (reach + 1) * 1e-6;
  for (std::size_t i = 0; i < read->topology.faces.size(); ++i) {
    const Point3 p = read->topology.faces[i].mid_point;
    // The face at the new position is tested first, so it wins over a neighbour that passes
    // through the same point.
    const bool on_moved = s.kind == Surface::Kind::Plane ? std::abs(dot(p - s.point, s.direction) - d) < tau
                                                         : std::abs(axis_distance(s, p) - new_radius) < tau;
    std::string name;
    if (on_moved) {
      name = topology.names[a];
    } else {
      const auto n = std::find_if(neighbours.begin(), neighbours.end(),
                                  [&](const Neighbour& nb) { return on_surface(nb.surface, p, tau); });
      // Taking the neighbour's own name is what lets without_seams join the extension to it, since
      // that step merges only faces of equal name.
      name = n != neighbours.end() ? topology.names[n->face] : fmt::format("{}/p{}", feature_tag(id), i);
    }
    read->topology.names[i] = std::move(name);
  }
  // Also rejects a NaN volume, which a plain less-than test would let through.
  if (!(kernel::adapter::measure_volume(read->shape).volume >= 1e-12)) return face_offset::NotPossible{};

  // A face pulled inwards sweeps material to be taken away, one pushed outwards sweeps material to
  // be added.
  auto combined = combine_with_target(id, body, share(std::move(*read)),
                                      d <= 0 ? doc::BooleanOp::Difference : doc::BooleanOp::Union);
  if (!combined) return failed_with(std::move(combined.error()));
  if (!*combined) return face_offset::NotPossible{};
  return face_offset::Moved{without_seams(id, *combined)};
}

}  // namespace vx::features
