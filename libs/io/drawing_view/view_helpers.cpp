/*
 * Computes plain values from sheets, views and points. For projections, a view's frame is resolved
 * first, and the setup is then reduced to a key of rounded integers that can be compared and
 * hashed without carrying most floating-point noise. The other routines stand alone and keep no
 * state; push_arrow_segment is the one that appends to a collection owned by its caller.
 */
#include "io/drawing_view/view_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::io {

namespace {

std::int64_t key_number(double v) {
  const double x = std::round(v * 1'000'000.0);
  if (std::isnan(x)) return 0;
  // The limits are tested before the cast, because converting a double outside the 64-bit range is
  // undefined. The upper literal becomes 2^63 as a double, hence >= rather than >.
  if (x >= 9.223372036854775807e18) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9.223372036854775808e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double l2 = dx * dx + dy * dy;
  // t is the position of p's projection along a to b, 0 for a segment of no length. The clamp
  // makes points beyond an end measure to that end.
  double t = l2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

// Leaves the translation column out, so directions can go through it as well as points.
Vec3 rotate(const Placement34& m, const Vec3& v) {
  Vec3 out{};
  for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
  return out;
}

}  // namespace

std::optional<ViewProjectionSetup> view_projection_setup(const doc::Sheet& sheet, std::uint32_t view, bool third_angle) {
  const doc::ViewFrame frame = doc::view_orientation(sheet, view, third_angle);
  if (frame.state == doc::FrameState::Unresolved) return std::nullopt;
  return ViewProjectionSetup{frame, doc::view_is_pictorial(sheet, view)};
}

ProjectionKey projection_setup_key(const ViewProjectionSetup& s) {
  ProjectionKey k;
  const auto& f = s.frame.frame;
  const double head[6] = {f.x[0], f.x[1], f.x[2], f.y[0], f.y[1], f.y[2]};
  for (int i = 0; i < 6; ++i) k.numbers[i] = key_number(head[i]);
  if (s.frame.state == doc::FrameState::Cut) {
    const auto& n = s.frame.cut_normal;
    const auto& o = s.frame.cut_origin;
    k.numbers[6] = key_number(n[0]);
    k.numbers[7] = key_number(n[1]);
    k.numbers[8] = key_number(n[2]);
    // The offset enters the key instead of the origin: sliding the origin within the cutting plane
    // leaves the offset, and so the key, the same up to rounding.
    k.numbers[9] = key_number(n[0] * o[0] + n[1] * o[1] + n[2] * o[2]);
  } else {
    k.numbers[9] = std::numeric_limits<std::int64_t>::min();  // no cutting plane
  }
  k.pictorial = s.pictorial;
  return k;
}

std::size_t ProjectionKeyHash::operator()(const ProjectionKey& key) const {
  std::size_t h = key.pictorial ? 0x9e3779b97f4a7c15ull : 0;
  for (std::int64_t n : key.numbers) h = (h ^ std::hash<std::int64_t>{}(n)) * 0x100000001b3ull;
  return h;
}

ViewBreakLayout view_break_layout(const doc::DrawingView& view, double scale) {
  ViewBreakLayout out;
  if (const auto* d = std::get_if<doc::view_kind::Detail>(&view.kind)) {
    out.detail = true;
    out.centre = d->center;
    out.radius = d->radius;
    return out;
  }
  // At scale 0.5 a break from 100 to 200 keeps 8 / 0.5 = 16 and removes 84; one shorter than 16
  // removes 0. Empty or reversed breaks are dropped.
  for (const doc::ViewBreak& b : view.breaks)
    if (b.end > b.start)
      out.breaks.push_back({b.vertical, b.start, b.end, std::max(0.0, (b.end - b.start) - 8.0 / std::max(scale, 1e-9))});
  std::stable_sort(out.breaks.begin(), out.breaks.end(), [](const BreakSpan& a, const BreakSpan& b) { return a.start > b.start; });
  return out;
}

bool point_hits_outlines(const Outlines& o, Vec2 p) {
  for (const OutlineBox& b : o.boxes)
    if (p[0] >= b.min[0] && p[0] <= b.max[0] && p[1] >= b.min[1] && p[1] <= b.max[1]) return true;
  for (const Polyline2& line : o.polylines) {
    // A single point has no segment for the loop below, so it is tested here.
    if (line.size() == 1 && std::hypot(p[0] - line[0][0], p[1] - line[0][1]) <= 1.2) return true;
    for (std::size_t i = 1; i < line.size(); ++i)
      if (segment_distance(p, line[i - 1], line[i]) <= 1.2) return true;
  }
  // Only the ring counts: with radius 5, distances of about 3.8 to 6.2 from the centre hit, and
  // the centre itself misses.
  for (const OutlineCircle& c : o.circles)
    if (std::abs(std::hypot(p[0] - c.centre[0], p[1] - c.centre[1]) - c.radius) <= 1.2) return true;
  return false;
}

void push_arrow_segment(LineCollection& lines, Vec2 from, Vec2 to) {
  const double dx = to[0] - from[0], dy = to[1] - from[1];
  const double l = std::hypot(dx, dy);
  // The negated test also refuses a NaN length. From (0, 0) to (3, 4) the length is 5 and the
  // direction (0.6, 0.8).
  if (!(l > 0.5)) return;
  lines.lines.push_back({from, to});
  const double d = std::max(l, 1e-300);
  lines.arrowheads.push_back({to, {dx / d, dy / d}});
}

ViewGeometry polyline_bounds(std::vector<Polyline2> visible, std::vector<Polyline2> hidden) {
  ViewGeometry g;
  double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  double hi[2] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  bool any[2] = {false, false};
  for (const auto* list : {&visible, &hidden})
    for (const Polyline2& line : *list)
      for (const Vec2& p : line)
        for (int k = 0; k < 2; ++k)
          if (!std::isnan(p[k])) {
            // Each axis is judged by itself: a point with a NaN x still widens the y range.
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
            any[k] = true;
          }
  for (int k = 0; k < 2; ++k) {
    g.lower[k] = any[k] ? lo[k] : 0.0;
    g.upper[k] = any[k] ? hi[k] : 0.0;
  }
  // Moved only now, since the loop above reads both lists through pointers.
  g.visible = std::move(visible);
  g.hidden = std::move(hidden);
  return g;
}

ProjectedCircle project_face_on_circle(const doc::Frame& f, const Vec3& c, double radius) {
  // Depth along the view direction is dropped; keeping the radius holds only for a circle parallel
  // to the view plane.
  return {{c[0] * f.x[0] + c[1] * f.x[1] + c[2] * f.x[2], c[0] * f.y[0] + c[1] * f.y[1] + c[2] * f.y[2]}, radius};
}

SpaceCircle place_circle(const std::optional<Placement34>& placement, const SpaceCircle& circle) {
  SpaceCircle out = circle;
  if (placement) {
    const Vec3 c = rotate(*placement, circle.centre);
    out.centre = {c[0] + (*placement)[0][3], c[1] + (*placement)[1][3], c[2] + (*placement)[2][3]};
    out.axis = rotate(*placement, circle.axis);
  }
  // The floor avoids a division by zero: an axis of zero length stays zero.
  const double l = std::max(std::sqrt(out.axis[0] * out.axis[0] + out.axis[1] * out.axis[1] + out.axis[2] * out.axis[2]), 1e-300);
  out.axis = {out.axis[0] / l, out.axis[1] / l, out.axis[2] / l};
  return out;
}

}  // namespace vx::io
