/*
 * Computes the curves of a link operation: the intersection of two elements, or the projection of
 * sketch curves and model paths onto one. evaluate_link picks the branch, and resolve_element
 * turns each reference into a plane or a face through the LinkModel. Face against face without a
 * common edge runs through triangles: intersect_meshes gives loose segments, chain_segments joins
 * them, and the points are then drawn onto the exact surfaces where both are usable. Projection
 * samples its sources densely and moves them point by point, splitting a curve where a point
 * misses. Errors from the model are handed on to the caller.
 */
#include "features/sketch3d/link_eval.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc-model/edits/cage_symmetry.hpp"
#include "features/construction/face_point.hpp"
#include "features/space_curves.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::features {

namespace {

namespace space = kernel::traits::space;

Point3 point_of(const doc::Vec3& v) { return {v[0], v[1], v[2]}; }
doc::Vec3 vec_of(Point3 p) { return {p.x, p.y, p.z}; }

std::vector<Point3> positions_of(const doc::Sketch3dFeature& sketch) {
  std::vector<Point3> out;
  out.reserve(sketch.points.size());
  for (const doc::Point3d& p : sketch.points) out.push_back(point_of(p.position));
  return out;
}

struct PlaneElement {
  Point3 origin, normal;  // unit normal
};

// A resolved element: a plane or a face.
struct Element {
  // Either plane or face is set, never both; frame means something only alongside plane.
  std::optional<PlaneElement> plane;
  PlaneFrame frame;
  std::optional<LinkFace> face;
};

Outcome<Element> resolve_element(const doc::Element3d& e, const LinkModel& model) {
  if (const auto* p = std::get_if<doc::element3d::Plane>(&e)) {
    auto placed = model.plane_placement(p->plane);
    if (!placed) return std::unexpected(std::move(placed.error()));
    PlaneFrame frame = *placed;
    // The offset shifts the origin along x × y, and the shifted origin goes into both the frame
    // and the PlaneElement, so that sections and projections see the same plane.
    frame.origin = frame.origin + cross(frame.x_axis, frame.y_axis) * p->offset;
    return Element{PlaneElement{frame.origin, normalize_or_zero(cross(frame.x_axis, frame.y_axis))}, frame, {}};
  }
  auto face = model.face_by_ref(std::get<doc::element3d::Face>(e).value);
  if (!face) return std::unexpected(std::move(face.error()));
  return Element{std::nullopt, {}, std::move(*face)};
}

// Gives the stretch of a triangle that lies on a plane, from the signed distances of its corners;
// normal must be a unit vector for tol to be a length. A triangle that merely touches the plane at
// one corner gives a segment of zero length.
std::optional<Segment3> triangle_plane_crossing(const Triangle3& t, Point3 origin, Point3 normal, double tol) {
  const double s[3] = {dot(t[0] - origin, normal), dot(t[1] - origin, normal), dot(t[2] - origin, normal)};
  if ((s[0] > tol && s[1] > tol && s[2] > tol) || (s[0] < -tol && s[1] < -tol && s[2] < -tol)) return std::nullopt;
  std::vector<Point3> found;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    // A corner within tol counts as lying on the plane, and its edges are then not tested for a
    // crossing, so the same spot is not found twice.
    if (std::abs(s[i]) <= tol) {
      found.push_back(t[i]);
    } else if (std::abs(s[j]) > tol && ((s[i] < 0) != (s[j] < 0))) {
      // Distances 1 and -3 put the crossing at 1 / (1 + 3) = 0.25 of the way from t[i] to t[j].
      found.push_back(t[i] + (t[j] - t[i]) * (s[i] / (s[i] - s[j])));
    }
  }
  if (found.empty()) return std::nullopt;
  // Up to three points can be found when the corners lie near the plane; the one farthest from the
  // first spans the segment.
  std::size_t far = 0;
  for (std::size_t k = 1; k < found.size(); ++k)
    if (distance(found[k], found[0]) >= distance(found[far], found[0])) far = k;
  return Segment3{found[0], found[far]};
}

