/*
 * Holds a triangle surface that can be edited in place, with local operations that split edges and
 * triangles, flip edges and project new points back onto the original skin. A surface is loaded
 * from a skin or a surface mesh, edited through index-based arrays, and written out compacted and
 * renumbered. Each edit must keep the triangle corners, the per-point triangle lists and the
 * feature edge map in agreement, because the queries find an edge's triangles through those lists
 * and do not check whether a triangle is alive. Refused edits return before anything is changed.
 * The projector is built once from the skin and only read afterwards.
 */
#include "quorlax/mesher/surface.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/remesh.hpp"
#include "quorlax/mesher/size_field.hpp"
#include "quorlax/mesher/skin.hpp"
#include "quorlax/mesher/volume_kernels.hpp"

namespace vx::quorlax {

// Groups the skin's triangles by B-rep face, so that a point is projected onto its own face and
// not onto a nearer one across a thin wall. The lists are indexed by face number, and a face
// without triangles keeps its empty place.
SkinProjector build_skin_projector(const Skin& skin) {
  std::vector<std::vector<Triangle>> lists(skin.face_count);
  const std::size_t n = std::min(skin.triangles.size(), skin.triangle_faces.size());
  for (std::size_t t = 0; t < n; ++t) {
    const std::uint32_t f = skin.triangle_faces[t];
    if (f >= lists.size()) lists.resize(f + 1);
    const auto& tri = skin.triangles[t];
    lists[f].push_back({skin.points[tri[0]], skin.points[tri[1]], skin.points[tri[2]]});
  }
  SkinProjector projector;
  projector.faces = build_hierarchies(std::move(lists));
  projector.curves = loop_points(skin.edges, skin.points);
  return projector;
}

WorkingSurface WorkingSurface::from_skin(const Skin& skin) {
  WorkingSurface w;
  const std::size_t np = skin.points.size();
  const std::size_t nt = std::min(skin.triangles.size(), skin.triangle_faces.size());
  w.points = skin.points;
  // Kinds are written from weakest to strongest: face, then edge, then corner, each overwriting
  // the one before. A point on a shared edge first gets the face of its last triangle, then the
  // edge, and stays a corner if it ends one. Changing this order would let corners pass for
  // movable points.
  w.point_kinds.assign(np, PointKind::face(0));
  w.triangles.assign(skin.triangles.begin(), skin.triangles.begin() + static_cast<std::ptrdiff_t>(nt));
  w.triangle_faces.assign(skin.triangle_faces.begin(), skin.triangle_faces.begin() + static_cast<std::ptrdiff_t>(nt));
  w.triangle_alive.assign(nt, 1);
  // Points start dead and come alive with their first triangle, so skin points that no triangle
  // uses stay out of the surface.
  w.point_alive.assign(np, 0);
  w.point_triangles.assign(np, {});
  // Sizes start at 0. split_edge averages them when it gets no size field, so they have to be
  // filled in before that.
  w.target_size.assign(np, 0.0);
  for (std::uint32_t t = 0; t < nt; ++t) {
    for (std::uint32_t c : w.triangles[t]) {
      w.point_triangles[c].push_back(t);
      w.point_alive[c] = 1;
      w.point_kinds[c] = PointKind::face(w.triangle_faces[t]);
    }
  }
  for (std::uint32_t k = 0; k < skin.edges.size(); ++k) {
    const auto& chain = skin.edges[k];
    // A segment that lies on two B-rep edges is kept under the higher edge number, the last one
    // written.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) w.feature_edges.insert_or_assign(EdgeKey(chain[i], chain[i + 1]), k);
    for (std::uint32_t p : chain) w.point_kinds[p] = PointKind::edge(k);
  }
  for (std::uint32_t c : skin.corners) {
    if (c < np) w.point_kinds[c] = PointKind::corner();
  }
  return w;
}

// Takes over a finished mesh with every point and triangle alive. Points that come without a kind
// become corners, which reclassify_point leaves alone, and triangles without a face number go to
// face 0.
WorkingSurface WorkingSurface::from_surface_mesh(const SurfaceMesh& mesh) {
  WorkingSurface w;
  w.points = mesh.points;
  w.point_kinds = mesh.point_kinds;
  w.point_kinds.resize(w.points.size(), PointKind::corner());
  w.triangles = mesh.triangles;
  w.triangle_faces = mesh.triangle_faces;
  w.triangle_faces.resize(w.triangles.size(), 0);
  w.triangle_alive.assign(w.triangles.size(), 1);
  w.point_alive.assign(w.points.size(), 1);
  w.point_triangles.assign(w.points.size(), {});
  w.target_size.assign(w.points.size(), 0.0);
  w.feature_edges = edge_value_map(mesh.feature_segments);
  // Each point's list sized once, instead of growing by doubling.
  {
    std::vector<std::uint32_t> counts(w.points.size(), 0);
    for (const auto& t : w.triangles) {
      for (std::uint32_t c : t) ++counts[c];
    }
    for (std::size_t p = 0; p < counts.size(); ++p) w.point_triangles[p].reserve(counts[p]);
  }
  for (std::uint32_t t = 0; t < w.triangles.size(); ++t) {
    for (std::uint32_t c : w.triangles[t]) w.point_triangles[c].push_back(t);
  }
  return w;
}

// Compacts the surface: points that are dead or have no triangle are dropped, and the rest are
// numbered in their old order. Live triangles are written without a check, so each of their
// corners must be alive and list at least one triangle; otherwise kNone ends up in the output.
SurfaceMesh WorkingSurface::to_surface_mesh() const {
  SurfaceMesh out;
  std::vector<std::uint32_t> renumber(points.size(), kNone);
  for (std::uint32_t p = 0; p < points.size(); ++p) {
    if (!point_alive[p] || point_triangles[p].empty()) continue;
    renumber[p] = static_cast<std::uint32_t>(out.points.size());
    out.points.push_back(points[p]);
    out.point_kinds.push_back(point_kinds[p]);
  }
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    if (!triangle_alive[t]) continue;
    const auto& c = triangles[t];
    out.triangles.push_back({renumber[c[0]], renumber[c[1]], renumber[c[2]]});
    out.triangle_faces.push_back(triangle_faces[t]);
  }
  for (const auto& [key, edge] : feature_edges) {
    // A feature edge that lost an end point is left out.
    if (renumber[key.a] == kNone || renumber[key.b] == kNone) continue;
    out.feature_segments.push_back({renumber[key.a], renumber[key.b], edge});
  }
  // Sorting makes the result independent of the order in which the map is walked.
  std::sort(out.feature_segments.begin(), out.feature_segments.end());
  return out;
}

