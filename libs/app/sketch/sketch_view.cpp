/*
 * Maps viewport pixels to sketch coordinates and back, and keeps the camera, sampling settings and
 * picking consistent with that mapping. prepare_sketch_view comes first in a frame: it stores the
 * plane and viewport, refits the camera when needed, and then derives pixels_per_unit, the visible
 * box and the tolerance on the editor. Curve sampling and picking read those stored fields, so
 * they work at the scale of the last preparation. Going to the screen multiplies by the camera
 * matrix; coming back inverts that matrix and intersects a ray with the plane.
 */
#include "app/sketch/sketch_view.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/sketch/snap_detail.hpp"
#include "render/camera_ops.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/polylines/sketch_outline.hpp"
#include "tessellate/sketch_fine.hpp"

namespace vx::app {

namespace {

using V3 = std::array<double, 3>;

V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 add(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 scale(V3 a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

// A plane as its origin `o` and two in-plane directions. Sketch coordinates are read back as plain
// dot products with `u` and `v`, which matches o + x*u + y*v only while the two are perpendicular
// unit vectors.
struct Frame {
  V3 o, u, v;
};

Frame frame_of(const SketchPlaneFrame& p) { return {{p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]}}; }

using M4 = std::array<double, 16>;  // column by column

// Multiplies matrix by column vector; the entry at (row, col) sits at m[col * 4 + row], the layout
// that invert and view_projection also use.
std::array<double, 4> mul(const M4& m, std::array<double, 4> x) {
  std::array<double, 4> r{};
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r[row] += m[col * 4 + row] * x[col];
  return r;
}

// Returns none for a singular or non-finite matrix, which screen_to_sketch passes on as "no
// point".
std::optional<M4> invert(const M4& m) {
  // Gauss-Jordan on [m | I], rows of the row-major view.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[c * 4 + r];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    // The largest entry of the column becomes the pivot, so a zero or tiny diagonal entry does not
    // spoil an otherwise invertible matrix.
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    // The negated comparison also catches NaN, which compares false with everything and would slip
    // through a plain `== 0.0` test.
    if (!(std::abs(a[pivot][c]) > 0.0) || !std::isfinite(a[pivot][c])) return std::nullopt;
    if (pivot != c)
      for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
    // Copied first because the loop overwrites a[c][c] at k == c; dividing by the entry itself
    // would leave the later columns unscaled. `f` below is copied for the same reason.
    const double d = a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] /= d;
    // Rows above the pivot are cleared as well as those below, so the left half ends as the
    // identity and the right half is the inverse, with no back substitution.
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      if (f == 0.0) continue;
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  M4 out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[c * 4 + r] = a[r][c + 4];
  return out;
}

// The height is floored at 1 so that an empty viewport gives a finite aspect. The float matrix is
// widened to double here, which lets invert work in double precision.
M4 view_projection(const SketchEditor& e, const ViewRect& rect) {
  const float width = rect[2] - rect[0];
  const float height = rect[3] - rect[1];
  const render::Matrix4f m = render::projection_matrix(e.camera, width / std::max(height, 1.0f));
  M4 out{};
  for (std::size_t i = 0; i < 16; ++i) out[i] = m[i];
  return out;
}

// Drops the part of the target's offset that lies along the normal, so it gives a point even when
// the pointer's ray finds none.
sketch::DVec2 target_on_plane(const SketchEditor& e) {
  const Frame f = frame_of(e.plane);
  const V3 t{e.camera.target[0], e.camera.target[1], e.camera.target[2]};
  const V3 d = sub(t, f.o);
  return {dot(d, f.u), dot(d, f.v)};
}

}  // namespace

// Projects onto the segment and clamps to its ends. For p (5, 3) and the segment (0, 0)-(4, 0), t
// is 20/16 = 1.25, clamped to 1, and the distance is measured to (4, 0): about 3.16. A segment of
// practically no length counts as the point `a`.
double distance_to_segment(sketch::DVec2 p, sketch::DVec2 a, sketch::DVec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= 2.2204460492503131e-16) return std::hypot(p.x - a.x, p.y - a.y);
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

namespace {

// An empty polyline is infinitely far away, so it can never win a nearest search; a single point
// is measured directly because it has no segment.
double distance_to_polyline(sketch::DVec2 p, const std::vector<sketch::DVec2>& points) {
  double best = std::numeric_limits<double>::infinity();
  if (points.size() == 1) return std::hypot(p.x - points[0].x, p.y - points[0].y);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) best = std::min(best, distance_to_segment(p, points[i], points[i + 1]));
  return best;
}

}  // namespace

