/*
 * Turns world points into screen points and screen points back into world rays for one camera and
 * screen rect, and prepares polylines for drawing. The forward direction multiplies by the
 * view-projection matrix, then divides by w and scales into the rect; the reverse maps the point
 * to the -1 to 1 range and multiplies by the inverse matrix. That inverse is the only state kept
 * between calls, one per thread, and it is remade when the camera or rect changes. Polylines are
 * cut into runs of points, clipped to a rectangle and then split into dashes, each stage handing
 * on only runs of two points or more.
 */
#include "render/projection.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace vx::render {

namespace {

using F3 = std::array<float, 3>;

// The matrix is column-major: the element at a row and column is m[4 * column + row], and v is a
// column vector.
std::array<float, 4> transform(const Matrix4f& m, std::array<float, 4> v) {
  std::array<float, 4> r{};
  for (int row = 0; row < 4; ++row)
    r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  return r;
}

// The height is floored at 1 so that a collapsed rect gives a usable aspect instead of a division
// by zero.
Matrix4f view_projection(const OrbitCamera& camera, const ScreenRect& rect) {
  return projection_matrix(camera, rect.width / std::max(rect.height, 1.0f));
}

// Screen y grows downward, so clip y is subtracted from 1 where clip x is added to it. In an 800
// by 600 rect at the origin, clip (0.5, 0.5, 0, 1) lands at (600, 150).
Point2f to_screen(const std::array<float, 4>& c, const ScreenRect& rect) {
  // A point at or behind the eye has w of zero or less; the floor keeps the division finite and
  // its sign unchanged, but such a point lands at a meaningless, usually distant place. Callers
  // that care must test w first, as visible_point and project_segment do.
  const float q = std::max(c[3], 1e-6f);
  return {(c[0] / q + 1.0f) * 0.5f * rect.width + rect.x, (1.0f - c[1] / q) * 0.5f * rect.height + rect.y};
}

// Without a plane nothing is cut, and a point exactly on the plane is kept.
bool cut(const std::optional<SectionPlane>& plane, F3 p) {
  return plane && plane->normal[0] * p[0] + plane->normal[1] * p[1] + plane->normal[2] * p[2] > plane->offset;
}

}  // namespace

kernel::traits::ViewFrustum view_frustum(const OrbitCamera& camera, const ScreenRect& rect, float pixels_per_point) {
  kernel::traits::ViewFrustum out;
  const Matrix4f m = view_projection(camera, rect);
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) out.view_projection[column][row] = m[column * 4 + row];
  out.eye = camera_eye(camera);
  // The rect is in points, while this height is in pixels.
  out.viewport_height = rect.height * pixels_per_point;
  out.orthographic = camera.orthographic;
  out.ortho_distance = camera.distance;
  out.fov_y = camera.fov_y;
  out.near = camera.near;
  return out;
}

Matrix4f invert(const Matrix4f& m) {
  // Cofactors of the column-major matrix, as in the classic closed form.
  Matrix4f inv{};
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The first row of the undivided inverse times the first column of m gives the determinant, so
  // this must run before the entries are divided.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // A singular matrix yields all zeros. In screen_ray that makes w zero and the unprojected points
  // NaN, so the ray comes back without its valid flag.
  if (det == 0.0f || !std::isfinite(det)) return Matrix4f{};
  for (float& v : inv) v /= det;
  return inv;
}