// Grows all per-point arrays together, so that one index is valid in each of them. The new point
// has size 0 and no triangles, and to_surface_mesh would drop it until a triangle uses it.
// References into these arrays do not survive the call.
std::uint32_t WorkingSurface::add_surface_point(const Point& position, PointKind kind) {
  points.push_back(position);
  point_kinds.push_back(kind);
  point_alive.push_back(1);
  point_triangles.emplace_back();
  target_size.push_back(0);
  return static_cast<std::uint32_t>(points.size() - 1);
}

// Registers the triangle with its three corners, which must already exist. The triangle arrays may
// move, so callers work on copies of corner triples rather than references.
void WorkingSurface::add_triangle(std::array<std::uint32_t, 3> corners, std::uint32_t face) {
  const auto t = static_cast<std::uint32_t>(triangles.size());
  triangles.push_back(corners);
  triangle_faces.push_back(face);
  triangle_alive.push_back(1);
  for (std::uint32_t c : corners) point_triangles[c].push_back(t);
}

std::vector<std::array<std::uint32_t, 2>> WorkingSurface::unique_edges() const {
  std::vector<std::array<std::uint32_t, 2>> out;
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    if (!triangle_alive[t]) continue;
    const auto& c = triangles[t];
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = c[k], b = c[(k + 1) % 3];
      // On a closed, consistently oriented surface two neighbours run their shared edge in
      // opposite directions, so a < b picks just one of the two. For corners 2, 5, 3 this triangle
      // gives {2, 5}, and its neighbours give {3, 5} and {2, 3}.
      if (a < b) out.push_back({a, b});
    }
  }
  return out;
}

