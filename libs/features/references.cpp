/*
 * Resolves symbolic plane, axis, point and path references into 3D geometry, using the borrowed
 * tables of ReferenceContext. Each resolver tests the alternatives of its reference in turn, looks
 * the target up through the small helpers at the top, and passes a failed lookup on as its own
 * error. Sketch references try the solved 3D sketches first and use the planar sketch with its
 * placement only when the id is not among them. Points along an edge go through the path
 * functions, and the direction and length queries build on resolve_axis, so they share its
 * straightness rule.
 */
#include "features/references.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "features/creation/section_profiles.hpp"
#include "features/profile_chains.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

namespace {

std::string with_id(std::string_view fr, std::string_view en, doc::FeatureId id) {
  return fmt::format(fmt::runtime(model(fr, en)), feature_tag(id));
}

std::unexpected<FeatureError> edge_not_found(const doc::EdgeRef& ref) {
  return failure(fmt::format(fmt::runtime(model("arete introuvable : {} | {}", "edge not found: {} | {}")),
                             ref.faces[0], ref.faces[1]));
}

std::unexpected<FeatureError> sketches_unavailable() {
  return failure(std::string(model("esquisses indisponibles", "sketches unavailable")));
}

// The returned pointer refers into the context's topology and is valid only as long as that edge
// list is unchanged. A missing body is reported separately from a missing edge.
Outcome<const TopologyEdge*> reference_edge(const ReferenceContext& context, const doc::EdgeRef& ref) {
  if (!context.topology) return failure(no_body_for_reference_text());
  const auto edge = find_edge(*context.topology, ref);
  if (!edge) return edge_not_found(ref);
  return &context.topology->edges[*edge];
}

// Null covers both an absent map and an unknown id; callers take it as the sign to try a planar
// sketch.
const SolvedSketch3d* sketch3d_of(const ReferenceContext& context, doc::FeatureId id) {
  if (!context.sketches3d) return nullptr;
  const auto it = context.sketches3d->find(id);
  return it == context.sketches3d->end() ? nullptr : it->second.get();
}

Outcome<PlacedSketch> placed_sketch(const ReferenceContext& context, doc::FeatureId id) {
  if (!context.part) return sketches_unavailable();
  // Stands in for absent placements. It is static so that the reference passed on never points to
  // a temporary.
  static const FeatureMap<SketchFrame> none;
  return sketch_placement(*context.part, context.sketch_placements ? *context.sketch_placements : none, id);
}

std::string point_not_found_text(std::size_t index) {
  return fmt::format(fmt::runtime(model("point {} introuvable dans l'esquisse", "point {} not found in the sketch")),
                     index + 1);
}

}  // namespace

