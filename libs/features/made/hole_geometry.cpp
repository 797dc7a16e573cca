/*
 * Answers the geometric questions behind holes and threads by reading a body's topology without
 * changing it. Before drilling, it gives the direction at a point, tells whether the axis enters
 * the material, and draws the half-section that is revolved into the tool. Afterwards the bores
 * are recognised by face name prefix and radius, and their edges give the stretch a thread covers
 * and whether its ends are open. The walk over the part's features at the end joins these queries
 * to list the threads that are drawn and not cut.
 */
#include "features/made/hole_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

#include <fmt/format.h>

#include "doc-model/tables/hole_sizes.hpp"
#include "doc-model/tables/iso_threads.hpp"
#include "features/body_helpers.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

constexpr double kDegree = 0.017453292519943295;

std::string no_planar_face_text() {
  return std::string(model("le point n'est sur aucune face plane : choisissez le plan de percage",
                           "the point lies on no planar face: choose the drilling plane"));
}
std::string choose_plane_text() {
  return std::string(model("choisissez le plan de percage", "choose the drilling plane"));
}

// Null both when the id is absent and when it belongs to another kind of feature. The pointer
// leads into the part's own feature list and lives only as long as that list is unchanged.
const doc::Construction* construction_record(const doc::Part& part, doc::FeatureId id) {
  for (const doc::Feature& f : part.features) {
    if (f.id != id) continue;
    if (const auto* c = std::get_if<doc::feature_kind::Construction>(&f.kind)) return &c->value;
    return nullptr;
  }
  return nullptr;
}

Outcome<Point3> nearest_planar_face_normal(const BodyTopology* topology, Point3 p) {
  if (!topology) return failure(choose_plane_text());
  double scale = 1.0;
  // The tolerance follows the size of the coordinates: with the farthest centroid 500 from the
  // origin, a point may lie 0.0005 off a plane; small models keep a scale of 1.
  for (const TopologyFace& f : topology->faces) scale = std::max(scale, length(f.centroid));
  const auto found = nearest_planar_face(topology->faces, p, scale);
  if (!found) return failure(no_planar_face_text());
  return normalize_or_zero(topology->faces[found->first].normal);
}

// Keeps the half angle between 0.5 and 89.5 degrees, so the divisions by its tangent stay finite
// and positive.
double clamp_angle(double degrees) { return std::clamp(degrees, 1.0, 179.0); }

}  // namespace

// Returns the index of the chosen face and the point's distance to its plane. The test is made
// against the unbounded plane, so several coplanar faces can qualify; the one with the closest
// centroid wins.
std::optional<std::pair<std::size_t, double>> nearest_planar_face(std::span<const TopologyFace> faces, Point3 p,
                                                                 double tolerance) {
  std::optional<std::pair<std::size_t, double>> best;
  double best_distance = 0;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const TopologyFace& f = faces[i];
    if (surface_kind(f) != SurfaceKind::Plane) continue;
    // Divided by the normal's length, so the normal need not be a unit vector.
    const double d = std::abs(dot(p - f.centroid, f.normal) / length(f.normal));
    if (!(d <= tolerance * 1e-6)) continue;  // a zero normal gives NaN: never
    const double to_centre = distance(p, f.centroid);
    // On equal distances the earlier face stays, which keeps the choice stable for a given face
    // order.
    if (!best || std::strong_order(to_centre, best_distance) < 0) {
      best = {i, d};
      best_distance = to_centre;
    }
  }
  return best;
}