Point3 triangle_normal(const Triangle3& t) { return normalize_or_zero(cross(t[1] - t[0], t[2] - t[0])); }

struct Box {
  Point3 lo, hi;
};
Box box_of(const Triangle3& t, double tol) {
  Box b{t[0], t[0]};
  for (const Point3& p : t) {
    b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
    b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
  }
  // Growing the box by tol keeps triangles that barely touch from being rejected early.
  b.lo = b.lo - Point3{tol, tol, tol};
  b.hi = b.hi + Point3{tol, tol, tol};
  return b;
}
bool overlap(const Box& a, const Box& b) {
  return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
         b.lo.z <= a.hi.z;
}

std::vector<LinkCurve> as_curves(std::vector<std::vector<Point3>> polylines, bool fit) {
  std::vector<LinkCurve> out;
  for (auto& line : polylines) {
    if (line.size() < 2) continue;
    LinkCurve c;
    // The fit reads the line, so it must come before the move below.
    if (fit) c.circle = fit_circle_points(line);
    c.points = std::move(line);
    out.push_back(std::move(c));
  }
  return out;
}

// Alternately onto the exact surfaces of both faces, until a pass moves the point by at most `still`.
Point3 refine_on_both(Point3 p, const TopologyFace& a, const TopologyFace& b, double still) {
  // The pass limit bounds the work where the surfaces are almost tangent and the steps shrink
  // slowly; the last point is returned even if it has not settled.
  for (int pass = 0; pass < 60; ++pass) {
    const Point3 q = exact_surface_point(b, exact_surface_point(a, p));
    const double moved = distance(p, q);
    p = q;
    if (moved <= still) break;
  }
  return p;
}

Outcome<std::vector<LinkCurve>> intersect(const doc::link_op3d::Intersect& op, const LinkModel& model) {
  const ModelBounds bounds = model.model_bounds();
  // Scales the mesh tolerances with the model; the 1 keeps them above zero for an empty extent. A
  // size of 99 gives V = 100, so chaining joins ends within 1e-5.
  const double V = 1.0 + bounds.size;
  auto a = resolve_element(op.a, model);
  if (!a) return std::unexpected(std::move(a.error()));
  auto b = resolve_element(op.b, model);
  if (!b) return std::unexpected(std::move(b.error()));
  if (a->plane && b->plane) {
    const Point3 na = a->plane->normal, nb = b->plane->normal;
    const Point3 d = cross(na, nb);
    if (length(d) < 1e-9)
      return failure(std::string(i18n::model("les plans sont paralleles", "the planes are parallel")));
    const double ha = dot(na, a->plane->origin), hb = dot(nb, b->plane->origin), c = dot(na, nb);
    // The point common to both planes that lies nearest the origin. With normals x and y at
    // distances 2 and 3, c is 0 and o is (2, 3, 0). For unit normals 1 - c * c is the squared
    // length of d, hence the parallel test beforehand.
    const Point3 o = (na * (ha - hb * c) + nb * (hb - ha * c)) * (1.0 / (1.0 - c * c));
    const Point3 u = d * (1.0 / length(d));
    // The endless line is cut to bounds.size on either side of the point nearest the model's
    // centre.
    const double t = dot(bounds.centre - o, u);
    return std::vector<LinkCurve>{LinkCurve{std::nullopt, {o + u * (t - bounds.size), o + u * (t + bounds.size)}}};
  }
  if (a->plane || b->plane) {
    const Element& plane = a->plane ? *a : *b;
    const Element& face = a->plane ? *b : *a;
    return model.plane_section(plane.frame, face.face->index);
  }
  if (a->face->index == b->face->index)
    return failure(std::string(i18n::model("les deux elements sont la meme face", "both elements are the same face")));
  // Edges shared by the two faces are returned as the model gives them, before any mesh work.
  std::vector<LinkCurve> common = model.common_edges(a->face->index, b->face->index);
  if (!common.empty()) return common;
  auto ta = model.face_triangles(a->face->index);
  if (!ta) return std::unexpected(std::move(ta.error()));
  auto tb = model.face_triangles(b->face->index);
  if (!tb) return std::unexpected(std::move(tb.error()));
  auto lines = chain_segments(intersect_meshes(*ta, *tb, 1e-12 * V), 1e-7 * V);
  // Both surfaces must be usable, since the refinement alternates between them. The circle fit
  // depends on it too, as raw mesh points lie off the true curve.
  const bool usable = face_surface_usable(a->face->record) && face_surface_usable(b->face->record);
  if (usable) {
    for (auto& line : lines)
      for (Point3& p : line) p = refine_on_both(p, a->face->record, b->face->record, 1e-12 * V);
  }
  return as_curves(std::move(lines), usable);
}