std::optional<sketch::DVec2> screen_to_sketch(const SketchEditor& e, float x, float y, const ViewRect& rect) {
  const double width = rect[2] - rect[0];
  const double height = rect[3] - rect[1];
  // Pixels become normalised coordinates from -1 to 1, with y flipped since pixels grow downwards:
  // the top left corner gives (-1, 1), the centre (0, 0).
  const double nx = (x - rect[0]) * 2.0 / std::max(width, 1.0) - 1.0;
  const double ny = 1.0 - (y - rect[1]) * 2.0 / std::max(height, 1.0);
  const auto inverse = invert(view_projection(e, rect));
  if (!inverse) return std::nullopt;
  // The division by h[3] undoes the perspective. Depths 0 and 1 give two points on the pointer's
  // ray, and their difference its direction.
  const auto unproject = [&](double z) -> V3 {
    const auto h = mul(*inverse, {nx, ny, z, 1.0});
    return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
  };
  const V3 n0 = unproject(0.0);
  const V3 f0 = unproject(1.0);
  V3 d = sub(f0, n0);
  const double len = std::sqrt(dot(d, d));
  // A ray without a usable direction becomes the zero vector, which the parallel test below then
  // turns into none.
  d = (len > 0.0 && std::isfinite(len)) ? scale(d, 1.0 / len) : V3{0, 0, 0};
  const Frame f = frame_of(e.plane);
  const V3 normal = cross(f.u, f.v);
  const double along = dot(d, normal);
  // `along` is the cosine between ray and normal when the plane's axes are unit and perpendicular.
  // Near zero the ray runs along the plane and the division would explode; the negated form
  // refuses NaN too.
  if (!(std::abs(along) >= 1e-9)) return std::nullopt;
  const double t = dot(sub(f.o, n0), normal) / along;
  // The ray starts at the depth 0 point, so a negative t is a crossing behind it.
  if (!(t >= 0.0)) return std::nullopt;
  const V3 hit = sub(add(n0, scale(d, t)), f.o);
  return sketch::DVec2{dot(hit, f.u), dot(hit, f.v)};
}

sketch::DVec2 pointer_sketch_point(const SketchEditor& e, float x, float y, const ViewRect& rect) {
  if (auto p = screen_to_sketch(e, x, y, rect)) return *p;
  return target_on_plane(e);
}

tessellate::PlaneFrame sketch_plane_frame(const SketchEditor& e) {
  const SketchPlaneFrame& p = e.plane;
  return {{p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]}};
}

// The camera is captured by value, so the projection function keeps giving this view's matrix
// after the editor's camera moves.
tessellate::ScreenView sketch_screen_view(const SketchEditor& e, const ViewRect& rect) {
  tessellate::ScreenView view;
  view.projection = [camera = e.camera](float aspect) {
    const render::Matrix4f m = render::projection_matrix(camera, aspect);
    tessellate::ProjectionMatrix columns{};
    for (std::size_t c = 0; c < 4; ++c)
      for (std::size_t r = 0; r < 4; ++r) columns[c][r] = m[c * 4 + r];
    return columns;
  };
  view.rect_min = {rect[0], rect[1]};
  view.rect_max = {rect[2], rect[3]};
  return view;
}

// Only the rectangle of the view is filled in: the matrix comes from the stored view_projection
// and is not computed again for each point.
ScreenPoint SketchScreenMap::operator()(double u, double v) const {
  const SketchPlaneFrame& p = plane;
  const tessellate::PlaneFrame frame{{p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]}};
  tessellate::ScreenView view;
  view.rect_min = {rect[0], rect[1]};
  view.rect_max = {rect[2], rect[3]};
  return tessellate::project_point(view_projection, view, tessellate::plane_point(frame, u, v));
}

