/*
 * Derives the marks and references of a drawing view from the model's bodies: centre marks and
 * lines from cylinder axes, thread symbols, and, for each projected line, the model edge or
 * cylinder outline it most likely shows. Geometry is first placed in model space by a body's
 * optional placement, then dropped onto the view frame's x and y, with the frame's n kept for
 * depth. `collect_model_axes` feeds `build_auto_centers`, while `reference_projected_lines` builds
 * candidates and a grid once and matches lines against them, in parallel when there are enough.
 * `resolve_dim_ref` goes the other way and turns a stored reference back into placed geometry.
 */
#include "app/drawing/view_marks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include "app/drawing/drawing_state.hpp"
#include "app/drawing/drawing_view_rules.hpp"
#include "features/topology.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "jobs/guarded.hpp"
#include "jobs/parallel.hpp"

namespace vx::app {

// The placement is three rows of four, the last column being the shift: with unit rows and a shift
// of 5 in x, (1, 2, 3) goes to (6, 2, 3). No placement means the point is already in model space.
Vec3 place_point(const std::optional<Placement34>& placement, const Vec3& p) {
  if (!placement) return p;
  const Placement34& m = *placement;
  Vec3 out{};
  for (int r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
  return out;
}

namespace {

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 along(const Vec3& o, const Vec3& d, double t) { return {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A zero vector comes back as zero rather than NaN, because the length is held at 1e-300 or more.
// Callers rely on this when a thread or an axis has no direction.
Vec3 normalised(const Vec3& v) {
  const double l = std::max(std::sqrt(dot(v, v)), 1e-300);
  return {v[0] / l, v[1] / l, v[2] / l};
}
Vec3 of(const kernel::traits::Point3& p) { return {p.x, p.y, p.z}; }
// Turns a direction: the shift column is left out, as it would bend a vector that has no place.
// The length is whatever the rows give, so callers normalise the result.
Vec3 rotated(const std::optional<Placement34>& m, const Vec3& v) {
  if (!m) return v;
  Vec3 out{};
  for (int r = 0; r < 3; ++r) out[r] = (*m)[r][0] * v[0] + (*m)[r][1] * v[1] + (*m)[r][2] * v[2];
  return out;
}
// Nothing is subtracted first, so the view's (0, 0) is where the model's origin falls. Depth along
// `f.n` is lost here and must be taken separately from the space point.
Vec2 in_view(const doc::Frame& f, const Vec3& p) { return {dot(f.x, p), dot(f.y, p)}; }
Vec2 add2(Vec2 a, Vec2 b) { return {a[0] + b[0], a[1] + b[1]}; }
Vec2 scale2(Vec2 a, double s) { return {a[0] * s, a[1] * s}; }

// Half a turn and a little more: a fillet or a slot's round end is no hole.
constexpr double kLeastArc = std::numbers::pi + 0.1;

}  // namespace

std::int64_t mark_key(double value) {
  if (std::isnan(value)) return 0;
  const double scaled = std::round(value * 1'000'000.0);
  if (scaled >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (scaled <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(scaled);
}

// Finds the cylinder faces that go far enough round to count as a hole or a shaft, judged only by
// the points of their bounding edges. Measuring is done in the body's own coordinates, and the
// placement is applied to the results. The radius is passed on unscaled, so a placement is taken
// to keep lengths.
std::vector<ModelAxis> collect_model_axes(const features::BodyTopology& body, const std::optional<Placement34>& placement,
                                          const std::vector<doc::ComponentId>& path) {
  // Indexed like `body.faces`. An edge with the same face on both sides adds its points twice,
  // which changes neither the widest gap nor the reach along the axis.
  std::vector<std::vector<Vec3>> gathered(body.faces.size());
  for (const auto& edge : body.edges)
    for (const auto& slot : {edge.face_a, edge.face_b})
      if (slot && *slot < body.faces.size())
        for (const auto& p : edge.points) gathered[*slot].push_back(of(p));
  std::vector<ModelAxis> out;
  for (std::size_t i = 0; i < body.faces.size(); ++i) {
    const auto& face = body.faces[i];
    if (features::surface_kind(face) != features::SurfaceKind::Cylinder || !face.axis || gathered[i].size() <= 2) continue;
    const Vec3 origin = of(face.axis->point);
    const Vec3 d = normalised(of(face.axis->direction));
    // Any vector not nearly parallel to the axis will do to start the cross product. An axis along
    // x would make the product with x vanish, so y is taken from 0.9 up.
    const Vec3 e = std::abs(d[0]) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 u1 = normalised(cross(d, e));
    const Vec3 u2 = cross(d, u1);
    std::vector<double> angles;
    angles.reserve(gathered[i].size());
    double tmin = std::numeric_limits<double>::infinity(), tmax = -tmin;
    for (const Vec3& p : gathered[i]) {
      const Vec3 r = sub(p, origin);
      angles.push_back(std::atan2(dot(r, u2), dot(r, u1)));
      tmin = std::min(tmin, dot(r, d));
      tmax = std::max(tmax, dot(r, d));
    }
    std::ranges::sort(angles);
    // Starts with the gap that runs from the last angle past the half-turn seam to the first; the
    // loop then looks at the gaps between neighbours. Without this one, a face lying across the
    // seam would be measured wrongly.
    double gap = angles.front() + 2 * std::numbers::pi - angles.back();
    for (std::size_t k = 1; k < angles.size(); ++k) gap = std::max(gap, angles[k] - angles[k - 1]);
    // The arc covered is the full turn less the widest empty gap. Points at 0, 90, 180 and 270
    // degrees leave a gap of 90 and cover 270, past the limit of about 186; a half-round covers
    // 180 and is dropped. A face with no length along its axis is dropped too.
    if (2 * std::numbers::pi - gap < kLeastArc || tmax - tmin < 1e-9) continue;
    ModelAxis axis;
    axis.start = place_point(placement, along(origin, d, tmin));
    axis.end = place_point(placement, along(origin, d, tmax));
    axis.direction = placement ? normalised(rotated(placement, d)) : d;
    for (const Vec3& p : gathered[i]) axis.points.push_back(place_point(placement, p));
    axis.radius = face.axis->radius;
    // The reference keeps the centroid in the body's own coordinates, unplaced, as the edge
    // references below do. A face without a name still gives an axis, only with no reference.
    if (i < body.names.size())
      axis.reference = doc::DimRef{path, doc::dim_target::Axis{doc::FaceRef{body.names[i], of(face.centroid)}}};
    out.push_back(std::move(axis));
  }
  return out;
}

// Axes seen end-on become centre marks and axes lying in the view plane become centre lines; one
// at a slant gives nothing. Coinciding ones are merged, and the first one's reference is kept.
AutoCenters build_auto_centers(const std::vector<ModelAxis>& axes, const doc::Frame& frame,
                               const std::optional<CuttingPlane>& plane) {
  struct Mark {
    Vec2 at;
    double radius;
    std::optional<doc::DimRef> reference;
  };
  // A line as its unit direction `c`, its signed distance `offset` along the left normal, and its
  // span `s0` to `s1` along `c`. In this form coaxial pieces differ only in their span.
  struct Line {
    Vec2 c;
    double offset, s0, s1;
    std::array<std::int64_t, 2> key;
    std::optional<doc::DimRef> reference;
  };
  std::vector<Mark> marks;
  std::vector<Line> lines;
  for (const ModelAxis& axis : axes) {
    // With a cutting plane, an axis stays if at least one of its face's points is on the plane or
    // on the side the normal points to. An axis without points is dropped.
    if (plane && std::ranges::none_of(axis.points, [&](const Vec3& p) { return dot(sub(p, plane->origin), plane->normal) >= -1e-6; }))
      continue;
    const double c = std::abs(dot(axis.direction, frame.n));
    // The absolute value makes the axis's sense irrelevant. 0.9999 allows a tilt of about 0.8
    // degrees, while the 0.0001 below allows under 0.006 degrees out of the view plane.
    if (c > 0.9999) {
      const Vec2 m = in_view(frame, axis.start);
      const auto same = std::ranges::find_if(
          marks, [&](const Mark& k) { return std::abs(k.at[0] - m[0]) < 1e-6 && std::abs(k.at[1] - m[1]) < 1e-6; });
      // Concentric cylinders, such as a bore and its counterbore, share one mark sized by the
      // largest radius.
      if (same != marks.end()) same->radius = std::max(same->radius, axis.radius);
      else marks.push_back({m, axis.radius, axis.reference});
    } else if (c < 0.0001) {
      const Vec2 p = in_view(frame, axis.start), q = in_view(frame, axis.end);
      const double len = std::hypot(q[0] - p[0], q[1] - p[1]);
      if (len < 1e-9) continue;
      Vec2 u{(q[0] - p[0]) / len, (q[1] - p[1]) / len};
      // One way along each axis, so that the two ends of a line never swap the key.
      if (u[0] < -1e-9 || (u[1] < 0 && std::abs(u[0]) <= 1e-9)) u = {-u[0], -u[1]};
      // For an axis from (2, 3) to (8, 3), `u` is (1, 0), the offset 3 and the span 2 to 8. The
      // ends are rebuilt below as `u` times the span plus the normal (0, 1) times 3, which gives
      // (2, 3) and (8, 3) again.
      const double offset = p[1] * u[0] - p[0] * u[1];
      const std::array<std::int64_t, 2> key{mark_key(std::atan2(u[1], u[0])), mark_key(offset)};
      const double a = p[0] * u[0] + p[1] * u[1], b = q[0] * u[0] + q[1] * u[1];
      const auto same = std::ranges::find_if(lines, [&](const Line& l) { return l.key == key; });
      // The span grows to cover both pieces and the space between them: holes at 0 to 5 and 20 to
      // 25 on one axis give a single line from 0 to 25.
      if (same != lines.end()) {
        same->s0 = std::min({same->s0, a, b});
        same->s1 = std::max({same->s1, a, b});
      } else {
        lines.push_back({u, offset, std::min(a, b), std::max(a, b), key, axis.reference});
      }
    }
  }
  AutoCenters out;
  for (Mark& m : marks) {
    out.marks.emplace_back(auto_center::Mark{m.radius, m.at, {mark_key(m.at[0]), mark_key(m.at[1])}});
    // `references` runs parallel to `marks`, so each push here must go with one above, in the same
    // order, even when the reference is empty.
    out.references.push_back(std::move(m.reference));
  }
  for (Line& l : lines) {
    const Vec2 n{-l.c[1], l.c[0]};
    out.marks.emplace_back(auto_center::Line{add2(scale2(l.c, l.s0), scale2(n, l.offset)),
                                             add2(scale2(l.c, l.s1), scale2(n, l.offset)), l.key});
    out.references.push_back(std::move(l.reference));
  }
  return out;
}

// Gives a circle for a thread seen end-on, and side lines with optional end lines for one seen
// from the side. A thread at a slant, or one wholly behind the cutting plane, gives nothing.
std::vector<ThreadMark> build_thread_marks(const std::vector<ThreadRecord>& threads, const doc::Frame& frame,
                                           const std::optional<CuttingPlane>& plane) {
  std::vector<ThreadMark> out;
  for (const ThreadRecord& t : threads) {
    bool cut = false;
    if (plane) {
      const double ds = dot(sub(t.start, plane->origin), plane->normal);
      const double de = dot(sub(t.end, plane->origin), plane->normal);
      if (ds < -1e-6 && de < -1e-6) continue;
      // The ends' distances are widened by the outer radius, since a plane may miss the axis and
      // still cut the thread. With ends at 2 and 10 and a radius of 3 the range is -1 to 13, which
      // contains 0, so it counts as cut.
      cut = std::min(ds, de) - t.outer_radius <= 0 && std::max(ds, de) + t.outer_radius >= 0;
    }
    // A thread opened by the section is drawn as visible even if it is hidden in the uncut model.
    const bool hidden = t.hidden && !cut;
    const Vec3 a = normalised(sub(t.end, t.start));
    const double c = std::abs(dot(a, frame.n));
    if (c > 0.9999) {
      // `frame.n` points towards the viewer, so the end with the greater product is the one in
      // front.
      const Vec3& nearer = dot(t.start, frame.n) > dot(t.end, frame.n) ? t.start : t.end;
      out.emplace_back(thread_mark::EndCircle{in_view(frame, nearer), t.line_radius});
    } else if (c < 0.0001) {
      const Vec2 p = in_view(frame, t.start), q = in_view(frame, t.end);
      const double len = std::hypot(q[0] - p[0], q[1] - p[1]);
      if (len < 1e-9) continue;
      // The unit normal of the projected axis. For an axis from (0, 0) to (10, 0) it is (0, 1): a
      // line radius of 4 puts the side lines at y = 4 and y = -4, and an outer radius of 5 runs an
      // end line from (0, 5) to (0, -5).
      const Vec2 k{-(q[1] - p[1]) / len, (q[0] - p[0]) / len};
      out.emplace_back(thread_mark::SideLines{hidden, add2(p, scale2(k, t.line_radius)), add2(q, scale2(k, t.line_radius)),
                                              add2(p, scale2(k, -t.line_radius)), add2(q, scale2(k, -t.line_radius))});
      for (int end = 0; end < 2; ++end) {
        if (!t.end_marks[end]) continue;
        const Vec2 n = end == 0 ? p : q;
        out.emplace_back(thread_mark::EndLine{hidden, add2(n, scale2(k, t.outer_radius)), add2(n, scale2(k, -t.outer_radius))});
      }
    }
  }
  return out;
}

namespace {

// A model edge or cylinder outline as it appears in the view, ready to be compared with projected
// lines. `min` and `max` box the points without `margin`, which is the extra distance allowed to a
// curve known only by its samples. `depth` grows towards the viewer.
struct Candidate {
  bool circle = false;
  Vec2 center{};
  double radius = 0.0;
  doc::DimRef reference;
  Vec2 start{}, end{};
  bool straight = false;
  std::vector<Vec2> points;
  Vec2 min{}, max{};
  double margin = 0.0;
  double depth = 0.0;
  bool silhouette = false;
};

// Buckets candidate indices by their boxes. Cell (ix, iy) is at `ix * side + iy`; `global` holds
// those not put in cells, which are tried for every line. A candidate is in one or the other, so a
// lookup of one cell plus `global` never meets it twice.
struct Grid {
  Vec2 origin{}, cell{1, 1};
  std::size_t side = 1;
  std::vector<std::vector<std::size_t>> cells;
  std::vector<std::size_t> global;
};

void set_box(Candidate& c) {
  c.min = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  c.max = {-c.min[0], -c.min[1]};
  for (const Vec2& p : c.points) {
    c.min = {std::min(c.min[0], p[0]), std::min(c.min[1], p[1])};
    c.max = {std::max(c.max[0], p[0]), std::max(c.max[1], p[1])};
  }
}

// Collects candidates from named faces only, as a reference needs the names. Each body must have
// its topology set, since it is dereferenced unchecked here.
std::vector<Candidate> candidates_of(const std::vector<ReferencedBody>& bodies, const doc::Frame& frame) {
  std::vector<Candidate> out;
  for (const ReferencedBody& body : bodies) {
    const features::BodyTopology& t = *body.topology;
    const std::size_t names = t.names.size();
    for (const auto& edge : t.edges) {
      if (edge.degenerate || edge.points.size() < 2 || !edge.face_a || *edge.face_a >= names) continue;
      if (edge.face_b && *edge.face_b >= names) continue;
      const std::string& a = t.names[*edge.face_a];
      // An edge with a single face is keyed by that face's name twice.
      const std::string& b = edge.face_b ? t.names[*edge.face_b] : a;
      const auto key = features::edge_key(a, b);
      Candidate c;
      c.reference = doc::DimRef{body.path, doc::dim_target::Edge{doc::EdgeRef{{key.first, key.second}, of(edge.mid_point)},
                                                                doc::DimPoint::Whole}};
      double depth = 0.0;
      for (const auto& q : edge.points) {
        const Vec3 p = place_point(body.placement, of(q));
        c.points.push_back(in_view(frame, p));
        depth += dot(p, frame.n);
      }
      // The mean over the edge's points, so an edge running away from the viewer counts at about
      // its middle depth.
      c.depth = depth / static_cast<double>(edge.points.size());
      set_box(c);
      if (edge.circle) {
        const io::SpaceCircle placed =
            io::place_circle(body.placement, {of(edge.circle->centre), of(edge.circle->axis), edge.circle->radius});
        // Only a circle seen face-on stays a circle in the view. A tilted one is compared through
        // its projected points.
        if (std::abs(dot(placed.axis, frame.n)) > 0.9999) {
          c.circle = true;
          c.center = in_view(frame, placed.centre);
          c.radius = placed.radius;
        }
      }
      if (!c.circle && edge.points.size() != 2) {
        double length = 0.0;
        for (std::size_t i = 1; i < c.points.size(); ++i)
          length += std::hypot(c.points[i][0] - c.points[i - 1][0], c.points[i][1] - c.points[i - 1][1]);
        // The chords between samples stray from the true curve, so one percent of the projected
        // length is allowed on top of the tolerance: 0.5 for a curve 50 long. Face-on circles and
        // straight edges are measured exactly and need none.
        c.margin = 0.01 * length;
      }
      c.start = c.points.front();
      c.end = c.points.back();
      c.straight = edge.points.size() == 2;
      out.push_back(std::move(c));
    }
    // The outline of a cylinder seen from the side: its two lines at the radius either side of the axis.
    for (std::size_t i = 0; i < t.faces.size(); ++i) {
      const auto& face = t.faces[i];
      if (features::surface_kind(face) != features::SurfaceKind::Cylinder || !face.axis || i >= names) continue;
      const Vec3 a = normalised(rotated(body.placement, of(face.axis->direction)));
      // Only a cylinder whose axis lies in the view plane, to about 0.06 degrees, has outlines
      // parallel to its axis at exactly the radius.
      if (std::abs(dot(a, frame.n)) > 0.001) continue;
      const Vec3 o = place_point(body.placement, of(face.axis->point));
      double tmin = std::numeric_limits<double>::infinity(), tmax = -tmin;
      for (const auto& edge : t.edges) {
        if (edge.degenerate || (edge.face_a != i && edge.face_b != i)) continue;
        for (const auto& q : edge.points) {
          const double s = dot(sub(place_point(body.placement, of(q)), o), a);
          tmin = std::min(tmin, s);
          tmax = std::max(tmax, s);
        }
      }
      // Written as a negation so that a face with no edge points, whose reach is minus infinity,
      // is skipped as well.
      if (!(tmax - tmin >= 1e-9)) continue;
      // At right angles to both the line of sight and the axis. Looking along z at an axis along x
      // it is (0, 1, 0), so an axis at y = 10 with radius 3 has side 1 at y = 13 and side -1 at y
      // = 7.
      const Vec3 w = normalised(cross(frame.n, a));
      const double r = face.axis->radius;
      for (const std::int8_t side : {std::int8_t{1}, std::int8_t{-1}}) {
        Candidate c;
        const Vec3 shift{side * r * w[0], side * r * w[1], side * r * w[2]};
        const Vec3 p0 = along(o, a, tmin), p1 = along(o, a, tmax);
        c.points = {in_view(frame, {p0[0] + shift[0], p0[1] + shift[1], p0[2] + shift[2]}),
                    in_view(frame, {p1[0] + shift[0], p1[1] + shift[1], p1[2] + shift[2]})};
        set_box(c);
        c.start = c.points.front();
        c.end = c.points.back();
        c.straight = true;
        c.depth = dot(o, frame.n);
        c.silhouette = true;
        c.reference = doc::DimRef{body.path, doc::dim_target::Outline{doc::FaceRef{t.names[i], of(face.centroid)}, side}};
        out.push_back(std::move(c));
      }
    }
  }
  return out;
}

// Boxes are widened by `margin + tol`, the same amount `match_line` allows, so every cell a
// matching point can fall in lists the candidate. The two must be changed together.
Grid grid_of(const std::vector<Candidate>& candidates, double tol) {
  Grid g;
  Vec2 lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}, hi{-lo[0], -lo[1]};
  for (const Candidate& c : candidates) {
    const double m = c.margin + tol;
    lo = {std::min(lo[0], c.min[0] - m), std::min(lo[1], c.min[1] - m)};
    hi = {std::max(hi[0], c.max[0] + m), std::max(hi[1], c.max[1] + m)};
  }
  // About as many cells as candidates, up to 512 a side: 1000 candidates give 32 by 32.
  g.side = std::min<std::size_t>(std::max<std::size_t>(
                                     static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(candidates.size())))), 1),
                                 512);
  if (candidates.empty()) lo = hi = {0, 0};
  g.origin = lo;
  const double S = static_cast<double>(g.side);
  // The least size keeps the divisions below finite when all candidates lie on one horizontal or
  // vertical line.
  g.cell = {std::max((hi[0] - lo[0]) / S, 1e-12), std::max((hi[1] - lo[1]) / S, 1e-12)};
  g.cells.resize(g.side * g.side);
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const Candidate& c = candidates[k];
    const double m = c.margin + tol;
    const double x0 = (c.min[0] - m - lo[0]) / g.cell[0], y0 = (c.min[1] - m - lo[1]) / g.cell[1];
    const double x1 = (c.max[0] + m - lo[0]) / g.cell[0], y1 = (c.max[1] + m - lo[1]) / g.cell[1];
    const auto inside = [&](double v) { return v >= 0 && v <= S; };
    // Must come before the casts to an index: NaN, infinite or slightly outside values fail the
    // test and send the candidate to `global`. A value of exactly `S` passes and is put in the
    // last cell.
    if (inside(x0) && inside(y0) && inside(x1) && inside(y1)) {
      const auto cell = [&](double v) { return std::min(static_cast<std::size_t>(v), g.side - 1); };
      const std::size_t ix0 = cell(x0), ix1 = cell(x1), iy0 = cell(y0), iy1 = cell(y1);
      // A box over more than 1024 cells would be copied too many times, so it is kept once in
      // `global`.
      if ((ix1 - ix0 + 1) * (iy1 - iy0 + 1) <= 1024) {
        for (std::size_t ix = ix0; ix <= ix1; ++ix)
          for (std::size_t iy = iy0; iy <= iy1; ++iy) g.cells[ix * g.side + iy].push_back(k);
        continue;
      }
    }
    g.global.push_back(k);
  }
  return g;
}

// Distance to the nearest segment, not to its endless line: from (13, 4) to the segment (0, 0) to
// (10, 0), `t` is held at 1 and the result is 5. A segment of no length counts as its first point.
double to_polyline(Vec2 p, const std::vector<Vec2>& points) {
  if (points.empty()) return std::numeric_limits<double>::infinity();
  if (points.size() == 1) return std::hypot(p[0] - points[0][0], p[1] - points[0][1]);
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec2 a = points[i - 1], b = points[i];
    const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy));
  }
  return best;
}