// What points are projected onto. triangles is filled for a face and stays empty for a plane.
struct Target {
  std::optional<PlaneElement> plane;
  std::optional<LinkFace> face;
  std::vector<Triangle3> triangles;
};

// Moves one point onto the target, along dir if given and otherwise to the nearest place. An empty
// result means a miss, on which project_to_target splits the curve.
std::optional<Point3> project_point(Point3 p, const Target& target, const std::optional<Point3>& dir) {
  if (target.plane) {
    const Point3 o = target.plane->origin, n = target.plane->normal;
    if (dir) {
      const double f = dot(n, *dir);
      if (std::abs(f) <= 1e-9) return std::nullopt;
      // The step is signed, so targets behind the point are reached too. From (1, 2, 0) along (0,
      // 0, -1) to the plane z = 5, the factor is 5 / -1 = -5 and the result is (1, 2, 5).
      return p + *dir * (dot(o - p, n) / f);
    }
    return p - n * dot(p - o, n);
  }
  const TopologyFace& face = target.face->record;
  const bool usable = face_surface_usable(face);
  if (!dir) {
    // The triangles find the nearest part of the trimmed face; the exact surface then removes the
    // mesh error.
    std::optional<Point3> best;
    double best_d = 0;
    for (const Triangle3& t : target.triangles) {
      const Point3 q = closest_point_on_triangle(p, t);
      const double d = distance(p, q);
      if (!best || d < best_d) {
        best = q;
        best_d = d;
      }
    }
    if (!best) return std::nullopt;
    return usable ? exact_surface_point(face, *best) : *best;
  }
  const Point3 d = *dir;
  std::optional<double> best_t;
  // Möller–Trumbore test of the line through p against each triangle: u and v are the barycentric
  // coordinates of the hit and s the signed distance along d. Hits on both sides count, and the
  // nearest to p wins.
  for (const Triangle3& t : target.triangles) {
    const Point3 e1 = t[1] - t[0], e2 = t[2] - t[0];
    const Point3 pv = cross(d, e2);
    const double det = dot(e1, pv);
    // The line runs almost parallel to the triangle; the limit scales with the edge length
    // squared.
    if (std::abs(det) < (dot(e1, e1) + 1.0) * 1e-14) continue;
    const double inv = 1.0 / det;
    const Point3 tv = p - t[0];
    const double u = dot(tv, pv) * inv;
    const Point3 qv = cross(tv, e1);
    const double v = dot(d, qv) * inv;
    // The slack lets a line through an edge shared by two triangles hit at least one of them
    // instead of slipping between.
    if (u < -1e-9 || v < -1e-9 || u + v > 1.000000001) continue;
    const double s = dot(e2, qv) * inv;
    if (!best_t || std::abs(s) < std::abs(*best_t)) best_t = s;
  }
  if (!best_t) return std::nullopt;
  const Point3 hit = p + d * *best_t;
  // On a planar face the line is met with the plane itself, which keeps the result on the line
  // through p. Pulling the hit onto a curved surface below may shift it sideways a little.
  if (surface_kind(face) == SurfaceKind::Plane) {
    const Point3 n = face.normal;
    const double f = dot(n, d);
    if (std::abs(f) <= 1e-9) return exact_surface_point(face, hit);
    return p + d * (dot(face.centroid - p, n) / f);
  }
  return usable ? exact_surface_point(face, hit) : hit;
}