// Compares exactly; the smallest change of camera, plane or rectangle makes the map stale and
// calls for a new one.
bool SketchScreenMap::matches(const SketchEditor& e, const ViewRect& r) const {
  return rect == r && plane == e.plane && camera == e.camera;
}

SketchScreenMap sketch_screen_map(const SketchEditor& e, const ViewRect& rect) {
  return {e.camera, e.plane, rect, tessellate::view_projection_for(sketch_screen_view(e, rect))};
}

// Builds a whole map for one point. A loop over many points should make one SketchScreenMap and
// call that instead.
ScreenPoint sketch_to_screen(const SketchEditor& e, double u, double v, const ViewRect& rect) {
  return sketch_screen_map(e, rect)(u, v);
}

// Measures on screen how long a step of one unit is along each axis at the view's centre and
// averages the two. Steps of 40 and 60 pixels give 50 pixels per unit, hence a tolerance of 0.2 /
// 50 = 0.004 and a box margin of 16 / 50 = 0.32.
void update_view_metrics(SketchEditor& e, const ViewRect& rect) {
  const float cx = (rect[0] + rect[2]) * 0.5f;
  const float cy = (rect[1] + rect[3]) * 0.5f;
  const sketch::DVec2 c = pointer_sketch_point(e, cx, cy, rect);
  const ScreenPoint s0 = sketch_to_screen(e, c.x, c.y, rect);
  const ScreenPoint su = sketch_to_screen(e, c.x + 1.0, c.y, rect);
  const ScreenPoint sv = sketch_to_screen(e, c.x, c.y + 1.0, rect);
  const double du = std::hypot(su[0] - s0[0], su[1] - s0[1]);
  const double dv = std::hypot(sv[0] - s0[0], sv[1] - s0[1]);
  double p = (du + dv) * 0.5;
  // Replaced before the clamp, since std::clamp hands NaN back unchanged and it would spread into
  // every later reach and tolerance.
  if (!std::isfinite(p)) p = 0.001;
  p = std::clamp(p, 0.001, 100000.0);
  e.pixels_per_unit = static_cast<float>(p);
  std::optional<sketch::DVec2> corners[4] = {
      screen_to_sketch(e, rect[0], rect[1], rect), screen_to_sketch(e, rect[2], rect[1], rect),
      screen_to_sketch(e, rect[2], rect[3], rect), screen_to_sketch(e, rect[0], rect[3], rect)};
  // In a tilted view some corner rays can miss the plane. The visible part then has no box, and
  // sampling goes on without a clip rectangle.
  if (std::all_of(std::begin(corners), std::end(corners), [](const auto& k) { return k.has_value(); })) {
    sketch::DVec2 lo = *corners[0], hi = *corners[0];
    for (const auto& k : corners) {
      lo = {std::min(lo.x, k->x), std::min(lo.y, k->y)};
      hi = {std::max(hi.x, k->x), std::max(hi.y, k->y)};
    }
    const double grow = 16.0 / p;
    e.sampling.box_valid = true;
    e.sampling.box_min = {lo.x - grow, lo.y - grow};
    e.sampling.box_max = {hi.x + grow, hi.y + grow};
  } else {
    e.sampling.box_valid = false;
    e.sampling.box_min = {};
    e.sampling.box_max = {};
  }
  e.sampling.tolerance = 0.2 / p;
}

namespace {

// The sketch's own points, finite, without the origin and the axes' far ends, and the corners of each
// text's outline box: a text's anchor alone left its letters out of the framing.
std::vector<sketch::DVec2> framed_points(const sketch::Sketch& s) {
  std::vector<sketch::DVec2> out;
  const auto keep = [&](sketch::DVec2 p) {
    if (std::isfinite(p.x) && std::isfinite(p.y)) out.push_back(p);
  };
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    if (i == s.origin.index) continue;
    // The axis lines are looked up with a bounds check, so a sketch without valid axes simply
    // skips nothing here.
    if (s.axes.first.index < s.lines.size() && i == s.lines[s.axes.first.index].b.index) continue;
    if (s.axes.second.index < s.lines.size() && i == s.lines[s.axes.second.index].b.index) continue;
    keep(s.points[i].pos);
  }
  for (std::size_t t = 0; t < s.texts.size(); ++t) {
    if (s.texts[t].anchor.index >= s.points.size()) continue;
    if (const auto box = sketch::text_bounds(s, t)) {
      keep({box->min_x, box->min_y});
      keep({box->max_x, box->min_y});
      keep({box->max_x, box->max_y});
      keep({box->min_x, box->max_y});
    }
  }
  return out;
}

}  // namespace