// Picks the candidate whose greatest distance from three points of the line, first, middle and
// last, is least. With no candidate near enough, or fewer than two points, the result stays at its
// defaults.
LineReference match_line(const ProjectedLine& line, const std::vector<Candidate>& candidates, const Grid& g, double tol) {
  LineReference out;
  if (line.points.size() < 2) return out;
  const Vec2 p1 = line.points.front(), p3 = line.points.back();
  // The middle point tells apart curves with common ends, such as two arcs closing a circle. A
  // two-point line has no sample there, so its midpoint is computed.
  const Vec2 p2 = line.points.size() == 2 ? Vec2{(p1[0] + p3[0]) / 2, (p1[1] + p3[1]) / 2} : line.points[line.points.size() / 2];
  std::vector<std::size_t> scan = g.global;
  const double S = static_cast<double>(g.side);
  const double cx = (p1[0] - g.origin[0]) / g.cell[0], cy = (p1[1] - g.origin[1]) / g.cell[1];
  // One cell is enough: a match needs the first point inside the candidate's widened box, and the
  // candidate is listed in every cell that box touches.
  if (cx >= 0 && cx <= S && cy >= 0 && cy <= S) {
    const auto& cell = g.cells[std::min(static_cast<std::size_t>(cx), g.side - 1) * g.side +
                               std::min(static_cast<std::size_t>(cy), g.side - 1)];
    scan.insert(scan.end(), cell.begin(), cell.end());
  }
  const bool silhouette = line.kind == 2;
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (const std::size_t k : scan) {
    const Candidate& c = candidates[k];
    // Lines of kind 2 are compared with cylinder outlines only, and other lines with edges only,
    // so an edge lying on an outline can't take its reference.
    if (c.silhouette != silhouette) continue;
    const double m = c.margin + tol;
    const auto near_box = [&](Vec2 p) {
      return p[0] >= c.min[0] - m && p[0] <= c.max[0] + m && p[1] >= c.min[1] - m && p[1] <= c.max[1] + m;
    };
    if (!near_box(p1) || !near_box(p2) || !near_box(p3)) continue;
    double d = 0.0;
    for (const Vec2& p : {p1, p2, p3}) {
      d = std::max(d, c.circle ? std::abs(std::hypot(p[0] - c.center[0], p[1] - c.center[1]) - c.radius) : to_polyline(p, c.points));
      if (d > m) break;
    }
    if (d > m) continue;
    if (!best) {
      best = k;
      best_d = d;
      continue;
    }
    const Candidate& b = candidates[*best];
    // A visible line belongs to the edge nearest the viewer, a hidden one to the farthest. For a
    // plate's two coinciding edges at depths 0 and 10, a visible line takes the one at 10 and a
    // hidden one that at 0.
    const bool nearer_viewer = line.visible ? c.depth - b.depth > 1e-9 : b.depth - c.depth > 1e-9;
    // Distances within `tol` of each other count as equal and depth decides; at equal depth the
    // lower index wins, since the scan takes `global` first and so isn't in index order. Otherwise
    // the smaller distance wins.
    const bool replace = std::abs(d - best_d) <= tol
                             ? nearer_viewer || (std::abs(c.depth - b.depth) <= 1e-9 && k < *best)
                             : d < best_d;
    if (replace) {
      best = k;
      best_d = d;
    }
  }
  if (!best) return out;
  const Candidate& c = candidates[*best];
  out.shape = c.circle ? LineShape::Circle : LineShape::Polyline;
  if (c.circle) {
    out.center = c.center;
    out.radius = c.radius;
  }
  out.reference = c.reference;
  out.start = c.start;
  out.end = c.end;
  out.straight = c.straight;
  return out;
}

}  // namespace