// Tries three sources in order: a plane chosen by the user, the face or plane on which the
// construction point was placed, then the nearest planar face. The result is the normal, not the
// way the drill moves; construct_hole reverses it.
Outcome<Point3> drilling_direction(const doc::Part& part, const ReferenceContext& context, const doc::PlaneRef& plane,
                                   const doc::PointRef& point, Point3 position) {
  // A default-constructed datum reference stands for no chosen plane.
  if (plane != doc::PlaneRef{doc::plane_ref::Datum{}}) {
    auto resolved = resolve_plane(context, plane);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    return normalize_or_zero(cross(resolved->frame.x_axis, resolved->frame.y_axis));
  }
  if (const auto* datum = std::get_if<doc::point_ref::Datum>(&point)) {
    if (const doc::Construction* c = construction_record(part, datum->value)) {
      if (const auto* on_face = std::get_if<doc::construction::FacePoint>(c)) {
        // When no tangent plane is found, control falls through to the nearest planar face,
        // whereas an unresolved plane below is returned as an error.
        if (auto n = tangent_plane_at(context, on_face->face, position)) return *n;
      } else if (const auto* on_plane = std::get_if<doc::construction::PlanePoint>(c)) {
        auto resolved = resolve_plane(context, on_plane->plane);
        if (!resolved) return std::unexpected(std::move(resolved.error()));
        return normalize_or_zero(cross(resolved->frame.x_axis, resolved->frame.y_axis));
      }
    }
  }
  return nearest_planar_face_normal(context.topology, position);
}

namespace {

// An empty polyline gives infinity, so an edge without points does not count as near.
double distance_to_polyline(const kernel::adapter::Polyline& points, Point3 p) {
  double best = std::numeric_limits<double>::infinity();
  if (points.size() == 1) return distance(points.front(), p);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point3 a = points[i], ab = points[i + 1] - a;
    const double l2 = dot(ab, ab);
    // Clamping keeps the foot of the perpendicular on the segment. From (0,0) to (10,0), the point
    // (13,4) gives t = 1.3, cut to 1, and a distance of 5. A segment of no length uses its first
    // point.
    const double t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, distance(a + ab * t, p));
  }
  return best;
}

}  // namespace

// Looks only at edges that pass through the point, and asks both neighbouring faces of each. A
// point inside a face touches no edge and passes, as does a call without a topology.
bool axis_enters_material(const ReferenceContext& context, Point3 p, Point3 d) {
  const BodyTopology* t = context.topology;
  if (!t) return true;
  double scale = 1.0;
  for (const TopologyFace& f : t->faces) scale = std::max(scale, length(f.centroid));
  const double near = scale * 1e-6;
  constexpr double kAlong = 1e-6;
  for (const TopologyEdge& e : t->edges) {
    // The negated comparison also skips an edge whose distance is NaN.
    if (e.degenerate || !(distance_to_polyline(e.points, p) <= near)) continue;
    for (const std::optional<std::uint64_t>& i : {e.face_a, e.face_b}) {
      if (!i || *i >= t->faces.size()) continue;
      const TopologyFace& f = t->faces[*i];
      if (surface_kind(f) == SurfaceKind::Plane) {
        // Planar normals point out of the material: an axis along the face or out of it never enters.
        if (!(dot(d, normalize_or_zero(f.normal)) < -kAlong)) return false;
        continue;
      }
      // Curved faces: an axis that grazes the face there runs along it.
      if (const auto ref = face_ref_of(*t, *i))
        if (const auto n = tangent_plane_at(context, *ref, p); n && std::abs(dot(d, *n)) <= kAlong) return false;
    }
  }
  return true;
}

// Follows the same order of choices as drilling_direction and has to change together with it: true
// tells construct_hole to take the normal as outward and skip its bounding-box guess.
bool drilling_direction_is_face_normal(const doc::Part& part, const ReferenceContext& context,
                                       const doc::PlaneRef& plane, const doc::PointRef& point) {
  if (plane != doc::PlaneRef{doc::plane_ref::Datum{}}) return false;
  if (const auto* datum = std::get_if<doc::point_ref::Datum>(&point))
    if (const doc::Construction* c = construction_record(part, datum->value)) {
      if (const auto* on_face = std::get_if<doc::construction::FacePoint>(c)) {
        // A curved or missing face answers false, which leaves the side to the bounding box.
        const auto face = find_reference_face(context.topology, on_face->face);
        return face && surface_kind(*face) == SurfaceKind::Plane;
      }
      if (std::holds_alternative<doc::construction::PlanePoint>(*c)) return false;
    }
  return true;
}