std::vector<std::array<float, 3>> sketch_framed_model_points(const SketchEditor& e) {
  const Frame f = frame_of(e.plane);
  std::vector<std::array<float, 3>> out;
  for (const sketch::DVec2 p : framed_points(e.sketch)) {
    const V3 at = add(f.o, add(scale(f.u, p.x), scale(f.v, p.y)));
    out.push_back({static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])});
  }
  return out;
}

std::vector<std::array<float, 3>> sketch_framed_points_and_labels(const SketchEditor& e, const ViewRect& rect) {
  std::vector<std::array<float, 3>> out = sketch_framed_model_points(e);
  const Frame f = frame_of(e.plane);
  for (const auto& label : e.label_rects) {
    // Label rectangles are in viewport pixels, so their corners go back through the camera. This
    // holds only for the camera and `rect` they were drawn with; corners whose ray misses the
    // plane are dropped.
    const auto& [x0, y0, x1, y1] = label.rect;
    for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
      const std::optional<sketch::DVec2> p = screen_to_sketch(e, x, y, rect);
      if (!p) continue;
      const V3 at = add(f.o, add(scale(f.u, p->x), scale(f.v, p->y)));
      out.push_back({static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])});
    }
  }
  return out;
}

void fit_sketch_camera(SketchEditor& e, const ViewRect& rect) {
  double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  double hi[2] = {-lo[0], -lo[1]};
  const std::vector<sketch::DVec2> points = framed_points(e.sketch);
  const bool any = !points.empty();
  for (const sketch::DVec2 p : points) {
    lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
  }
  sketch::DVec2 center{0, 0};
  // Extents are at least 1 here and below, so a sketch with a single point still gets a sensible
  // distance instead of a camera sitting on that point.
  double ext_u = e.default_extent > 1.0 ? e.default_extent : 1.0;
  double ext_v = ext_u;
  if (any) {
    center = {(lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5};
    ext_u = std::max(hi[0] - lo[0], 1.0);
    ext_v = std::max(hi[1] - lo[1], 1.0);
  }
  const Frame f = frame_of(e.plane);
  std::array<float, 3> n{static_cast<float>(f.u[1] * f.v[2] - f.u[2] * f.v[1]),
                         static_cast<float>(f.u[2] * f.v[0] - f.u[0] * f.v[2]),
                         static_cast<float>(f.u[0] * f.v[1] - f.u[1] * f.v[0])};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len > 0.0f && std::isfinite(len)) n = {n[0] / len, n[1] / len, n[2] / len};
  else n = {0.0f, 0.0f, 0.0f};
  // The pitch and yaw point the camera along the plane's normal. A normal of (0, 0, 1) gives a
  // pitch of a quarter turn.
  e.camera.pitch = std::asin(std::clamp(n[2], -1.0f, 1.0f));
  // The eye sits along the normal: with the camera's eye at (cos yaw, sin yaw) about its target.
  e.camera.yaw = std::hypot(n[0], n[1]) < 0.001f ? -std::numbers::pi_v<float> / 2.0f : std::atan2(n[1], n[0]);
  e.camera.roll = 0.0f;
  const V3 target = add(f.o, add(scale(f.u, center.x), scale(f.v, center.y)));
  e.camera.target = {static_cast<float>(target[0]), static_cast<float>(target[1]), static_cast<float>(target[2])};
  const double width = rect[2] - rect[0];
  const double height = rect[3] - rect[1];
  const double aspect = width / std::max(height, 1.0);
  // Half the height to show, with a 1.4 margin; the width counts by the height it needs at this
  // aspect. Extents of 10 by 4 at aspect 2 give max(4, 5) = 5, so h = 3.5.
  const double h = 0.5 * 1.4 * std::max(ext_v, ext_u / std::max(aspect, 0.001));
  const double distance = std::clamp(h / std::tan(e.camera.fov_y / 2.0), 0.001, 1e6);
  e.camera.distance = static_cast<float>(distance);
  // The clip range follows the distance, so small and large sketches both stay inside it: a
  // distance of 100 gives 0.1 to 10000.
  e.camera.near = static_cast<float>(std::max(0.001 * distance, 0.01));
  e.camera.far = static_cast<float>(100.0 * distance);
  e.camera_fitted = true;
}