// Given the triangle list of one end of an edge and the point at the other end, this returns the
// triangles on that edge. The result is a separate list, so callers may edit point_triangles while
// they walk it.
std::vector<std::uint32_t> WorkingSurface::triangles_containing(std::span<const std::uint32_t> list,
                                                                std::uint32_t p) const {
  std::vector<std::uint32_t> out;
  for (std::uint32_t t : list) {
    const auto& c = triangles[t];
    if (c[0] == p || c[1] == p || c[2] == p) out.push_back(t);
  }
  return out;
}

std::vector<std::uint32_t> WorkingSurface::point_neighbours(std::uint32_t p) const {
  std::vector<std::uint32_t> out;
  for (std::uint32_t t : point_triangles[p]) {
    for (std::uint32_t c : triangles[t]) {
      if (c != p) out.push_back(c);
    }
  }
  // The order matters beyond removing duplicates: flip_edge runs a binary search on this list.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The normal is not scaled: its length is twice the triangle's area, and it is zero for a triangle
// without area. Corners (0,0,0), (2,0,0), (0,2,0) give (0,0,4) for an area of 2.
Point WorkingSurface::triangle_normal(std::uint32_t t) const {
  const auto& c = triangles[t];
  return geo::cross(geo::sub(points[c[1]], points[c[0]]), geo::sub(points[c[2]], points[c[0]]));
}

// Appends to out without clearing it, so one list can gather the normals of several calls.
void WorkingSurface::triangle_normal_list(std::span<const std::uint32_t> list, std::vector<Point>& out) const {
  for (std::uint32_t t : list) out.push_back(triangle_normal(t));
}

// Expects triangles that contain both a and b, and takes the one remaining corner of each. Two
// triangles with the same third corner give a single entry, so the set can be smaller than the
// list.
std::set<std::uint32_t> WorkingSurface::opposite_vertex_set(std::span<const std::uint32_t> list, std::uint32_t a,
                                                            std::uint32_t b) const {
  std::set<std::uint32_t> out;
  for (std::uint32_t t : list) {
    for (std::uint32_t c : triangles[t]) {
      if (c != a && c != b) {
        out.insert(c);
        break;
      }
    }
  }
  return out;
}

// Derives a point's kind again from the feature edges and faces around it. Corners are never
// downgraded. Two feature edges make an edge point, and none with a single face makes a face
// point. Everything else becomes a corner, such as a point where one or three feature edges end,
// or one without triangles.
void WorkingSurface::reclassify_point(std::uint32_t p) {
  if (point_kinds[p].tag == PointKind::Tag::Corner) return;
  std::vector<std::uint32_t> edges;
  for (std::uint32_t q : point_neighbours(p)) {
    const auto it = feature_edges.find(EdgeKey(p, q));
    if (it != feature_edges.end()) edges.push_back(it->second);
  }
  std::set<std::uint32_t> faces;
  for (std::uint32_t t : point_triangles[p]) faces.insert(triangle_faces[t]);
  if (edges.size() == 2) {
    point_kinds[p] = PointKind::edge(edges[0]);
  } else if (edges.empty() && faces.size() == 1) {
    point_kinds[p] = PointKind::face(*faces.begin());
  } else {
    point_kinds[p] = PointKind::corner();
  }
}

}  // namespace vx::quorlax