// Points are (radius, depth) pairs, depth growing along the drilling direction. The outline starts
// and ends on the axis, so that revolving it gives a solid tool.
std::vector<Point2> drill_profile(const doc::HoleFeature& hole, double depth) {
  const double r = hole.diameter / 2;
  // Starts the tool a little before the entry point, so that it passes through the surface and
  // does not end flush with it. A radius of 4 gives -0.05.
  const double b = -0.01 * (1 + r);
  std::vector<Point2> out{{0, b}};
  // The head is at least as wide as the bore, so the outline does not step inwards at the entry.
  const double head = std::max(hole.head_diameter / 2, r);
  switch (hole.kind) {
    case doc::HoleKind::Simple: out.push_back({r, b}); break;
    case doc::HoleKind::Counterbore:
      out.insert(out.end(), {{head, b}, {head, hole.head_depth}, {r, hole.head_depth}});
      break;
    case doc::HoleKind::Countersink: {
      const double a = clamp_angle(hole.head_angle) * kDegree;
      // The cone begins at depth 0, so the head has its full width at the surface. Head radius 10,
      // bore radius 5 and an angle of 90 degrees put the end of the cone at depth 5.
      out.insert(out.end(), {{head, b}, {head, 0}, {r, (head - r) / std::tan(a / 2)}});
      break;
    }
  }
  out.push_back({r, depth});
  double tip = 0;
  // The given depth ends at the full-width part and the tip goes beyond it: radius 5 and 118
  // degrees add about 3. Through holes and angles from 179.9 up get a flat end.
  if (!hole.through && hole.tip_angle < 179.9) tip = r / std::tan(clamp_angle(hole.tip_angle) * kDegree / 2);
  out.push_back({0, depth + tip});
  return out;
}

double drill_depth(const doc::HoleFeature& hole, const BodyData* target) {
  if (!hole.through) return hole.depth;
  // A through hole with no target has nothing to measure and takes a fixed length.
  return target ? through_length(*target) : 1000.0;
}

// The closing "e" separates hole 1 from hole 10: "F7/h1e" does not begin "F7/h10e0".
std::string hole_face_prefix(doc::FeatureId feature, std::size_t hole) {
  return fmt::format("F{}/h{}e", feature.value, hole);
}

// The name prefix alone is not enough, since the wall of a counterbore carries it too; the
// diameter tells the bore from the head. When a bore is split into several faces, the first match
// is returned.
std::optional<std::size_t> drilled_wall_face(const BodyTopology& topology, doc::FeatureId feature, std::size_t hole,
                                             double diameter) {
  const std::string prefix = hole_face_prefix(feature, hole);
  for (std::size_t i = 0; i < topology.faces.size() && i < topology.names.size(); ++i) {
    const TopologyFace& f = topology.faces[i];
    if (!topology.names[i].starts_with(prefix) || surface_kind(f) != SurfaceKind::Cylinder || !f.axis) continue;
    if (std::abs(2 * f.axis->radius - diameter) <= (1 + diameter) * 1e-6) return i;
  }
  return std::nullopt;
}

// Measures how far a cylinder reaches along its axis by projecting the points of its edges. Low
// and high are signed distances from the axis point, so either may be negative.
std::optional<AxialExtent> axial_extent(const BodyTopology& topology, std::size_t face) {
  if (face >= topology.faces.size()) return std::nullopt;
  const TopologyFace& f = topology.faces[face];
  if (surface_kind(f) != SurfaceKind::Cylinder || !f.axis) return std::nullopt;
  AxialExtent out{f.axis->point, normalize_or_zero(f.axis->direction), std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity()};
  bool any = false;
  for (std::size_t e : edges_of_face(topology, face)) {
    for (const Point3 p : topology.edges[e].points) {
      const double t = dot(p - out.origin, out.direction);
      if (std::isnan(t)) continue;
      out.low = std::min(out.low, t);
      out.high = std::max(out.high, t);
      any = true;
    }
  }
  // Without a usable point the limits would still be infinite, so there is no extent to return.
  if (!any) return std::nullopt;
  return out;
}