// A coordinate counts as changed only when both its bits and its value differ. The bit test keeps
// an unchanged NaN from refitting the camera at every frame; the value test treats 0.0 and -0.0 as
// equal.
void set_sketch_plane(SketchEditor& e, const SketchPlaneFrame& plane) {
  for (std::size_t i = 0; i < plane.size(); ++i)
    if (std::bit_cast<std::uint64_t>(plane[i]) != std::bit_cast<std::uint64_t>(e.plane[i]) && !(plane[i] == e.plane[i])) {
      e.plane = plane;
      e.camera_fitted = false;
      return;
    }
}

// The fit must precede the metrics, which are measured through the camera. In a viewport that is
// too small the plane and rectangle are still stored, and camera_fitted stays false after a plane
// change, so the fit happens at the first usable size.
bool prepare_sketch_view(SketchEditor& e, const SketchPlaneFrame& plane, const ViewRect& rect) {
  set_sketch_plane(e, plane);
  e.viewport_rect = rect;
  if (rect[2] - rect[0] < 8.0f || rect[3] - rect[1] < 8.0f) return false;
  if (!e.camera_fitted) fit_sketch_camera(e, rect);
  update_view_metrics(e, rect);
  return true;
}

kernel::traits::FixedTolerance sketch_fine_policy(const SketchEditor& e) {
  kernel::traits::FixedTolerance policy;
  policy.tolerance = e.sampling.tolerance;
  if (e.sampling.box_valid)
    policy.clip = kernel::traits::ClipRect{e.sampling.box_min.x, e.sampling.box_min.y, e.sampling.box_max.x,
                                           e.sampling.box_max.y};
  return policy;
}

namespace {

std::vector<sketch::DVec2> to_dvec(const std::vector<kernel::traits::Point2>& points) {
  std::vector<sketch::DVec2> out;
  out.reserve(points.size());
  for (const kernel::traits::Point2& p : points) out.push_back({p.x, p.y});
  return out;
}

bool has_point(const sketch::Sketch& s, sketch::PointId p) { return p.index < s.points.size(); }

}  // namespace

// Only wraps the index in the matching id type; whether such a curve exists is not checked here.
std::optional<sketch::PathCurve> item_curve(SketchItemKind kind, std::uint64_t i) {
  switch (kind) {
    case SketchItemKind::Line: return sketch::LineId{i};
    case SketchItemKind::Circle: return sketch::CircleId{i};
    case SketchItemKind::Arc: return sketch::ArcId{i};
    case SketchItemKind::Spline: return sketch::SplineId{i};
    case SketchItemKind::Ellipse: return sketch::EllipseId{i};
    case SketchItemKind::Conic: return sketch::ConicId{i};
    default: return std::nullopt;
  }
}

std::vector<sketch::DVec2> fine_curve_polyline(const SketchEditor& e, SketchItemKind kind, std::uint64_t i) {
  const std::optional<sketch::PathCurve> curve = item_curve(kind, i);
  if (!curve) return {};
  return tessellate::entity_display_polyline(e.sketch, *curve, sketch_fine_policy(e));
}

std::vector<std::vector<sketch::DVec2>> fine_text_contours(const SketchEditor& e, std::size_t text) {
  std::vector<std::vector<sketch::DVec2>> out;
  if (text >= e.sketch.texts.size() || !has_point(e.sketch, e.sketch.texts[text].anchor)) return out;
  for (const auto& contour : sketch::text_outline_polylines(e.sketch, text, sketch_fine_policy(e)))
    out.push_back(to_dvec(contour));
  return out;
}