namespace vx::quorlax {

namespace {

std::string kind_text(const PointKind& k) {
  switch (k.tag) {
    case PointKind::Tag::Corner: return "Corner";
    case PointKind::Tag::Edge: return fmt::format("Edge({})", k.id);
    default: return fmt::format("Face({})", k.id);
  }
}

// Shortest text that reads back as the same double, with a ".0" for whole numbers, as a debug list
// shows it.
std::string debug_number(double v) {
  std::string s = fmt::format("{}", v);
  // 2 prints as "2" and becomes "2.0", while 0.5 and 1e+20 stay as they are. The finite test is
  // needed because "inf" and "nan" contain neither character and would get the suffix too.
  if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// A zero vector comes back unchanged instead of being divided by zero. Its dot product with
// anything is 0, so it fails the flip test in flip_edge.
Point unit_or_raw(const Point& n) {
  const double l = geo::norm(n);
  return l > 0 ? geo::scale(n, 1 / l) : n;
}

// A B-rep edge along which two faces touch from opposite sides (a pocket wall tangent to an outer
// face) carries four triangles: it is split like any edge, all of them with it, so that its points
// follow the size like the faces around it. Elsewhere an edge must be manifold.
bool splittable(std::size_t triangles, bool on_edge) {
  // With 1 or 3 triangles the edge is refused, feature or not; 4 or 6 pass on a feature edge only.
  return triangles == 2 || (on_edge && triangles >= 4 && triangles % 2 == 0);
}

}  // namespace

// Gives p back unchanged when the face is unknown or has nothing to project onto, so callers
// always get a usable position.
Point project_on_face(const SkinProjector& projector, std::uint32_t f, const Point& p) {
  if (f >= projector.faces.size()) return p;
  const auto hit = projector.faces[f].nearest_point(p);
  return hit ? hit->point : p;
}

Point project_on_edge(const SkinProjector& projector, std::uint32_t k, const Point& p) {
  if (k >= projector.curves.size()) return p;
  const auto hit = nearest_point_on_polyline(projector.curves[k], p);
  return hit ? hit->point : p;
}

// Angle at p between the directions to x and y, in radians, or 0 when p coincides with either.
// Rounding can push the cosine just past 1 for nearly parallel directions, where acos would return
// NaN; hence the clamp.
double angle_at(const Point& x, const Point& y, const Point& p) {
  const Point u = geo::sub(x, p), v = geo::sub(y, p);
  const double lu = geo::norm(u), lv = geo::norm(v);
  if (lu == 0 || lv == 0) return 0;
  return std::acos(std::clamp(geo::dot(u, v) / (lu * lv), -1.0, 1.0));
}

// Puts a new point near the middle of edge a-b and cuts every triangle on the edge in two. It
// returns false with the surface unchanged when the edge cannot be split well. On a face edge with
// an opposite corner too close, it flips the edge instead and returns what the flip reports, so
// true does not always mean that a point was added.
bool WorkingSurface::split_edge(std::uint32_t a, std::uint32_t b, const SkinProjector& projector,
                                const SizeField* size) {
  const auto tris = triangles_containing(point_triangles[a], b);
  const auto feature = feature_edges.find(EdgeKey(a, b));
  const bool on_edge = feature != feature_edges.end();
  if (!splittable(tris.size(), on_edge)) return false;
  // Edge and face numbers are copied now, since the map entry is erased further down.
  const std::uint32_t k = on_edge ? feature->second : 0;
  const std::uint32_t f = triangle_faces[tris[0]];
  // An edge between two faces that is not a feature edge has no single face to project onto.
  // splittable has already made sure that there are exactly two triangles here.
  if (!on_edge && triangle_faces[tris[1]] != f) return false;
  const Point m = geo::midpoint(points[a], points[b]);
  const Point q = on_edge ? project_on_edge(projector, k, m) : project_on_face(projector, f, m);
  const double len = geo::dist(points[a], points[b]);
  // Projection onto a strongly curved or folded skin can throw the point far off. For an edge of
  // length 1, q must stay at least 0.25 from both ends and within 0.5 of the midpoint.
  if (std::min(geo::dist(q, points[a]), geo::dist(q, points[b])) < 0.25 * len || geo::dist(q, m) > 0.5 * len) {
    return false;
  }
  const double u = size ? size->size_at(q) : (target_size[a] + target_size[b]) / 2;
  std::vector<std::uint32_t> close;
  if (size && tris.size() == 2) {
    for (std::uint32_t t : tris) {
      for (std::uint32_t e : triangles[t]) {
        // An opposite corner this near to q would leave slivers on both sides of the cut. With a
        // length of 2 and a wanted size of 1, the limit is 0.2. The check runs only when a size
        // field is given.
        if (e != a && e != b && geo::dist(q, points[e]) < 0.2 * std::min(u, len)) close.push_back(e);
      }
    }
  }
  if (!on_edge && !close.empty()) return flip_edge(a, b, false);
  const std::uint32_t w = add_surface_point(q, on_edge ? PointKind::edge(k) : PointKind::face(f));
  target_size[w] = u;
  for (std::uint32_t t : tris) {
    // The corners are rotated, which keeps the orientation, until the split edge comes first,
    // whichever way this triangle runs it. Triangle (x, y, z) then becomes (x, w, z) in its old
    // slot plus a new (w, y, z). Only y loses the old triangle; z keeps it and gains the new one
    // through add_triangle.
    auto c = triangles[t];
    while (!((c[0] == a && c[1] == b) || (c[0] == b && c[1] == a))) c = {c[1], c[2], c[0]};
    const std::uint32_t x = c[0], y = c[1], z = c[2];
    triangles[t] = {x, w, z};
    point_triangles[w].push_back(t);
    auto& ly = point_triangles[y];
    ly.erase(std::remove(ly.begin(), ly.end(), t), ly.end());
    add_triangle({w, y, z}, triangle_faces[t]);
  }
  if (on_edge) {
    // Both halves inherit the edge number; without them the new point would no longer lie on a
    // feature edge and flip_edge could turn the halves.
    feature_edges.erase(EdgeKey(a, b));
    feature_edges.insert_or_assign(EdgeKey(a, w), k);
    feature_edges.insert_or_assign(EdgeKey(b, w), k);
  }
  for (std::uint32_t e : close) {
    // A feature edge cannot be flipped out of the way, so the near corners are collapsed after the
    // split. The first collapse may already have removed the second corner, hence the alive test.
    if (point_alive[e]) collapse_edge(*this, e, w, false, false);
  }
  return true;
}

// Replaces edge a-b by the edge between the two opposite corners, h and l. It is refused on
// feature edges, between different faces, and where the new triangles would fold or lie too
// steeply to the old ones. With delaunay_check the flip must also improve the angles. No point or
// triangle is added, so indices and references stay valid.
bool WorkingSurface::flip_edge(std::uint32_t a, std::uint32_t b, bool delaunay_check) {
  if (feature_edges.contains(EdgeKey(a, b))) return false;
  const auto tris = triangles_containing(point_triangles[a], b);
  if (tris.size() != 2 || triangle_faces[tris[0]] != triangle_faces[tris[1]]) return false;
  auto runs = [&](std::uint32_t t) {
    const auto& c = triangles[t];
    for (int k = 0; k < 3; ++k) {
      if (c[k] == a && c[(k + 1) % 3] == b) return true;
    }
    return false;
  };
  // t1 is the triangle that runs a to b and t2 the one that runs b to a. The corner order written
  // below relies on this to keep both new triangles facing the same way as the old ones.
  const std::uint32_t t1 = runs(tris[0]) ? tris[0] : tris[1];
  const std::uint32_t t2 = t1 == tris[0] ? tris[1] : tris[0];
  auto off = [&](std::uint32_t t) {
    for (std::uint32_t c : triangles[t]) {
      if (c != a && c != b) return c;
    }
    return kNone;
  };
  const std::uint32_t h = off(t1), l = off(t2);
  if (h == l || h == kNone || l == kNone) return false;
  const auto nh = point_neighbours(h);
  // If h and l are already joined, the flip would create that edge a second time and leave it with
  // more than two triangles.
  if (std::binary_search(nh.begin(), nh.end(), l)) return false;
  const Point& pa = points[a];
  const Point& pb = points[b];
  const Point& ph = points[h];
  const Point& pl = points[l];
  // Flips only when the two angles facing the edge add up to more than pi: 100° and 100° flip, 60°
  // and 60° do not. The limit lies 1e-9 above pi, so a square with 90° and 90° is not flipped back
  // and forth by rounding.
  if (delaunay_check && angle_at(pa, pb, ph) + angle_at(pa, pb, pl) <= 3.141592654589793) return false;
  auto normal = [](const Point& x, const Point& y, const Point& z) {
    return geo::cross(geo::sub(y, x), geo::sub(z, x));
  };
  // The reference direction is the sum of the two old normals, weighted by area. Both new normals
  // must lie within about 37° of it (cosine 0.8), which also rejects triangles that turn over or
  // have no area.
  const Point r = unit_or_raw(geo::add(normal(pa, pb, ph), normal(pb, pa, pl)));
  if (geo::dot(unit_or_raw(normal(pa, pl, ph)), r) < 0.8 || geo::dot(unit_or_raw(normal(pl, pb, ph)), r) < 0.8) {
    return false;
  }
  triangles[t1] = {a, l, h};
  triangles[t2] = {l, b, h};
  // Each old end point loses one triangle and each opposite corner gains one: a keeps t1, b keeps
  // t2, and h and l end up in both.
  auto& la = point_triangles[a];
  la.erase(std::remove(la.begin(), la.end(), t2), la.end());
  auto& lb = point_triangles[b];
  lb.erase(std::remove(lb.begin(), lb.end(), t1), lb.end());
  point_triangles[h].push_back(t2);
  point_triangles[l].push_back(t1);
  return true;
}

// Cuts a triangle into three around its centroid, projected onto its face, and returns the new
// point, whose size is the mean of the corners' sizes. The old slot keeps corners 0 and 1, so only
// corner 2 has to forget it. Nothing tests how far the projection moves the point;
// triangle_centroid_point gives the position beforehand.
std::optional<std::uint32_t> WorkingSurface::split_triangle_at_centroid(std::uint32_t t,
                                                                       const SkinProjector& projector) {
  if (t >= triangles.size() || !triangle_alive[t]) return std::nullopt;
  const auto c = triangles[t];
  const std::uint32_t f = triangle_faces[t];
  const Point centre = project_on_face(projector, f, triangle_centroid(points[c[0]], points[c[1]], points[c[2]]));
  const std::uint32_t w = add_surface_point(centre, PointKind::face(f));
  target_size[w] = (target_size[c[0]] + target_size[c[1]] + target_size[c[2]]) / 3;
  triangles[t] = {c[0], c[1], w};
  point_triangles[w].push_back(t);
  auto& l2 = point_triangles[c[2]];
  l2.erase(std::remove(l2.begin(), l2.end(), t), l2.end());
  add_triangle({c[1], c[2], w}, f);
  add_triangle({c[2], c[0], w}, f);
  return w;
}

// Tells where split_edge would put its point, without changing anything. The refusal rules and the
// limits 0.25 and 0.5 must stay the same in both, or a caller would plan with a point that is
// never inserted. The near corner test is not part of it, so split_edge may still flip instead.
std::optional<Point> WorkingSurface::edge_split_point(std::uint32_t a, std::uint32_t b,
                                                      const SkinProjector& projector) const {
  const auto tris = triangles_containing(point_triangles[a], b);
  const auto feature = feature_edges.find(EdgeKey(a, b));
  if (!splittable(tris.size(), feature != feature_edges.end())) return std::nullopt;
  const Point m = geo::midpoint(points[a], points[b]);
  Point q;
  if (feature != feature_edges.end()) {
    q = project_on_edge(projector, feature->second, m);
  } else {
    if (triangle_faces[tris[0]] != triangle_faces[tris[1]]) return std::nullopt;
    q = project_on_face(projector, triangle_faces[tris[0]], m);
  }
  const double len = geo::dist(points[a], points[b]);
  if (std::min(geo::dist(q, points[a]), geo::dist(q, points[b])) < 0.25 * len || geo::dist(q, m) > 0.5 * len) {
    return std::nullopt;
  }
  return q;
}

std::optional<Point> WorkingSurface::triangle_centroid_point(std::uint32_t t, const SkinProjector& projector) const {
  if (t >= triangles.size() || !triangle_alive[t]) return std::nullopt;
  const auto& c = triangles[t];
  return project_on_face(projector, triangle_faces[t], triangle_centroid(points[c[0]], points[c[1]], points[c[2]]));
}

// Measured from the plain midpoint and against the edge length alone, unlike split_edge, which
// uses the projected point and the wanted size as well. For an edge of length 10, a corner less
// than 2 from the midpoint counts as close.
bool WorkingSurface::has_close_opposite_vertex(std::uint32_t a, std::uint32_t b) const {
  const Point m = geo::midpoint(points[a], points[b]);
  const double len = geo::dist(points[a], points[b]);
  for (std::uint32_t t : triangles_containing(point_triangles[a], b)) {
    for (std::uint32_t u : triangles[t]) {
      if (u != a && u != b && geo::dist(m, points[u]) < 0.2 * len) return true;
    }
  }
  return false;
}

// Empty unless exactly two triangles share the edge. The order follows the triangle list of a, not
// the direction of the edge, so it does not tell which side a corner is on.
std::optional<std::array<std::uint32_t, 2>> WorkingSurface::opposite_vertices(std::uint32_t a, std::uint32_t b) const {
  const auto tris = triangles_containing(point_triangles[a], b);
  if (tris.size() != 2) return std::nullopt;
  std::array<std::uint32_t, 2> out{kNone, kNone};
  for (int i = 0; i < 2; ++i) {
    for (std::uint32_t c : triangles[tris[i]]) {
      if (c != a && c != b) out[i] = c;
    }
  }
  return out;
}

// A copy of the live triangles with their indices. It can be walked while the surface is edited,
// but an entry may be out of date by the time it is reached.
std::vector<std::pair<std::uint32_t, std::array<std::uint32_t, 3>>> WorkingSurface::live_triangles() const {
  std::vector<std::pair<std::uint32_t, std::array<std::uint32_t, 3>>> out;
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    if (triangle_alive[t]) out.emplace_back(t, triangles[t]);
  }
  return out;
}

// Builds a one-line description for messages: the face, the corner kinds, the side lengths, the
// smallest dihedral angle to a neighbour, and the size and position of the first corner.
std::string WorkingSurface::describe_triangle(std::uint32_t t) const {
  const auto& c = triangles[t];
  std::string s = fmt::format("face {} [{}, {}, {}] longueurs", triangle_faces[t], kind_text(point_kinds[c[0]]),
                              kind_text(point_kinds[c[1]]), kind_text(point_kinds[c[2]]));
  for (int k = 0; k < 3; ++k) s += fmt::format(" {:.3f}", geo::dist(points[c[k]], points[c[(k + 1) % 3]]));
  double smallest = 180;
  const Point n = unit_or_raw(triangle_normal(t));
  for (int k = 0; k < 3; ++k) {
    for (std::uint32_t other : triangles_containing(point_triangles[c[k]], c[(k + 1) % 3])) {
      if (other == t) continue;
      const Point m = unit_or_raw(triangle_normal(other));
      // The dihedral angle is 180° less the angle between the normals: a flat neighbour gives 180,
      // a right-angled one 90, and one folded back onto the triangle 0. Convex and concave edges
      // give the same value. Without neighbours the result stays at 180.
      const double angle = 180 - std::acos(std::clamp(geo::dot(n, m), -1.0, 1.0)) * 180 / M_PI;
      if (!std::isnan(angle)) smallest = std::min(smallest, angle);
    }
  }
  const Point& p = points[c[0]];
  s += fmt::format(", diedre min {:.1f}°, h {:.3f} en [{}, {}, {}]", smallest, target_size[c[0]], debug_number(p[0]),
                   debug_number(p[1]), debug_number(p[2]));
  return s;
}

}  // namespace vx::quorlax