// Looks at the neighbours across the edges that lie wholly at t. At a bore's entry the top face
// looks outward, dot 1, and the end is free; a flat bottom looks back into the hole, dot -1, and
// it is not. With no neighbour there, the end counts as free.
bool free_thread_end(const BodyTopology& topology, std::size_t face, Point3 origin, Point3 direction, double t,
                     Point3 outward, double tolerance) {
  const double within = std::max(tolerance, 1e-4);
  for (std::size_t e : edges_of_face(topology, face)) {
    const TopologyEdge& edge = topology.edges[e];
    const bool at_t = std::all_of(edge.points.begin(), edge.points.end(),
                                  [&](Point3 p) { return std::abs(dot(p - origin, direction) - t) <= within; });
    if (!at_t) continue;
    for (const auto other : {edge.face_a, edge.face_b}) {
      if (!other || *other == face || *other >= topology.faces.size()) continue;
      if (dot(normalize_or_zero(topology.faces[*other].normal), outward) <= 0.2) return false;
    }
  }
  return true;
}

// Compares the radial part of the vector from the axis to the face's mid point with the normal.
// For a bore about z with mid point (5,0,3) and normal (-1,0,0), the product is -5, hence
// internal; on a shaft it is positive.
bool face_is_internal(const TopologyFace& face) {
  if (!face.axis) return false;
  const Point3 d = normalize_or_zero(face.axis->direction);
  const Point3 v = face.mid_point - face.axis->point;
  return dot(v - d * dot(v, d), face.normal) < 0;
}

// Trims the requested stretch to the cylinder and describes both ends. The offset counts from the
// low end of the axis direction, and a negative one is taken as 0.
std::optional<ThreadExtent> thread_extent(const BodyTopology& topology, std::size_t face, double diameter, double pitch,
                                          double offset, double length) {
  const auto extent = axial_extent(topology, face);
  if (!extent) return std::nullopt;
  const double d = extent->low, e = extent->high;
  const double g = d + std::max(offset, 0.0);
  // A length of 0 or less means up to the end. On a face from 0 to 20 with offset 2, length 10
  // ends at 12, while 30 is cut back to 20.
  const double h = length > 0 ? std::min(g + length, e) : e;
  // Also catches an offset at or past the far end of the face.
  if (h - g <= 1e-9) return std::nullopt;
  ThreadExtent out;
  out.internal = face_is_internal(topology.faces[face]);
  // Internal threads use half the diameter as it is; external ones are reduced in proportion to
  // the pitch: diameter 10 and pitch 1.5 give about 4.08.
  out.thin_radius = out.internal ? diameter / 2 : (diameter - pitch * (std::sqrt(3.0) / 2) * (17.0 / 12.0)) / 2;
  const double n = (1 + e - d) * 1e-6;
  // Runs from the low end to the high end, so outward is -u at the start and u at the end. An end
  // trimmed short of the face is open without asking the neighbours.
  const Point3 u = extent->direction;
  // One rule for the modelled and the drawn thread: an end runs out unless a neighbour faces back.
  out.start_open = std::abs(g - d) > n || free_thread_end(topology, face, extent->origin, u, d, -u, n);
  out.end_open = std::abs(h - e) > n || free_thread_end(topology, face, extent->origin, u, e, u, n);
  out.start = extent->origin + u * g;
  out.end = extent->origin + u * h;
  return out;
}