// There is no early exit, so where text boxes overlap the one latest in the list wins.
std::optional<SketchItem> text_under(const sketch::Sketch& s, double u, double v, double reach) {
  std::optional<SketchItem> hit;
  for (std::size_t i = 0; i < s.texts.size(); ++i) {
    if (s.texts[i].anchor.index >= s.points.size()) continue;
    const auto box = sketch::text_bounds(s, i);
    if (box && u >= box->min_x - reach && u <= box->max_x + reach && v >= box->min_y - reach &&
        v <= box->max_y + reach)
      hit = SketchItem{SketchItemKind::Text, i};
  }
  return hit;
}

std::optional<SketchItem> pick_sketch_item_scan(const SketchEditor& e, double u, double v) {
  const sketch::Sketch& s = e.sketch;
  // Sketch units per pixel, doubled for touch. At 50 pixels per unit the point reach is 14 / 50 =
  // 0.28 and the curve reach 0.18.
  const double unit = (e.touch_seen ? 2.0 : 1.0) / e.pixels_per_unit;
  const sketch::DVec2 at{u, v};
  const auto is_axis_end = [&](std::size_t i) {
    return (s.axes.first.index < s.lines.size() && i == s.lines[s.axes.first.index].b.index) ||
           (s.axes.second.index < s.lines.size() && i == s.lines[s.axes.second.index].b.index);
  };

  // Points: the nearest within reach wins at once.
  {
    const double reach = 14.0 * unit;
    std::optional<std::size_t> best;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      // Only the axes' far ends are left out; the origin can be picked like any other point.
      if (is_axis_end(i)) continue;
      const double d = std::hypot(s.points[i].pos.x - u, s.points[i].pos.y - v);
      if (d < reach && d < best_d) best = i, best_d = d;
    }
    if (best) return SketchItem{SketchItemKind::Point, *best};
  }

  const double reach = 9.0 * unit;
  double d = std::numeric_limits<double>::infinity();
  std::optional<SketchItem> hit;
  const auto offer = [&](double dist, SketchItemKind kind, std::size_t i) {
    // The strict comparison lets the item offered first keep a tie.
    if (dist < reach && dist < d) d = dist, hit = SketchItem{kind, i};
  };
  for (std::size_t i = 0; i < s.circles.size(); ++i) {
    const auto& c = s.circles[i];
    if (c.center.index >= s.points.size()) continue;
    const sketch::DVec2 p = s.points[c.center.index].pos;
    // Circles are measured by centre and radius, without going through a polyline.
    offer(std::abs(std::hypot(p.x - u, p.y - v) - c.radius), SketchItemKind::Circle, i);
  }
  // The fine polylines that are drawn, so that a click on the drawn curve at any zoom finds it.
  const auto curves = [&](std::size_t count, SketchItemKind kind) {
    for (std::size_t i = 0; i < count; ++i)
      if (const auto poly = fine_curve_polyline(e, kind, i); !poly.empty()) offer(distance_to_polyline(at, poly), kind, i);
  };
  curves(s.arcs.size(), SketchItemKind::Arc);
  curves(s.splines.size(), SketchItemKind::Spline);
  curves(s.ellipses.size(), SketchItemKind::Ellipse);
  curves(s.conics.size(), SketchItemKind::Conic);
  // A text does not set `d`, which is still infinite here, so any line within reach offered below
  // replaces it, while a curve hit above keeps the text out.
  if (!hit) hit = text_under(s, u, v, reach);
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    const auto& l = s.lines[i];
    if (l.a.index >= s.points.size() || l.b.index >= s.points.size()) continue;
    offer(distance_to_segment(at, s.points[l.a.index].pos, s.points[l.b.index].pos), SketchItemKind::Line, i);
  }
  if (hit) return hit;
  // The axes are tested by coordinate, the first as v = 0 and the second as u = 0. With a reach of
  // 0.18, (3, 0.1) gives the first and (0.1, 3) the second; near the origin the closer one wins,
  // and a tie goes to the first.
  if (std::abs(u) >= std::abs(v) && std::abs(v) < reach) return SketchItem{SketchItemKind::Line, s.axes.first.index};
  if (std::abs(u) < reach) return SketchItem{SketchItemKind::Line, s.axes.second.index};
  return std::nullopt;
}

}  // namespace vx::app