// The axes fix the sign of the plane normal, taken as x_axis × y_axis: XY gives +Z, YZ gives +X,
// but XZ gives -Y. Swapping a pair would flip whatever is built on that plane.
PlaneFrame base_plane_frame(doc::BasePlane plane) {
  switch (plane) {
    case doc::BasePlane::XZ:
      return {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    case doc::BasePlane::YZ:
      return {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    case doc::BasePlane::XY:
      break;
  }
  return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
}

// Borrows the map's entry without copying; lookup_construction is the variant that copies it and
// turns null into an error.
const ConstructionGeometry* construction_geometry(const ConstructionMap* constructions, doc::FeatureId id) {
  if (!constructions) return nullptr;
  const auto it = constructions->find(id);
  return it == constructions->end() ? nullptr : &it->second;
}

Outcome<ConstructionGeometry> lookup_construction(const ConstructionMap* constructions, doc::FeatureId id) {
  if (const auto* g = construction_geometry(constructions, id)) return *g;
  return failure(with_id("element de construction {} indisponible", "construction element {} unavailable", id));
}

Outcome<TopologyFace> find_reference_face(const BodyTopology* topology, const doc::FaceRef& ref) {
  if (!topology) return failure(no_body_for_reference_text());
  const auto face = find_face(*topology, ref);
  if (!face) return failure(face_not_found_text(ref.name));
  // Returns a copy, so callers may keep the record independently of the topology.
  return topology->faces[*face];
}

Outcome<ResolvedPlane> resolve_plane(const ReferenceContext& context, const doc::PlaneRef& ref) {
  PlaneFrame frame;
  if (const auto* base = std::get_if<doc::plane_ref::Base>(&ref)) {
    frame = base_plane_frame(base->value);
  } else if (const auto* face = std::get_if<doc::plane_ref::Face>(&ref)) {
    auto record = find_reference_face(context.topology, face->value);
    if (!record) return std::unexpected(std::move(record.error()));
    // Curved faces are refused because a centroid and a single normal would not describe them.
    if (surface_kind(*record) != SurfaceKind::Plane)
      return failure(std::string(model("la face n'est pas plane", "the face is not planar")));
    auto made = plane_from_normal(record->centroid, record->normal, std::nullopt);
    if (!made) return std::unexpected(std::move(made.error()));
    frame = *made;
  } else {
    const doc::FeatureId id = std::get<doc::plane_ref::Datum>(ref).value;
    auto geometry = lookup_construction(context.constructions, id);
    if (!geometry) return std::unexpected(std::move(geometry.error()));
    const auto* plane = std::get_if<construction_value::Plane>(&*geometry);
    if (!plane) return failure(with_id("{} n'est pas un plan", "{} is not a plane", id));
    frame = {plane->origin, plane->x_dir, plane->y_dir};
  }
  // The normal is derived from the frame's axes in all three cases, so it cannot disagree with the
  // frame, and it is unit length even if the axes are not.
  return ResolvedPlane{frame.origin, normalize_or_zero(cross(frame.x_axis, frame.y_axis)), frame};
}

Outcome<std::vector<Point3>> edge_polyline(const ReferenceContext& context, const doc::EdgeRef& ref) {
  auto edge = reference_edge(context, ref);
  if (!edge) return std::unexpected(std::move(edge.error()));
  // Callers use front() and back() as two ends, so a single sample is refused here once for all of
  // them.
  if ((*edge)->points.size() < 2) return failure(std::string(model("arete degeneree", "degenerate edge")));
  return (*edge)->points.to_vector();
}

// Finds a line by its curve name in a 3D sketch, or by a key such as L3 in a planar one, and
// returns its ends in 3D, in the line's own direction.
Outcome<std::pair<Point3, Point3>> sketch_line_ends(const ReferenceContext& context, doc::FeatureId sketch,
                                                    std::string_view key) {
  const auto not_found = [&] {
    return failure(fmt::format(
        fmt::runtime(model("segment {} introuvable dans l'esquisse", "segment {} not found in the sketch")), key));
  };
  // Once the id names a 3D sketch the answer comes from it alone; an unknown name there does not
  // fall back to a planar sketch.
  if (const SolvedSketch3d* s3 = sketch3d_of(context, sketch)) {
    for (const NamedCurve3d& c : s3->curves) {
      if (c.name != key) continue;
      if (const auto* line = std::get_if<kernel::traits::space::Line>(&c.geometry))
        return std::pair{line->start, line->end};
      // The first curve bearing the name decides, so a match that is not a line ends the search.
      return not_found();
    }
    return not_found();
  }
  auto placed = placed_sketch(context, sketch);
  if (!placed) return std::unexpected(std::move(placed.error()));
  std::string_view digits = key;
  if (digits.empty() || digits.front() != 'L') return not_found();
  digits.remove_prefix(1);
  // One plus sign is accepted, so L+3 and L3 name the same line; a bare L or L+ is rejected by the
  // next check.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return not_found();
  std::uint64_t index = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return not_found();
    const std::uint64_t next = index * 10 + static_cast<std::uint64_t>(ch - '0');
    // Detects unsigned wrap-around. With index 1844674407370955161 and digit 6 the product wraps
    // to 0, and 0 / 10 no longer gives index back. Without this an oversized key could select a
    // real line.
    if (next / 10 != index) return not_found();
    index = next;
  }
  const sketch::Sketch& s = *placed->sketch;
  // The parsed number is a position counted from 0, so L0 is the first line and L3 needs at least
  // four lines.
  if (index >= s.lines.size()) return not_found();
  const auto at = [&](sketch::PointId id) {
    const sketch::DVec2 p = s.points[id.index].pos;
    return place_on_frame(placed->frame, {p.x, p.y});
  };
  return std::pair{at(s.lines[index].a), at(s.lines[index].b)};
}

Outcome<ResolvedAxis> resolve_axis(const ReferenceContext& context, const doc::AxisRef& ref) {
  if (const auto* base = std::get_if<doc::axis_ref::Base>(&ref)) {
    switch (base->value) {
      case doc::BaseAxis::Y: return ResolvedAxis{{0, 0, 0}, {0, 1, 0}};
      case doc::BaseAxis::Z: return ResolvedAxis{{0, 0, 0}, {0, 0, 1}};
      case doc::BaseAxis::X: break;
    }
    return ResolvedAxis{{0, 0, 0}, {1, 0, 0}};
  }
  if (const auto* edge_ref = std::get_if<doc::axis_ref::Edge>(&ref)) {
    auto edge = reference_edge(context, edge_ref->value);
    if (!edge) return std::unexpected(std::move(edge.error()));
    // Must come before the straightness test, which circular edges would fail. The axis passes
    // through the circle's centre.
    if ((*edge)->circle) return ResolvedAxis{(*edge)->circle->centre, normalize_or_zero((*edge)->circle->axis)};
    auto points = edge_polyline(context, edge_ref->value);
    if (!points) return std::unexpected(std::move(points.error()));
    const Point3 first = points->front();
    const Point3 d = normalize_or_zero(points->back() - first);
    // Since d has unit length, the cross product below is the sample's distance from the line. The
    // tolerance grows with the edge: length 9 allows 1e-5.
    const double tol = ((*edge)->length + 1.0) * 1e-6;
    // A closed edge has coinciding ends and so a zero d, which would make the cross products
    // vanish; it is refused before the samples are tested.
    const bool straight = !is_zero(d) && std::all_of(points->begin(), points->end(), [&](Point3 p) {
                            return length(cross(p - first, d)) <= tol;
                          });
    if (!straight) return failure(std::string(model("l'arete n'est pas rectiligne", "the edge is not straight")));
    return ResolvedAxis{first, d};
  }
  if (const auto* face = std::get_if<doc::axis_ref::Face>(&ref)) {
    auto record = find_reference_face(context.topology, face->value);
    if (!record) return std::unexpected(std::move(record.error()));
    // A sphere record may carry an axis, whose point resolve_point uses as the centre, but a
    // sphere has no distinguished direction.
    if (!record->axis || surface_kind(*record) == SurfaceKind::Sphere)
      return failure(std::string(model("la face n'a pas d'axe (cylindre, cone ou tore)",
                                       "the face has no axis (cylinder, cone or torus)")));
    const Point3 d = normalize_or_zero(record->axis->direction);
    const Point3 a = record->axis->point;
    // Slides the origin along the axis to the foot of the face centroid, so it lies beside the
    // face. For the Z axis through the origin and a centroid at (3,0,5), it becomes (0,0,5).
    return ResolvedAxis{a + d * dot(record->centroid - a, d), d};
  }
  if (const auto* datum = std::get_if<doc::axis_ref::Datum>(&ref)) {
    auto geometry = lookup_construction(context.constructions, datum->value);
    if (!geometry) return std::unexpected(std::move(geometry.error()));
    const auto* axis = std::get_if<construction_value::Axis>(&*geometry);
    if (!axis) return failure(with_id("{} n'est pas un axe", "{} is not an axis", datum->value));
    return ResolvedAxis{axis->origin, normalize_or_zero(axis->direction)};
  }
  // The last alternative left; std::get would throw if another kind were added to the variant
  // without a branch above.
  const auto& line = std::get<doc::axis_ref::SketchLine>(ref);
  auto ends = sketch_line_ends(context, line.sketch, line.curve);
  if (!ends) return std::unexpected(std::move(ends.error()));
  // The direction runs from the line's start to its end, so swapping the ends reverses the axis.
  const Point3 d = normalize_or_zero(ends->second - ends->first);
  if (is_zero(d)) return failure(std::string(model("segment degenere", "degenerate segment")));
  return ResolvedAxis{ends->first, d};
}

Outcome<std::vector<Point3>> path_polyline(const ReferenceContext& context, const doc::PathRef& ref) {
  if (const auto* edge = std::get_if<doc::path_ref::Edge>(&ref)) return edge_polyline(context, edge->value);
  const auto& sketch = std::get<doc::path_ref::Sketch>(ref);
  // As in sketch_line_ends, a 3D sketch with this id takes precedence, and its path errors are
  // final.
  if (const SolvedSketch3d* s3 = sketch3d_of(context, sketch.sketch)) {
    auto path = sketch3d_paths(*s3, sketch.curves);
    if (!path) return failure(path_text(path.error().text));
    return path_polyline_3d(*path);
  }
  auto placed = placed_sketch(context, sketch.sketch);
  if (!placed) return std::unexpected(std::move(placed.error()));
  auto chain = profile_chain(*placed->sketch, placed->frame, sketch.curves);
  if (!chain) return failure(path_text(chain.error()));
  std::vector<Point3> points;
  // The chain is flattened in sketch coordinates first and then placed point by point.
  for (const Point2 p : profile_polyline(chain->curves)) points.push_back(place_on_frame(placed->frame, p));
  if (points.size() < 2) return failure(std::string(model("trajectoire degeneree", "degenerate path")));
  return points;
}

// Gives one length fewer than there are points, with entry i spanning points i and i + 1; no
// points or one point give an empty list.
std::vector<double> segment_lengths(const std::vector<Point3>& points) {
  std::vector<double> lengths;
  for (std::size_t i = 1; i < points.size(); ++i) lengths.push_back(distance(points[i - 1], points[i]));
  return lengths;
}

// Walks the polyline by length to the given fraction. With segments of 2 and 6 and ratio 0.5, d
// starts at 4, the first segment takes 2, and the remaining 2 of 6 puts the point a third of the
// way along the second.
Outcome<PathSample> path_point_at_ratio(const ReferenceContext& context, const doc::PathRef& ref, double ratio) {
  auto points = path_polyline(context, ref);
  if (!points) return std::unexpected(std::move(points.error()));
  const std::vector<double> lengths = segment_lengths(*points);
  double total = 0;
  for (const double l : lengths) total += l;
  // The emptiness test also protects lengths[i] below, which needs at least one segment.
  if (lengths.empty() || total <= 1e-9)
    return failure(std::string(model("trajectoire de longueur nulle", "zero-length path")));
  double d = std::clamp(ratio, 0.0, 1.0) * total;
  std::size_t i = 0;
  // Stops at the last segment even if rounding leaves d slightly too large, so i + 1 remains a
  // valid point index; the clamp on f absorbs the excess.
  for (; i + 1 < lengths.size(); ++i) {
    // A position exactly on a joint belongs to the earlier segment, so the tangent there is that
    // of the incoming side.
    if (lengths[i] >= d) break;
    d -= lengths[i];
  }
  // A segment too short to divide by yields its start point.
  const double f = lengths[i] > 1e-9 ? std::clamp(d / lengths[i], 0.0, 1.0) : 0.0;
  const Point3 a = (*points)[i], b = (*points)[i + 1];
  return PathSample{a + (b - a) * f, normalize_or_zero(b - a)};
}

// Unlike path_point_at_ratio, this accepts a path of zero length, and reports it as closed because
// its ends coincide.
Outcome<PathLength> path_length(const ReferenceContext& context, const doc::PathRef& ref) {
  auto points = path_polyline(context, ref);
  if (!points) return std::unexpected(std::move(points.error()));
  PathLength result;
  for (const double l : segment_lengths(*points)) result.length += l;
  result.closed = !points->empty() && distance(points->front(), points->back()) < 1e-6;
  return result;
}

Outcome<Point3> resolve_point(const ReferenceContext& context, const doc::PointRef& ref) {
  using namespace doc::point_ref;
  if (std::holds_alternative<Origin>(ref)) return Point3{0, 0, 0};
  if (const auto* start = std::get_if<Start>(&ref)) {
    auto points = edge_polyline(context, start->value);
    if (!points) return std::unexpected(std::move(points.error()));
    // Start and end follow the stored sample order of the edge.
    return points->front();
  }
  if (const auto* end = std::get_if<End>(&ref)) {
    auto points = edge_polyline(context, end->value);
    if (!points) return std::unexpected(std::move(points.error()));
    return points->back();
  }
  if (const auto* center = std::get_if<Center>(&ref)) {
    auto edge = reference_edge(context, center->value);
    if (!edge) return std::unexpected(std::move(edge.error()));
    // Arcs qualify as well as full circles, since only the presence of circle data is tested.
    if (!(*edge)->circle) return failure(std::string(model("l'arete n'est pas un cercle", "the edge is not a circle")));
    return (*edge)->circle->centre;
  }
  if (const auto* face = std::get_if<FaceCenter>(&ref)) {
    auto record = find_reference_face(context.topology, face->value);
    if (!record) return std::unexpected(std::move(record.error()));
    const SurfaceKind kind = surface_kind(*record);
    // Only for these two kinds is the axis point taken as a centre; on a cylinder or cone it is
    // just some point of the axis.
    if (!record->axis || (kind != SurfaceKind::Sphere && kind != SurfaceKind::Torus))
      return failure(
          std::string(model("la face n'est ni une sphere ni un tore", "the face is neither a sphere nor a torus")));
    return record->axis->point;
  }
  if (const auto* datum = std::get_if<Datum>(&ref)) {
    auto geometry = lookup_construction(context.constructions, datum->value);
    if (!geometry) return std::unexpected(std::move(geometry.error()));
    if (const auto* p = std::get_if<construction_value::Point>(&*geometry)) return p->position;
    // A construction frame counts as a point through its origin, so it can be used wherever a
    // point is expected.
    if (const auto* f = std::get_if<construction_value::Frame>(&*geometry)) return f->origin;
    return failure(with_id("{} n'est pas un point", "{} is not a point", datum->value));
  }
  if (const auto* sp = std::get_if<SketchPoint>(&ref)) {
    // The same index addresses either the 3D sketch's points, already in space, or the planar
    // sketch's points, which still need placing.
    if (const SolvedSketch3d* s3 = sketch3d_of(context, sp->sketch)) {
      if (sp->point >= s3->points.size()) return failure(point_not_found_text(sp->point));
      return s3->points[sp->point];
    }
    auto placed = placed_sketch(context, sp->sketch);
    if (!placed) return std::unexpected(std::move(placed.error()));
    if (sp->point >= placed->sketch->points.size()) return failure(point_not_found_text(sp->point));
    const sketch::DVec2 p = placed->sketch->points[sp->point].pos;
    return place_on_frame(placed->frame, {p.x, p.y});
  }
  const auto& on = std::get<OnEdge>(ref);
  // The ratio is a fraction of the edge's sampled length, not of its curve parameter; values
  // outside the range land on an end, so 1.5 gives the last point.
  auto sample = path_point_at_ratio(context, doc::path_ref::Edge{on.edge}, std::clamp(on.ratio, 0.0, 1.0));
  if (!sample) return std::unexpected(std::move(sample.error()));
  return sample->point;
}

// Returns the unit normal of the tangent plane, not a plane. The point is not checked to lie on
// the face; for curved faces only its direction from the axis or centre matters.
Outcome<Point3> tangent_plane_at(const ReferenceContext& context, const doc::FaceRef& face, Point3 point) {
  auto record = find_reference_face(context.topology, face);
  if (!record) return std::unexpected(std::move(record.error()));
  switch (surface_kind(*record)) {
    case SurfaceKind::Plane:
      return normalize_or_zero(record->normal);
    case SurfaceKind::Cylinder:
      if (record->axis) {
        const Point3 d = normalize_or_zero(record->axis->direction);
        const Point3 h = point - record->axis->point;
        // Removing the part of h along the axis leaves the radial direction. For the Z axis
        // through the origin and the point (3,4,7), h - d * 7 is (3,4,0) and r is (0.6,0.8,0). It
        // points away from the axis, whichever side the material is on.
        const Point3 r = normalize_or_zero(h - d * dot(h, d));
        if (is_zero(r))
          return failure(std::string(model("le point est sur l'axe du cylindre", "the point lies on the cylinder axis")));
        return r;
      }
      // A cylinder without axis data ends in the unsupported-face error, as a sphere does below.
      break;
    case SurfaceKind::Sphere:
      if (record->axis) {
        const Point3 r = normalize_or_zero(point - record->axis->point);
        // At the centre every direction is equally normal, so there is none to return.
        if (is_zero(r))
          return failure(
              std::string(model("le point est au centre de la sphere", "the point is at the center of the sphere")));
        return r;
      }
      break;
    default:
      break;
  }
  return failure(std::string(
      model("face non prise en charge (plan, cylindre ou sphere)", "unsupported face (plane, cylinder or sphere)")));
}

Outcome<Point3> reference_direction(const ReferenceContext& context, const doc::AxisRef& ref) {
  if (const auto* face = std::get_if<doc::axis_ref::Face>(&ref)) {
    auto record = find_reference_face(context.topology, face->value);
    if (!record) return std::unexpected(std::move(record.error()));
    // Planar faces are answered here by their normal, since resolve_axis wants a face with an
    // axis. Other faces fall through to it.
    if (surface_kind(*record) == SurfaceKind::Plane) return normalize_or_zero(record->normal);
  }
  auto axis = resolve_axis(context, ref);
  if (!axis) return std::unexpected(std::move(axis.error()));
  return axis->direction;
}

// Success with an empty value means that the reference has no natural length, as for base axes,
// faces and construction axes; errors are kept for references that fail to resolve.
Outcome<std::optional<double>> axis_reference_length(const ReferenceContext& context, const doc::AxisRef& ref) {
  if (const auto* line = std::get_if<doc::axis_ref::SketchLine>(&ref)) {
    auto ends = sketch_line_ends(context, line->sketch, line->curve);
    if (!ends) return std::unexpected(std::move(ends.error()));
    return std::optional(distance(ends->first, ends->second));
  }
  const auto* edge = std::get_if<doc::axis_ref::Edge>(&ref);
  if (!edge) return std::optional<double>{};
  // Called for its checks: a curved edge fails here, which makes the end-to-end distance below a
  // true length.
  auto axis = resolve_axis(context, ref);
  if (!axis) return std::unexpected(std::move(axis.error()));
  auto found = reference_edge(context, edge->value);
  if (!found) return std::unexpected(std::move(found.error()));
  // A circular edge resolves to an axis through its centre, and its sampled ends say nothing about
  // a length along that axis.
  if ((*found)->circle) return std::optional<double>{};
  auto points = edge_polyline(context, edge->value);
  if (!points) return std::unexpected(std::move(points.error()));
  return std::optional(distance(points->front(), points->back()));
}

}  // namespace vx::features
