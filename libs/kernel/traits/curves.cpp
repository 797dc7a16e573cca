/*
 * Recognises exchange file formats from name endings, reverses profile curves and finds where a
 * space curve starts. The two curve functions dispatch with std::visit to a visitor that has one
 * overload for each curve type, so a new type needs its own overload there.
 */
#include "kernel/traits/curves.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vx::kernel::traits {

std::optional<FileFormat> exchange_format_from_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string lower(name);
  for (char& c : lower) {
    // Lowers ASCII letters only, independent of the locale; other bytes pass unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The shortest endings have four characters, so a bare ".stl" is accepted.
  if (lower.size() < 4) return std::nullopt;
  const auto ends = [&](std::string_view tail) {
    // The size test comes first because the unsigned subtraction would wrap for a name shorter
    // than the tail.
    return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (ends(".step") || ends(".stp")) return FileFormat::Step;
  if (ends(".iges") || ends(".igs")) return FileFormat::Iges;
  if (ends(".stl")) return FileFormat::Stl;
  return std::nullopt;
}

namespace {

struct Reverser {
  ProfileCurve operator()(const profile::Line& c) const { return profile::Line{c.end, c.start}; }
  ProfileCurve operator()(const profile::Arc& c) const { return profile::Arc{c.end, c.mid, c.start}; }
  ProfileCurve operator()(const profile::Circle& c) const {
    return profile::Circle{c.centre, c.radius, !c.clockwise};
  }
  ProfileCurve operator()(const profile::Polyline& c) const {
    return profile::Polyline{{c.points.rbegin(), c.points.rend()}};
  }
  ProfileCurve operator()(const profile::Bezier& c) const {
    // Weights are reversed along with the points so that each stays with its own pole.
    return profile::Bezier{{c.points.rbegin(), c.points.rend()}, {c.weights.rbegin(), c.weights.rend()}};
  }
  ProfileCurve operator()(const profile::Spline& c) const {
    profile::Spline out{{c.points.rbegin(), c.points.rend()}, {}, c.degree, c.periodic};
    // Mirrored inside the same parameter range, so the knots stay non-decreasing.
    const std::size_t m = c.knots.size();
    out.knots.reserve(m);
    for (std::size_t i = 0; i < m; ++i) {
      // Knots 0, 0, 1, 3, 3 become 0, 0, 2, 3, 3. Without knots the loop never runs, so front()
      // and back() are not called on an empty list.
      out.knots.push_back((c.knots.front() + c.knots.back()) - c.knots[m - 1 - i]);
    }
    return out;
  }
  ProfileCurve operator()(const profile::Ellipse& c) const {
    return profile::Ellipse{c.centre, c.major, c.minor, !c.clockwise};
  }
};

struct StartOf {
  std::optional<Point3> operator()(const space::Line& c) const { return c.start; }
  std::optional<Point3> operator()(const space::Arc& c) const { return c.start; }
  std::optional<Point3> operator()(const space::Spline& c) const {
    if (c.points.empty()) return std::nullopt;
    return c.points.front();
  }
  std::optional<Point3> operator()(const space::Circle& c) const {
    const Point3& a = c.axis;
    // Takes x as the helper direction unless the axis is close to it, so that the part
    // perpendicular to the axis keeps a usable length. The projection assumes a unit axis: for (0,
    // 0, 1) the start is the centre plus the radius along x.
    const Point3 h = std::abs(a.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
    const double d = h.x * a.x + h.y * a.y + h.z * a.z;
    Point3 v{h.x - d * a.x, h.y - d * a.y, h.z - d * a.z};
    const double len = std::max(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1e-300);
    return Point3{c.centre.x + c.radius * v.x / len, c.centre.y + c.radius * v.y / len,
                  c.centre.z + c.radius * v.z / len};
  }
};

}  // namespace

ProfileCurve reverse_profile_curve(const ProfileCurve& curve) { return std::visit(Reverser{}, curve); }

// Empty only for a spline without points.
std::optional<Point3> path_curve_start(const SpaceCurve& curve) { return std::visit(StartOf{}, curve); }

}  // namespace vx::kernel::traits
