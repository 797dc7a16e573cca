#include "app/drawing/view_marks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "features/topology.hpp"

namespace vx::app {
namespace {

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 along(const Vec3& o, const Vec3& d, double t) { return {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 normalised(const Vec3& v) {
  const double l = std::max(std::sqrt(dot(v, v)), 1e-300);
  return {v[0] / l, v[1] / l, v[2] / l};
}
Vec3 of(const kernel::traits::Point3& p) { return {p.x, p.y, p.z}; }
Vec3 placed_point(const std::optional<Placement34>& m, const Vec3& p) {
  if (!m) return p;
  Vec3 out{};
  for (int r = 0; r < 3; ++r) out[r] = (*m)[r][0] * p[0] + (*m)[r][1] * p[1] + (*m)[r][2] * p[2] + (*m)[r][3];
  return out;
}
Vec3 rotated(const std::optional<Placement34>& m, const Vec3& v) {
  if (!m) return v;
  Vec3 out{};
  for (int r = 0; r < 3; ++r) out[r] = (*m)[r][0] * v[0] + (*m)[r][1] * v[1] + (*m)[r][2] * v[2];
  return out;
}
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

std::vector<ModelAxis> collect_model_axes(const features::BodyTopology& body, const std::optional<Placement34>& placement,
                                          const std::vector<doc::ComponentId>& path) {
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
    double gap = angles.front() + 2 * std::numbers::pi - angles.back();
    for (std::size_t k = 1; k < angles.size(); ++k) gap = std::max(gap, angles[k] - angles[k - 1]);
    if (2 * std::numbers::pi - gap < kLeastArc || tmax - tmin < 1e-9) continue;
    ModelAxis axis;
    axis.start = placed_point(placement, along(origin, d, tmin));
    axis.end = placed_point(placement, along(origin, d, tmax));
    axis.direction = placement ? normalised(rotated(placement, d)) : d;
    for (const Vec3& p : gathered[i]) axis.points.push_back(placed_point(placement, p));
    axis.radius = face.axis->radius;
    if (i < body.names.size())
      axis.reference = doc::DimRef{path, doc::dim_target::Axis{doc::FaceRef{body.names[i], of(face.centroid)}}};
    out.push_back(std::move(axis));
  }
  return out;
}

AutoCenters build_auto_centers(const std::vector<ModelAxis>& axes, const doc::Frame& frame,
                               const std::optional<CuttingPlane>& plane) {
  struct Mark {
    Vec2 at;
    double radius;
    std::optional<doc::DimRef> reference;
  };
  struct Line {
    Vec2 c;
    double offset, s0, s1;
    std::array<std::int64_t, 2> key;
    std::optional<doc::DimRef> reference;
  };
  std::vector<Mark> marks;
  std::vector<Line> lines;
  for (const ModelAxis& axis : axes) {
    if (plane && std::ranges::none_of(axis.points, [&](const Vec3& p) { return dot(sub(p, plane->origin), plane->normal) >= -1e-6; }))
      continue;
    const double c = std::abs(dot(axis.direction, frame.n));
    if (c > 0.9999) {
      const Vec2 m = in_view(frame, axis.start);
      const auto same = std::ranges::find_if(
          marks, [&](const Mark& k) { return std::abs(k.at[0] - m[0]) < 1e-6 && std::abs(k.at[1] - m[1]) < 1e-6; });
      if (same != marks.end()) same->radius = std::max(same->radius, axis.radius);
      else marks.push_back({m, axis.radius, axis.reference});
    } else if (c < 0.0001) {
      const Vec2 p = in_view(frame, axis.start), q = in_view(frame, axis.end);
      const double len = std::hypot(q[0] - p[0], q[1] - p[1]);
      if (len < 1e-9) continue;
      Vec2 u{(q[0] - p[0]) / len, (q[1] - p[1]) / len};
      // One way along each axis, so that the two ends of a line never swap the key.
      if (u[0] < -1e-9 || (u[1] < 0 && std::abs(u[0]) <= 1e-9)) u = {-u[0], -u[1]};
      const double offset = p[1] * u[0] - p[0] * u[1];
      const std::array<std::int64_t, 2> key{mark_key(std::atan2(u[1], u[0])), mark_key(offset)};
      const double a = p[0] * u[0] + p[1] * u[1], b = q[0] * u[0] + q[1] * u[1];
      const auto same = std::ranges::find_if(lines, [&](const Line& l) { return l.key == key; });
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

std::vector<ThreadMark> build_thread_marks(const std::vector<ThreadRecord>& threads, const doc::Frame& frame,
                                           const std::optional<CuttingPlane>& plane) {
  std::vector<ThreadMark> out;
  for (const ThreadRecord& t : threads) {
    bool cut = false;
    if (plane) {
      const double ds = dot(sub(t.start, plane->origin), plane->normal);
      const double de = dot(sub(t.end, plane->origin), plane->normal);
      if (ds < -1e-6 && de < -1e-6) continue;
      cut = std::min(ds, de) - t.outer_radius <= 0 && std::max(ds, de) + t.outer_radius >= 0;
    }
    const bool hidden = t.hidden && !cut;
    const Vec3 a = normalised(sub(t.end, t.start));
    const double c = std::abs(dot(a, frame.n));
    if (c > 0.9999) {
      const Vec3& nearer = dot(t.start, frame.n) > dot(t.end, frame.n) ? t.start : t.end;
      out.emplace_back(thread_mark::EndCircle{in_view(frame, nearer), t.line_radius});
    } else if (c < 0.0001) {
      const Vec2 p = in_view(frame, t.start), q = in_view(frame, t.end);
      const double len = std::hypot(q[0] - p[0], q[1] - p[1]);
      if (len < 1e-9) continue;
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

}  // namespace vx::app