namespace {

// Bit for bit: a camera or rect holding a NaN is still the same one, and -0 is not taken for 0.
template <class T>
bool same_bits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
// Compared field by field so that padding bytes in the struct cannot make equal cameras differ. A
// new camera field that affects the projection has to be added here, or inverse_view would return
// a stale matrix.
bool same_camera(const OrbitCamera& a, const OrbitCamera& b) {
  return same_bits(a.target, b.target) && same_bits(a.yaw, b.yaw) && same_bits(a.pitch, b.pitch) &&
         same_bits(a.roll, b.roll) && same_bits(a.distance, b.distance) && same_bits(a.fov_y, b.fov_y) &&
         same_bits(a.near, b.near) && same_bits(a.far, b.far) && a.orthographic == b.orthographic;
}

// The inverse of the last view asked on this thread: a pointer moving over a still view asks every ray
// of one matrix, and making and inverting it was more than half of a pick's time.
const Matrix4f& inverse_view(const OrbitCamera& camera, const ScreenRect& rect) {
  struct Kept {
    OrbitCamera camera;
    ScreenRect rect;
    Matrix4f inverse{};
    bool set = false;
  };
  thread_local Kept kept;
  // The set flag forces the first call to compute even if the camera asked for equals the default
  // one. The returned reference is overwritten by the next call on this thread with another view.
  if (!kept.set || !same_camera(kept.camera, camera) || !same_bits(kept.rect, rect)) {
    kept.inverse = invert(view_projection(camera, rect));
    kept.camera = camera;
    kept.rect = rect;
    kept.set = true;
  }
  return kept.inverse;
}

}  // namespace

Ray screen_ray(const OrbitCamera& camera, const ScreenRect& rect, Point2f point) {
  // With rect.x 100 and width 800, a point at x 500 gives 2 * 400 / 800 - 1 = 0, the middle of the
  // view.
  const float xn = 2.0f * (point[0] - rect.x) / std::max(rect.width, 1.0f) - 1.0f;
  const float yn = 1.0f - 2.0f * (point[1] - rect.y) / std::max(rect.height, 1.0f);
  const Matrix4f& inv = inverse_view(camera, rect);
  const auto unproject = [&](float z) {
    const auto v = transform(inv, {xn, yn, z, 1.0f});
    return F3{v[0] / v[3], v[1] / v[3], v[2] / v[3]};
  };
  // The ray starts at the point unprojected at depth 0, not at the eye, so distances along it are
  // measured from there.
  const F3 n = unproject(0.0f), f = unproject(1.0f);
  const F3 d{f[0] - n[0], f[1] - n[1], f[2] - n[2]};
  const float inv_len = 1.0f / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  Ray ray;
  ray.origin = n;
  // Coinciding points give an infinite inverse length, an overflowing difference gives zero and a
  // NaN stays NaN; none of them yields a direction.
  if (inv_len == 0.0f || !std::isfinite(inv_len)) return ray;
  ray.direction = {d[0] * inv_len, d[1] * inv_len, d[2] * inv_len};
  ray.valid = true;
  return ray;
}

std::optional<PointerRay> pointer_ray(const OrbitCamera& camera, const ScreenRect& rect, Point2f pointer) {
  const Ray ray = screen_ray(camera, rect, pointer);
  if (!ray.valid) return std::nullopt;
  PointerRay out{{ray.origin[0], ray.origin[1], ray.origin[2]}, {ray.direction[0], ray.direction[1], ray.direction[2]}};
  // The direction was normalized in float, so its length is measured again in double and the
  // rounding error divided out.
  const double length = std::sqrt(out.direction[0] * out.direction[0] + out.direction[1] * out.direction[1] +
                                  out.direction[2] * out.direction[2]);
  // One NaN or infinite coordinate makes the whole sum non-finite, so a single test covers all
  // three.
  if (!(length > 0) || !std::isfinite(length) || !std::isfinite(out.start[0] + out.start[1] + out.start[2]))
    return std::nullopt;
  for (double& c : out.direction) c /= length;
  return out;
}

Point2f project_point(const OrbitCamera& camera, const ScreenRect& rect, Point3f p) {
  return to_screen(transform(view_projection(camera, rect), {p[0], p[1], p[2], 1.0f}), rect);
}