std::vector<LinkCurve> project_to_target(const std::vector<std::vector<Point3>>& sources, const Target& target,
                                         const std::optional<Point3>& dir) {
  // The face is read only when there is no plane, since target.face is empty otherwise.
  const bool fit = target.plane || face_surface_usable(target.face->record);
  std::vector<LinkCurve> out;
  for (const auto& source : sources) {
    if (source.size() < 2) continue;
    const bool closed = polyline_is_closed(source);
    double total = 0;
    for (std::size_t i = 0; i + 1 < source.size(); ++i) total += distance(source[i], source[i + 1]);
    // Steps of at most a 24th of the length, with the source's own vertices kept. Segments of 10
    // and 2 give a step of 0.5, hence 20 + 4 pieces and 25 points. A source of zero length has
    // step 0 and takes one piece per segment.
    const double step = total / 24.0;
    std::vector<Point3> dense{source.front()};
    for (std::size_t i = 0; i + 1 < source.size(); ++i) {
      const double len = distance(source[i], source[i + 1]);
      const std::size_t n = step > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(len / step))) : 1;
      for (std::size_t k = 1; k <= n; ++k)
        dense.push_back(source[i] + (source[i + 1] - source[i]) * (static_cast<double>(k) / static_cast<double>(n)));
    }
    std::vector<std::vector<Point3>> pieces(1);
    bool missed = false;
    for (const Point3& p : dense) {
      if (const auto q = project_point(p, target, dir)) {
        pieces.back().push_back(*q);
      } else {
        missed = true;
        // A new piece starts only after a piece holding points, so a run of misses makes one gap.
        if (!pieces.back().empty()) pieces.emplace_back();
      }
    }
    // Removes lone points and the empty piece that a miss at the end leaves behind.
    std::erase_if(pieces, [](const auto& piece) { return piece.size() < 2; });
    // A closed source that hit throughout gets exactly equal ends, so rounding cannot open the
    // result.
    if (closed && !missed && pieces.size() == 1) pieces[0].back() = pieces[0].front();
    auto curves = as_curves(std::move(pieces), fit);
    out.insert(out.end(), std::make_move_iterator(curves.begin()), std::make_move_iterator(curves.end()));
  }
  return out;
}

Outcome<std::vector<LinkCurve>> project(const doc::Sketch3dFeature& sketch, const doc::link_op3d::Project& op,
                                        const LinkModel& model) {
  const std::vector<Point3> positions = positions_of(sketch);
  // Stays zero when the operation names none of the directions below, and so does a line of zero
  // length; dir is then empty and points go to the nearest place on the target.
  Point3 raw{0, 0, 0};
  if (const auto* axis = std::get_if<doc::direction3d::Axis>(&op.direction)) {
    auto d = model.axis_direction(axis->value);
    if (!d) return std::unexpected(std::move(d.error()));
    raw = *d;
  } else if (const auto* normal = std::get_if<doc::direction3d::Normal>(&op.direction)) {
    auto placed = model.plane_placement(normal->value);
    if (!placed) return std::unexpected(std::move(placed.error()));
    raw = cross(placed->x_axis, placed->y_axis);
  } else if (const auto* line = std::get_if<doc::direction3d::Line>(&op.direction)) {
    // Built from the sketch's current positions, so the direction follows a line that an earlier
    // link has moved.
    auto built = build_curve3d(sketch, positions, line->value);
    if (!built) return std::unexpected(std::move(built.error()));
    const auto* segment = std::get_if<space::Line>(&*built);
    if (!segment)
      return failure(std::string(i18n::model("la direction n'est pas une ligne", "the direction is not a line")));
    raw = segment->end - segment->start;
  }
  std::optional<Point3> dir;
  if (const Point3 u = normalize_or_zero(raw); !is_zero(u)) dir = u;

  std::vector<std::vector<Point3>> sources;
  for (const doc::Projected3d& s : op.sources) {
    if (const auto* own = std::get_if<doc::projected3d::Own>(&s)) {
      auto built = build_curve3d(sketch, positions, own->value);
      if (!built) return std::unexpected(std::move(built.error()));
      sources.push_back(sample_curve3d(*built));
    } else {
      auto points = model.path_points(std::get<doc::projected3d::Path>(s).value);
      if (!points) return std::unexpected(std::move(points.error()));
      sources.push_back(std::move(*points));
    }
  }
  Target target;
  auto element = resolve_element(op.target, model);
  if (!element) return std::unexpected(std::move(element.error()));
  if (element->plane) {
    target.plane = element->plane;
  } else {
    target.face = element->face;
    auto triangles = model.face_triangles(element->face->index);
    if (!triangles) return std::unexpected(std::move(triangles.error()));
    target.triangles = std::move(*triangles);
  }
  return project_to_target(sources, target, dir);
}

}  // namespace

