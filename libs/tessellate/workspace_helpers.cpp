#include "tessellate/workspace_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pennox/i18n/text.hpp"
#include "tessellate/screen_points.hpp"

namespace vx::tessellate {
namespace {

double dist(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The nearest point of segment a-b to p, a when the segment has no length.
Point2 nearest_on_segment(Point2 a, Point2 b, Point2 p) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  if (len2 <= 2.220446049250313e-16) return a;
  const double u = std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2, 0.0, 1.0);
  return {a.x + u * vx, a.y + u * vy};
}

// The foot of the perpendicular from p on the line through a and b, a when they nearly coincide.
Point2 foot_on_line(Point2 a, Point2 b, Point2 p) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  if (len2 <= 2.220446049250313e-16) return a;
  const double u = ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2;
  return {a.x + u * vx, a.y + u * vy};
}

Point3 sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 cross(Point3 a, Point3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

}  // namespace

std::optional<PolylineHit> polyline_screen_distance(std::uint64_t id, const ScreenView& view, double x, double y,
                                                    std::span<const Point3> points) {
  if (points.size() < 2 || !view.projection) return std::nullopt;
  const ProjectionMatrix m = view_projection_for(view);
  std::vector<Point2> screen;
  screen.reserve(points.size());
  for (const Point3& p : points) {
    const ScreenPoint q =
        project_point(m, view, {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    screen.push_back({static_cast<double>(q[0]), static_cast<double>(q[1])});
  }
  const Point2 pointer{x, y};
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < screen.size(); ++i)
    best = std::min(best, dist(pointer, nearest_on_segment(screen[i], screen[i + 1], pointer)));
  return PolylineHit{id, best};
}

std::optional<SnapPoint> snap_target_closest_point(const SnapTarget& target, double x, double y) {
  const Point2 p{x, y};
  const auto& pts = target.points;
  if (pts.empty()) return std::nullopt;
  Point2 best = pts.front();
  if (target.infinite_line && pts.size() >= 2) {
    const double vx = pts[1].x - pts[0].x, vy = pts[1].y - pts[0].y;
    const double len2 = vx * vx + vy * vy;
    if (len2 > 0.0) {
      const double u = ((p.x - pts[0].x) * vx + (p.y - pts[0].y) * vy) / len2;
      best = {pts[0].x + u * vx, pts[0].y + u * vy};
    }
  } else {
    // The nearest of the perpendicular feet on the lines through consecutive points, as the sketch
    // snaps to its own curves.
    double d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const Point2 q = foot_on_line(pts[i], pts[i + 1], p);
      if (const double dq = dist(p, q); dq < d) {
        d = dq;
        best = q;
      }
    }
    if (target.circle) {
      const SnapCircle& c = *target.circle;
      const double r = dist(best, c.centre);
      if (r > 0.0)
        best = {c.centre.x + (best.x - c.centre.x) * c.radius / r, c.centre.y + (best.y - c.centre.y) * c.radius / r};
    }
  }
  return SnapPoint{dist(p, best), best};
}

std::optional<SnapHit> nearest_snap_target(std::span<const IndexedSnapTarget> targets, double x, double y,
                                           double snap_distance) {
  std::optional<SnapHit> best;
  for (const IndexedSnapTarget& t : targets) {
    if (t.target == nullptr) continue;
    const auto closest = snap_target_closest_point(*t.target, x, y);
    if (!closest || !(closest->distance < snap_distance)) continue;
    if (!best || closest->distance < best->distance) best = SnapHit{closest->distance, closest->point, t.index};
  }
  return best;
}

Point2 rotate_about(Point2 pivot, Point2 offset, double c, double s, Point2 p) {
  const double dx = p.x - pivot.x, dy = p.y - pivot.y;
  return {pivot.x + dx * c - dy * s + offset.x, pivot.y + dy * c + dx * s + offset.y};
}

Point2 scale_about(Point2 centre, double factor, Point2 p) {
  return {centre.x + factor * (p.x - centre.x), centre.y + factor * (p.y - centre.y)};
}

bool has_point_outside_splines(std::span<const sketch::PointId> points, std::span<const sketch::Spline> splines) {
  for (const sketch::PointId id : points) {
    const bool on_some = std::any_of(splines.begin(), splines.end(), [&](const sketch::Spline& spline) {
      return std::find(spline.points.begin(), spline.points.end(), id) != spline.points.end();
    });
    if (!on_some) return true;
  }
  return false;
}

std::size_t add_text(sketch::Sketch& s, sketch::PointId anchor, std::string content, double height) {
  sketch::Text text;
  text.anchor = anchor;
  text.content = std::move(content);
  text.height = height;
  text.angle = 0.0;
  text.font.clear();
  text.bold = false;
  text.italic = false;
  text.spacing = 1.0;
  text.path.reset();
  text.align = sketch::TextAlign::Left;
  text.line_spacing = 1.6;
  s.texts.push_back(std::move(text));
  return s.texts.size() - 1;
}

std::optional<Point3> faces_centroid(std::span<const kernel::adapter::FaceRecord> faces, std::size_t start,
                                     std::size_t end) {
  if (end <= start || end > faces.size()) return std::nullopt;
  double area = 0.0;
  Point3 sum;
  for (std::size_t i = start; i < end; ++i) {
    const auto& f = faces[i];
    area += f.area;
    sum = {sum.x + f.area * f.centroid.x, sum.y + f.area * f.centroid.y, sum.z + f.area * f.centroid.z};
  }
  if (!(area > 0.0)) return std::nullopt;
  return Point3{sum.x / area, sum.y / area, sum.z / area};
}

std::optional<Point3> face_tangent_direction(std::span<const kernel::adapter::FaceRecord> faces,
                                             std::span<const std::string> names, const TangentNormal& tangent,
                                             Point3 r, Point3 s, std::size_t face) {
  if (face >= faces.size()) return std::nullopt;
  const kernel::adapter::FaceRecord& f = faces[face];
  Point3 n = f.normal;
  if (face < names.size() && tangent)
    if (const auto found = tangent(names[face], f.centroid, r)) n = *found;
  Point3 v = cross(n, s);
  const double length = std::sqrt(dot(v, v));
  if (!(length > 0.0) || !std::isfinite(length)) return Point3{};
  v = {v.x / length, v.y / length, v.z / length};
  if (dot(sub(r, f.centroid), v) < 0.0) v = {-v.x, -v.y, -v.z};
  return v;
}

std::string projection_changed_message() {
  return std::string(i18n::model("la projection a change de nature", "the projection changed its kind"));
}

LinkResult projected_point_result(Point3 origin, Point3 x_axis, Point3 y_axis, Point3 point) {
  const Point3 d = sub(point, origin);
  return LinkResult{{Point2{dot(d, x_axis), dot(d, y_axis)}}};
}

}  // namespace vx::tessellate