std::optional<Point2f> visible_point(const OrbitCamera& camera, const ScreenRect& rect, Point3f p) {
  const auto clip = transform(view_projection(camera, rect), {p[0], p[1], p[2], 1.0f});
  // This is the floor to_screen uses, so a point that passes is divided by its real w. The negated
  // comparison also rejects NaN. A point outside the rect still counts as visible.
  if (!(clip[3] > 1e-6f)) return std::nullopt;
  return to_screen(clip, rect);
}

std::optional<std::pair<Point2f, Point2f>> project_segment(const OrbitCamera& camera, const ScreenRect& rect,
                                                           Point3f a, Point3f b) {
  const Matrix4f vp = view_projection(camera, rect);
  auto ca = transform(vp, {a[0], a[1], a[2], 1.0f});
  auto cb = transform(vp, {b[0], b[1], b[2], 1.0f});
  // Only a perspective view is clipped here; in an orthographic one both ends are projected as
  // they are.
  if (!camera.orthographic) {
    const float near = std::max(camera.near, 1e-6f);
    if (ca[3] < near && cb[3] < near) return std::nullopt;
    // Clip-space points are linear along the segment, so the cut can be made there.
    const auto toward = [](std::array<float, 4> from, std::array<float, 4> to, float t) {
      std::array<float, 4> r{};
      for (int i = 0; i < 4; ++i) r[i] = to[i] + t * (from[i] - to[i]);
      return r;
    };
    // One end is at or beyond near, as both being nearer has already returned, so the divisor is
    // not zero. With near 1 and w of -1 and 3, t is (3 - 1) / (3 + 1) = 0.5, and the moved end
    // gets w = 3 + 0.5 * (-1 - 3) = 1.
    if (ca[3] < near) ca = toward(ca, cb, (cb[3] - near) / (cb[3] - ca[3]));
    else if (cb[3] < near) cb = toward(cb, ca, (ca[3] - near) / (ca[3] - cb[3]));
  }
  return std::pair{to_screen(ca, rect), to_screen(cb, rect)};
}

Point3f screen_delta_to_world(const Viewport& viewport, const ScreenRect& rect, Point2f delta) {
  const OrbitCamera& c = viewport.camera;
  // World units per point at the orbit distance: the height seen there divided by the rect's
  // height. A 90 degree field of view at distance 10 over 500 points gives 20 / 500 = 0.04.
  const float m = std::tan(c.fov_y / 2.0f) * 2.0f * c.distance / std::max(rect.height, 1.0f);
  const F3 right = camera_view(c), up = camera_up(c);
  F3 r{};
  for (int i = 0; i < 3; ++i) r[i] = delta[0] * m * right[i] - delta[1] * m * up[i];
  return r;
}

std::vector<std::vector<Point2f>> edge_polyline_runs(const Viewport& viewport, const OrbitCamera& camera,
                                                     const ScreenRect& rect, std::uint32_t edge) {
  std::vector<std::vector<Point2f>> runs;
  if (edge >= viewport.edge_polylines.size()) return runs;
  const Matrix4f vp = view_projection(camera, rect);
  std::vector<Point2f> run;
  const auto flush = [&] {
    // A lone point draws no line and is dropped. The clear that follows also brings a moved-from
    // vector back to a known empty state.
    if (run.size() >= 2) runs.push_back(std::move(run));
    run.clear();
  };
  for (const auto& p : viewport.edge_polylines[edge]) {
    // A cut vertex ends the run at the last kept vertex; no point is added where the line crosses
    // the plane.
    if (cut(viewport.clip_plane, p)) {
      flush();
      continue;
    }
    run.push_back(to_screen(transform(vp, {p[0], p[1], p[2], 1.0f}), rect));
  }
  flush();
  return runs;
}