// Tells whether exact_surface_point may be used for a face. The curved kinds need an axis record,
// and other surfaces fall back on their triangles.
bool face_surface_usable(const TopologyFace& face) {
  switch (surface_kind(face)) {
    case SurfaceKind::Plane: return true;
    case SurfaceKind::Cylinder:
    case SurfaceKind::Cone:
    case SurfaceKind::Sphere:
    case SurfaceKind::Torus: return face.axis.has_value();
    case SurfaceKind::Other: break;
  }
  return false;
}

// The calls here come after a face_surface_usable test or for a planar face; new calls should keep
// to that.
Point3 exact_surface_point(const TopologyFace& face, Point3 p) {
  // Anchored where the face stands now, the point is projected without being carried.
  return face_surface_point(face, p, face.axis ? face.axis->point : face.mid_point);
}

Point3 closest_point_on_triangle(Point3 p, const Triangle3& t) {
  return point_of(doc::closest_point_on_triangle(vec_of(p), vec_of(t[0]), vec_of(t[1]), vec_of(t[2])));
}

// Intersects two triangle sets pair by pair and returns loose segments in no chained order. The
// boxes of b are sorted by their low x, so the scan for each triangle of a can stop early.
std::vector<Segment3> intersect_meshes(const std::vector<Triangle3>& a, const std::vector<Triangle3>& b, double tol) {
  std::vector<std::pair<Box, std::size_t>> boxes;
  boxes.reserve(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) boxes.emplace_back(box_of(b[i], tol), i);
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const auto& x, const auto& y) { return x.first.lo.x < y.first.lo.x; });
  std::vector<Segment3> out;
  for (const Triangle3& ta : a) {
    const Point3 na = triangle_normal(ta);
    // A triangle without area has no normal, hence no plane to cut with.
    if (is_zero(na)) continue;
    const Box ba = box_of(ta, tol);
    for (const auto& [bb, j] : boxes) {
      // Later boxes start even further along x, so none of them can overlap.
      if (bb.lo.x > ba.hi.x) break;
      if (!overlap(ba, bb)) continue;
      const Triangle3& tb = b[j];
      const Point3 nb = triangle_normal(tb);
      if (is_zero(nb)) continue;
      const Point3 d = cross(na, nb);
      // Parallel planes, coplanar triangles included, have no single crossing line and give no
      // segment.
      if (length(d) < 1e-9) continue;
      const auto sa = triangle_plane_crossing(ta, tb[0], nb, tol);
      const auto sb = triangle_plane_crossing(tb, ta[0], na, tol);
      if (!sa || !sb) continue;
      // Both stretches lie on the line where the two planes meet, so their positions along d can
      // be compared as plain numbers. Stretches 0 to 4 and 3 to 6 share 3 to 4.
      const double a0 = dot(sa->a, d), a1 = dot(sa->b, d), b0 = dot(sb->a, d), b1 = dot(sb->b, d);
      const double lo = std::max(std::min(a0, a1), std::min(b0, b1));
      const double hi = std::min(std::max(a0, a1), std::max(b0, b1));
      const double dl = length(d);
      // d is not a unit vector, so the overlap is divided by its length before it is compared with
      // tol.
      if ((hi - lo) / dl <= tol) continue;
      if (std::abs(a1 - a0) < 1e-300) {
        out.push_back(*sa);
        continue;
      }
      // Maps a position along d back to a point on sa; the line below keeps sa's direction.
      const auto at = [&](double s) { return sa->a + (sa->b - sa->a) * ((s - a0) / (a1 - a0)); };
      out.push_back(a0 <= a1 ? Segment3{at(lo), at(hi)} : Segment3{at(hi), at(lo)});
    }
  }
  return out;
}