std::size_t reference_chunks(std::size_t lines, unsigned processors) {
  return jobs::projection_chunk_plan(lines, jobs::thread_count_from(processors)).count;
}

// Gives exactly one entry per line, in the order of `lines`, so callers can pair them by index. A
// line without a match has a default entry.
std::vector<LineReference> reference_projected_lines(const std::vector<ProjectedLine>& lines,
                                                     const std::vector<ReferencedBody>& bodies, double diagonal,
                                                     const doc::Frame& frame) {
  std::uint64_t edges = 0;
  for (const ReferencedBody& body : bodies) edges += body.topology->edges.size();
  const std::uint64_t n = lines.size();
  // Past three billion edge-line pairs the view goes without references.
  if (n != 0 && (edges > 3'000'000'000ULL / n || edges * n > 3'000'000'000ULL)) return std::vector<LineReference>(n);
  // Scales with the model: a diagonal of 500 gives about 0.1. The small constant keeps the
  // tolerance above zero for a diagonal of 0.
  const double tol = diagonal * 0.0002 + 0.000001;
  const std::vector<Candidate> candidates = candidates_of(bodies, frame);
  const Grid grid = grid_of(candidates, tol);
  const auto match_range = [&](std::size_t from, std::size_t to, std::vector<LineReference>& out) {
    for (std::size_t i = from; i < to; ++i) out.push_back(match_line(lines[i], candidates, grid, tol));
  };
  std::vector<LineReference> out;
  out.reserve(lines.size());
  const std::size_t chunks = reference_chunks(lines.size(), static_cast<unsigned>(jobs::hardware_thread_count()));
  if (chunks < 2) {
    match_range(0, lines.size(), out);
    return out;
  }
  using Slot = jobs::Guarded<std::vector<LineReference>>;
  // One slot per chunk, so workers share only the read-only candidates and grid, and joining the
  // slots in order restores the order of the lines.
  std::vector<Slot> slots(chunks);
  jobs::parallel_chunks(std::span<const ProjectedLine>(lines), jobs::ceil_div(lines.size(), chunks), std::span<Slot>(slots),
                        [&](std::size_t, std::span<const ProjectedLine> chunk, Slot& slot) {
                          std::vector<LineReference> made;
                          made.reserve(chunk.size());
                          // Built locally and stored in one go, so a worker that fails midway
                          // doesn't leave part of a chunk in its slot.
                          for (const ProjectedLine& line : chunk) made.push_back(match_line(line, candidates, grid, tol));
                          (void)jobs::store_in(slot, std::move(made));
                        });
  // A slot lost to a failed worker leaves the list short: it is matched again here.
  for (auto& slot : slots)
    if (auto lock = slot.lock())
      out.insert(out.end(), std::make_move_iterator((*lock)->begin()), std::make_move_iterator((*lock)->end()));
  // A missing chunk would shift all later references onto the wrong lines, so the partial result
  // is dropped and the whole list is matched on this thread.
  if (out.size() != lines.size()) {
    out.clear();
    match_range(0, lines.size(), out);
  }
  return out;
}