namespace {

// The parameters [t0, t1] of a -> b inside `clip`; false when nothing of it is.
bool liang_barsky(const ClipRect& clip, Point2f a, Point2f b, double& t0, double& t1) {
  t0 = 0.0;
  t1 = 1.0;
  for (int axis = 0; axis < 2; ++axis) {
    const double p0 = a[axis], d = static_cast<double>(b[axis]) - a[axis];
    const double lo = clip.min[axis], hi = clip.max[axis];
    // A segment parallel to this axis' sides is either wholly outside them or not limited by them,
    // and dividing by d would fail.
    if (d == 0.0) {
      if (p0 < lo || p0 > hi) return false;
      continue;
    }
    // For x from -5 to 15 in a clip of 0 to 10, these are 0.25 and 0.75. A segment running the
    // other way meets hi first, hence the swap.
    double ta = (lo - p0) / d, tb = (hi - p0) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  return t1 >= t0;
}

// The run must not be empty, as its first point is read. The pattern carries on across vertices:
// with dash 4 and gap 2, a straight run of length 10 gives dashes from 0 to 4 and from 6 to 10.
void dash_run(const std::vector<Point2f>& run, float dash, float gap, std::vector<std::vector<Point2f>>& out) {
  // A dash or gap that is not positive, NaN included, means a solid line. With both at zero the
  // loop below would never shorten the segment and so never end.
  if (!(dash > 0.0f) || !(gap > 0.0f)) {
    out.push_back(run);
    return;
  }
  bool on = true;
  float left = dash;  // of the current dash or gap
  std::vector<Point2f> current{run.front()};
  for (std::size_t i = 0; i + 1 < run.size(); ++i) {
    Point2f a = run[i];
    const Point2f b = run[i + 1];
    float length = std::hypot(b[0] - a[0], b[1] - a[1]);
    // Here length is what remains from a to b, and each pass moves a to the next change between
    // dash and gap.
    while (length > left) {
      const float t = left / length;
      a = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
      length -= left;
      if (on) {
        current.push_back(a);
        if (current.size() >= 2) out.push_back(std::move(current));
        current.clear();
      } else {
        current = {a};
      }
      on = !on;
      left = on ? dash : gap;
    }
    left -= length;
    if (on) current.push_back(b);
  }
  if (on && current.size() >= 2) out.push_back(std::move(current));
}

}  // namespace

// Appends to out without clearing it. Each segment is clipped alone and joined to the previous one
// where they meet, so the dash pattern runs on through vertices inside the clip but starts afresh
// with every new run.
void clip_polyline_shapes(const ClipRect& clip, const std::vector<Point2f>& points, float dash, float gap,
                          std::vector<std::vector<Point2f>>& out) {
  std::vector<Point2f> run;
  const auto end_run = [&] {
    if (run.size() >= 2) dash_run(run, dash, gap, out);
    run.clear();
  };
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point2f a = points[i], b = points[i + 1];
    // A NaN would pass liang_barsky, where max and min keep the old bounds on a failed comparison,
    // and would end up in the output.
    if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1])) {
      end_run();
      continue;
    }
    double t0 = 0.0, t1 = 1.0;
    if (!liang_barsky(clip, a, b, t0, t1)) {
      end_run();
      continue;
    }
    const auto at = [&](double t) {
      return Point2f{static_cast<float>(a[0] + t * (static_cast<double>(b[0]) - a[0])),
                     static_cast<float>(a[1] + t * (static_cast<double>(b[1]) - a[1]))};
    };
    const Point2f s = at(t0), e = at(t1);
    // The line left the clip and came back elsewhere. In a clip of 0 to 10, (5, 5), (15, 5), (5,
    // 8) leaves at (10, 5) and returns at (10, 6.5); joining those would draw a false line along
    // the border. The small tolerance absorbs rounding at a shared vertex.
    if (!run.empty() && std::hypot(s[0] - run.back()[0], s[1] - run.back()[1]) > 0.01f) end_run();
    if (run.empty()) run.push_back(s);
    run.push_back(e);
  }
  end_run();
}

}  // namespace vx::render