// Joins segments into polylines by matching ends within tol, whichever way each segment runs. AB,
// CB and CD become A, B, C, D.
std::vector<std::vector<Point3>> chain_segments(const std::vector<Segment3>& segments, double tol) {
  std::vector<Segment3> kept;
  for (const Segment3& s : segments) {
    if (distance(s.a, s.b) <= tol) continue;
    // An intersection running along a mesh edge is found once per adjoining triangle; the copies
    // would otherwise be chained as a way back.
    const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const Segment3& k) {
      return (distance(k.a, s.a) <= tol && distance(k.b, s.b) <= tol) ||
             (distance(k.a, s.b) <= tol && distance(k.b, s.a) <= tol);
    });
    if (!repeated) kept.push_back(s);
  }
  std::vector<bool> used(kept.size(), false);
  std::vector<std::vector<Point3>> out;
  // Takes the first unused segment touching the given end, marks it used and returns its far end.
  const auto next = [&](Point3 end) -> std::optional<Point3> {
    for (std::size_t k = 0; k < kept.size(); ++k) {
      if (used[k]) continue;
      if (distance(kept[k].a, end) <= tol) {
        used[k] = true;
        return kept[k].b;
      }
      if (distance(kept[k].b, end) <= tol) {
        used[k] = true;
        return kept[k].a;
      }
    }
    return std::nullopt;
  };
  for (std::size_t s = 0; s < kept.size(); ++s) {
    if (used[s]) continue;
    used[s] = true;
    std::vector<Point3> line{kept[s].a, kept[s].b};
    while (const auto p = next(line.back())) line.push_back(*p);
    // The seed may lie mid-line, so an open line is extended from its front as well.
    if (distance(line.front(), line.back()) > tol) {
      while (const auto p = next(line.front())) line.insert(line.begin(), *p);
    }
    // Makes the closure exact; four entries are the least for a triangle with its start repeated.
    if (line.size() >= 4 && distance(line.back(), line.front()) <= tol) line.back() = line.front();
    out.push_back(std::move(line));
  }
  return out;
}

std::optional<space::Circle> fit_circle_points(std::span<const Point3> points) {
  const std::size_t n = points.size();
  // Three points almost always lie on some circle, so a fourth is needed as evidence.
  if (n < 4) return std::nullopt;
  // Samples at 0, 1/3 and 2/3 avoid the last point, which repeats the first on a closed line: 25
  // points use indices 0, 8 and 16. Taken in order of travel, they also give the axis its sense.
  const Point3 p0 = points[0], p1 = points[n / 3], p2 = points[2 * n / 3];
  const Point3 m = cross(p1 - p0, p2 - p0);
  if (dot(m, m) < 1e-18) return std::nullopt;
  const auto circle = circle_through_points(p0, p1, p2);
  if (!circle) return std::nullopt;
  const Point3 c = circle->centre, axis = m * (1.0 / length(m));
  const double r = distance(p0, c), tol = (1.0 + r) * 1e-6;
  for (const Point3& p : points) {
    // A single point off the radius or out of the plane rejects the circle; the second test
    // catches curves that merely keep their distance from the centre.
    if (std::abs(distance(p, c) - r) > tol || std::abs(dot(p - c, axis)) > tol) return std::nullopt;
  }
  return space::Circle{c, axis, r};
}

Outcome<std::vector<LinkCurve>> evaluate_link(const doc::Sketch3dFeature& sketch, const doc::LinkOp3d& op,
                                              const LinkModel& model) {
  if (const auto* i = std::get_if<doc::link_op3d::Intersect>(&op)) return intersect(*i, model);
  // The operation is either an intersection or a projection, so std::get finds its alternative
  // here.
  return project(sketch, std::get<doc::link_op3d::Project>(op), model);
}

}  // namespace vx::features