namespace {

// A given diameter wins over the measured one. The face must have an axis, which the caller checks
// first.
double thread_diameter(double given, const TopologyFace& face) {
  return given > 0 ? given : doc::snap_metric_diameter(2 * face.axis->radius);
}

// Adds nothing when the trimmed stretch is empty. The face index must also be valid in the list of
// names, as the thread is recorded under its face's name.
void add_cosmetic(std::vector<CosmeticThread>& out, const BodyTopology& topology, std::size_t face,
                  doc::FeatureId feature, double diameter, double pitch, double offset, double length) {
  const auto extent = thread_extent(topology, face, diameter, pitch, offset, length);
  if (!extent) return;
  out.push_back(CosmeticThread{topology.names[face], extent->start, extent->end, diameter, pitch, extent->thin_radius,
                               feature, extent->start_open, extent->end_open, extent->internal});
}

// The hole numbers k that name faces "F{id}/h{k}e...", ascending.
std::vector<std::size_t> hole_positions_present(const BodyTopology& topology, doc::FeatureId feature) {
  const std::string head = fmt::format("F{}/h", feature.value);
  std::vector<std::size_t> out;
  for (const std::string& name : topology.names) {
    if (!name.starts_with(head)) continue;
    std::size_t k = 0, i = head.size();
    bool digits = false;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') {
      k = k * 10 + static_cast<std::size_t>(name[i] - '0');
      ++i;
      digits = true;
    }
    // Both the digits and the "e" are required: "F7/h12e0" gives 12, while "F7/h12" gives nothing.
    if (digits && i < name.size() && name[i] == 'e') out.push_back(k);
  }
  std::sort(out.begin(), out.end());
  // Removes only adjacent repeats, hence the sort before it; a hole usually has several faces with
  // its number.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

// Walks the features in order and keeps the last snapshot seen. A thread feature is read on the
// body before it, where its face was picked, and a tapped hole on the body after it, where its
// walls first exist.
std::vector<CosmeticThread> cosmetic_threads(const doc::Part& part, const PartEvaluation& evaluation) {
  std::vector<CosmeticThread> out;
  // Snapshots, not their bodies: only a thread or a tapped hole merges the one it reads.
  FeatureSnapshot before;
  for (const doc::Feature& f : part.features) {
    const auto after = evaluation.snapshots.find(f.id);
    const FeatureSnapshot snapshot = after != evaluation.snapshots.end() ? after->second : FeatureSnapshot{};
    if (f.suppressed) {
      // A suppressed feature draws no thread, but a snapshot stored for it still becomes the state
      // that the next feature reads.
      if (snapshot) before = snapshot;
      continue;
    }
    if (const auto* thread = std::get_if<doc::feature_kind::Thread>(&f.kind); thread && thread->value.cosmetic) {
      if (before) {
        const BodyTopology& t = before->topology;
        const auto first = std::find(t.names.begin(), t.names.end(), thread->value.face.name);
        if (first != t.names.end()) {
          // Several faces can share one name, so the first match only serves as the starting point
          // for the choice.
          const std::size_t face =
              nearest_face_with_name(t, static_cast<std::size_t>(first - t.names.begin()), thread->value.face);
          if (face < t.faces.size() && t.faces[face].axis) {
            const double diameter = thread_diameter(thread->value.diameter, t.faces[face]);
            const double pitch = thread->value.pitch > 0 ? thread->value.pitch : doc::metric_thread_row(diameter);
            add_cosmetic(out, t, face, f.id, diameter, pitch, thread->value.offset, thread->value.length);
          }
        }
      }
    } else if (const auto* hole = std::get_if<doc::feature_kind::Hole>(&f.kind)) {
      const auto& standard = hole->value.standard;
      if (snapshot && standard && standard->fit == doc::HoleFit::Tapped && !standard->modeled) {
        // The wall is found by the drilled diameter, while the thread is drawn with the standard's
        // own.
        const double drilled = doc::resolve_hole_dimensions(hole->value).diameter;
        // Every hole whose faces are still there, past any hole that a later feature removed.
        for (std::size_t k : hole_positions_present(snapshot->topology, f.id)) {
          if (auto face = drilled_wall_face(snapshot->topology, f.id, k, drilled)) {
            // Zero offset and zero length cover the whole wall.
            add_cosmetic(out, snapshot->topology, *face, f.id, standard->diameter, standard->pitch, 0, 0);
          }
        }
      }
    }
    // Updated last, so that a thread feature does not read its own result.
    if (snapshot) before = snapshot;
  }
  return out;
}

}  // namespace vx::features