// Finds the referenced body by its component path, then the edge or face in its topology, and
// returns the geometry in model space. Whatever can't be found, or has no usable extent, gives
// `Unresolved`, which callers must handle.
RefGeometry resolve_dim_ref(std::span<const ReferencedBody> model, const doc::DimRef& ref) {
  const auto ids = [](const std::vector<doc::ComponentId>& path) {
    ComponentPath out;
    for (const doc::ComponentId id : path) out.push_back(id.value);
    return out;
  };
  std::vector<std::pair<ComponentPath, std::uint64_t>> bodies;
  // The index travels with the path so that the entry found leads back to its body.
  for (std::size_t i = 0; i < model.size(); ++i) bodies.emplace_back(ids(model[i].path), i);
  const auto found = find_parts_list_entry(bodies, ids(ref.component));
  if (!found) return ref_model::Unresolved{};
  const ReferencedBody* body = &model[found->second];
  if (!body->topology) return ref_model::Unresolved{};
  const features::BodyTopology& topology = *body->topology;
  const std::optional<Placement34>& placement = body->placement;
  if (const auto* edge = std::get_if<doc::dim_target::Edge>(&ref.target)) {
    const auto index = features::find_edge(topology, edge->edge);
    if (!index) return ref_model::Unresolved{};
    const auto& record = topology.edges[*index];
    if (record.points.empty()) return ref_model::Unresolved{};
    const Vec3 start = place_point(placement, of(record.points.front()));
    const Vec3 end = place_point(placement, of(record.points.back()));
    // Two points mean a straight edge here and in `candidates_of`; curves are expected to carry
    // more samples.
    const bool straight = record.points.size() == 2;
    if (!record.circle) return ref_model::Curve{start, end, straight};
    const io::SpaceCircle c =
        io::place_circle(placement, {of(record.circle->centre), of(record.circle->axis), record.circle->radius});
    return ref_model::Circle{c.centre, c.axis, c.radius, start, end, straight};
  }
  // An outline stands on the cylinder's axis: which side of it is the view's business.
  const doc::FaceRef* face = nullptr;
  if (const auto* axis = std::get_if<doc::dim_target::Axis>(&ref.target)) face = &axis->face;
  if (const auto* outline = std::get_if<doc::dim_target::Outline>(&ref.target)) face = &outline->face;
  // Still null when the target is none of the kinds handled above.
  if (!face) return ref_model::Unresolved{};
  const auto index = features::find_face(topology, *face);
  if (!index || !topology.faces[*index].axis) return ref_model::Unresolved{};
  const auto& axis = *topology.faces[*index].axis;
  const Vec3 origin = place_point(placement, of(axis.point));
  const Vec3 direction = normalised(rotated(placement, of(axis.direction)));
  // The face's reach along its axis, from the points of the edges that bound it.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const auto& edge : topology.edges) {
    if (edge.face_a != *index && edge.face_b != *index) continue;
    for (const auto& q : edge.points) {
      const double t = dot(sub(place_point(placement, of(q)), origin), direction);
      lo = std::min(lo, t), hi = std::max(hi, t);
    }
  }
  // Fails both when no edge bounds the face, as `lo` and `hi` are then still infinity and minus
  // infinity, and when all points lie at one place along the axis.
  if (!(lo < hi)) return ref_model::Unresolved{};
  // `lo` and `hi` are signed distances from `origin` along the unit `direction`, not points; the
  // axis's own point need not lie between them.
  return ref_model::Axis{origin, direction, axis.radius, lo, hi};
}

}  // namespace vx::app
