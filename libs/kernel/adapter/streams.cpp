/*
 * Flattens sketch curves into one run of doubles in model space. encode_regions first gathers the
 * curve ends of its regions into one EndSnap, then writes the loops from snapped copies;
 * encode_path_2d writes its curves as given. Both compute the placement normal once and hand the
 * curves to encode_profile_curve, where the variant's type picks the Encoder overload. The stream
 * has no separators, so a reader finds its way by the record kinds and counts, and their order
 * here must match what it expects.
 */
#include "kernel/adapter/streams.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "kernel/adapter/messages.hpp"

namespace vx::kernel::adapter {

using kernel::traits::Placement;
using kernel::traits::Point2;
using kernel::traits::Point3;
namespace profile = kernel::traits::profile;

// Unit axes at right angles give a unit normal: (1,0,0) and (0,1,0) give (0,0,1), and swapping
// them flips it. Other axes give another length, and extrude multiplies its depth by this vector,
// so that length would scale the sweep.
Point3 placement_normal(const Placement& p) {
  const Point3& a = p.x_axis;
  const Point3& b = p.y_axis;
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point3 place_vector(const Placement& p, Point2 v) {
  return {v.x * p.x_axis.x + v.y * p.y_axis.x, v.x * p.x_axis.y + v.y * p.y_axis.y,
          v.x * p.x_axis.z + v.y * p.y_axis.z};
}

Point3 place_point(const Placement& p, Point2 v) {
  const Point3 d = place_vector(p, v);
  return {p.origin.x + d.x, p.origin.y + d.y, p.origin.z + d.z};
}

namespace {

void put(CurveStream& s, Point3 p) { s.insert(s.end(), {p.x, p.y, p.z}); }
void put(CurveStream& s, double v) { s.push_back(v); }
void put_count(CurveStream& s, std::size_t n) { s.push_back(static_cast<double>(n)); }
Point3 negated(Point3 p) { return {-p.x, -p.y, -p.z}; }

// Holds references to the stream and placement, so it must not outlive the call that builds it.
// The reserved sizes are the record's own length: an arc takes 1 for its kind and 3 x 3 for its
// points, 10 in all.
struct Encoder {
  CurveStream& s;
  const Placement& placement;
  Point3 normal;

  void points(const std::vector<Point2>& pts) const {
    put_count(s, pts.size());
    for (const Point2& p : pts) put(s, place_point(placement, p));
  }
  void operator()(const profile::Line& c) const {
    s.reserve(s.size() + 7);
    put(s, 0.0);
    put(s, place_point(placement, c.start));
    put(s, place_point(placement, c.end));
  }
  void operator()(const profile::Arc& c) const {
    s.reserve(s.size() + 10);
    put(s, 1.0);
    put(s, place_point(placement, c.start));
    put(s, place_point(placement, c.mid));
    put(s, place_point(placement, c.end));
  }
  void operator()(const profile::Circle& c) const {
    s.reserve(s.size() + 8);
    put(s, 2.0);
    put(s, place_point(placement, c.centre));
    put(s, c.clockwise ? negated(normal) : normal);
    put(s, c.radius);
  }
  void operator()(const profile::Polyline& c) const {
    s.reserve(s.size() + 2 + 3 * c.points.size());
    put(s, 3.0);
    points(c.points);
  }
  void operator()(const profile::Bezier& c) const {
    s.reserve(s.size() + 3 + 3 * c.points.size() + c.weights.size());
    put(s, 4.0);
    points(c.points);
    // The weight count is written even when it is 0, so a record without weights can still be told
    // from one with them.
    put_count(s, c.weights.size());
    s.insert(s.end(), c.weights.begin(), c.weights.end());
  }
  void operator()(const profile::Spline& c) const {
    s.reserve(s.size() + 5 + 3 * c.points.size() + c.knots.size());
    put(s, 5.0);
    points(c.points);
    put(s, static_cast<double>(c.degree));
    put(s, c.periodic ? 1.0 : 0.0);
    put_count(s, c.knots.size());
    s.insert(s.end(), c.knots.begin(), c.knots.end());
  }
  void operator()(const profile::Ellipse& c) const {
    s.reserve(s.size() + 12);
    put(s, 6.0);
    put(s, place_point(placement, c.centre));
    put(s, c.clockwise ? negated(normal) : normal);
    put(s, place_vector(placement, c.major));
    // The major vector goes out with its own length, and the length follows as a separate number:
    // (3, 4) gives 5. It is measured in sketch coordinates, so it matches the placed vector when
    // the axes are unit length and perpendicular.
    put(s, std::sqrt(c.major.x * c.major.x + c.major.y * c.major.y));
    put(s, c.minor);
  }
};

// The ends of a profile's curves, axis by axis: coordinates within kEndSnap of each other are made one,
// the one most ends share. A sketch solved a hair off square (a corner a nanometre off, lines drawn one by
// one whose ends meet a nanometre apart) gives faces a hair off square, whose blend the kernel makes an
// invalid solid of; its ends put square and joined give the faces the sketch meant.
constexpr double kEndSnap = 1e-7;

// x and y have separate tables, each shared by the outer loops and holes of the whole profile.
// Ends therefore line up even when their curves do not touch, such as two opposite corners of a
// rectangle's side.
class EndSnap {
 public:
  explicit EndSnap(std::span<const kernel::traits::ProfileRegion> regions) {
    std::vector<double> xs, ys;
    const auto add = [&](Point2 p) { xs.push_back(p.x), ys.push_back(p.y); };
    for (const auto& region : regions) {
      each_end(region.outer, add);
      for (const auto& hole : region.holes) each_end(hole, add);
    }
    x_ = groups(std::move(xs));
    y_ = groups(std::move(ys));
  }

  // Works on a copy, so the caller's profile keeps its solved coordinates.
  std::vector<kernel::traits::ProfileCurve> snapped(const std::vector<kernel::traits::ProfileCurve>& loop) const {
    std::vector<kernel::traits::ProfileCurve> out = loop;
    for (auto& curve : out) each_end_of(curve, [&](Point2& p) { p = {at(x_, p.x), at(y_, p.y)}; });
    return out;
  }

 private:
  // (value, the value it becomes), by value.
  using Groups = std::vector<std::pair<double, double>>;

  // `auto&` lets one function serve both passes: the constructor reads ends through const curves,
  // and snapped() rewrites them through mutable ones.
  template <class F>
  static void each_end_of(auto& curve, F&& f) {
    std::visit(
        [&](auto& c) {
          using C = std::decay_t<decltype(c)>;
          // Circles, ellipses and periodic splines have no ends and match no branch. An arc's mid
          // point and the inner poles of a Bezier or spline stay as given; a polyline gives up
          // every point, since its corners are ends of segments.
          if constexpr (std::is_same_v<C, profile::Line> || std::is_same_v<C, profile::Arc>) {
            f(c.start), f(c.end);
          } else if constexpr (std::is_same_v<C, profile::Polyline>) {
            for (auto& p : c.points) f(p);
          } else if constexpr (std::is_same_v<C, profile::Bezier>) {
            if (!c.points.empty()) f(c.points.front()), f(c.points.back());
          } else if constexpr (std::is_same_v<C, profile::Spline>) {
            if (!c.points.empty() && !c.periodic) f(c.points.front()), f(c.points.back());
          }
        },
        curve);
  }

  template <class F>
  static void each_end(const std::vector<kernel::traits::ProfileCurve>& loop, F&& f) {
    for (const auto& curve : loop) each_end_of(curve, [&](const Point2& p) { f(p); });
  }

  // A group is measured from its first value, not from neighbour to neighbour, so a chain of close
  // values cannot stretch it past kEndSnap. For 0, 0, 6e-8 and 1.2e-7 the first three become 0,
  // which occurs twice, and 1.2e-7 starts a group of its own.
  static Groups groups(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    Groups out;
    out.reserve(values.size());
    for (std::size_t first = 0; first < values.size();) {
      std::size_t last = first;
      while (last + 1 < values.size() && values[last + 1] - values[first] <= kEndSnap) ++last;
      // The value most ends share, the first of those on a tie.
      double kept = values[first];
      std::size_t most = 0;
      for (std::size_t k = first; k <= last;) {
        std::size_t run = k;
        while (run <= last && values[run] == values[k]) ++run;
        if (run - k > most) most = run - k, kept = values[k];
        k = run;
      }
      // Equal values are entered once, which leaves the table in strictly ascending order for the
      // binary search in at().
      for (std::size_t k = first; k <= last; ++k)
        if (out.empty() || out.back().first != values[k]) out.emplace_back(values[k], kept);
      first = last + 1;
    }
    return out;
  }

  static double at(const Groups& groups, double v) {
    const auto found = std::lower_bound(groups.begin(), groups.end(), v,
                                        [](const std::pair<double, double>& g, double x) { return g.first < x; });
    // Exact comparison is enough because the ends looked up are the same doubles the constructor
    // collected; a value not in the table comes back unchanged.
    return found != groups.end() && found->first == v ? found->second : v;
  }

  Groups x_, y_;
};

}  // namespace

void encode_profile_curve(CurveStream& stream, const kernel::traits::ProfileCurve& curve, const Placement& placement,
                          Point3 normal) {
  std::visit(Encoder{stream, placement, normal}, curve);
}

std::expected<CurveStream, kernel::traits::BuildError> encode_path_2d(std::span<const kernel::traits::ProfileCurve> curves,
                                                                     const Placement& placement) {
  if (curves.empty()) return std::unexpected(failed(msg::empty_path));
  const Point3 normal = placement_normal(placement);
  CurveStream stream;
  put_count(stream, curves.size());
  for (const auto& curve : curves) encode_profile_curve(stream, curve, placement, normal);
  return stream;
}

std::expected<CurveStream, kernel::traits::BuildError> encode_regions(
    std::span<const kernel::traits::ProfileRegion> regions, const Placement& placement) {
  if (regions.empty()) return std::unexpected(failed(msg::empty_profile));
  const Point3 normal = placement_normal(placement);
  // Must see the whole set of regions before the first is written, because a later region can
  // change which value a group keeps.
  const EndSnap snap(regions);
  CurveStream stream;
  put_count(stream, regions.size());
  for (const auto& region : regions) {
    if (region.outer.empty()) return std::unexpected(failed(msg::empty_contour));
    // Three points of 3 doubles and the loop count make 10.
    stream.reserve(stream.size() + 10);
    put(stream, placement.origin);
    put(stream, normal);
    put(stream, placement.x_axis);
    put_count(stream, region.holes.size() + 1);
    const auto loop = [&](const std::vector<kernel::traits::ProfileCurve>& given) {
      const std::vector<kernel::traits::ProfileCurve> curves = snap.snapped(given);
      // Snapping moves points but neither adds nor drops curves, so this count also holds for the
      // given loop.
      put_count(stream, curves.size());
      for (const auto& curve : curves) encode_profile_curve(stream, curve, placement, normal);
    };
    loop(region.outer);
    for (const auto& hole : region.holes) loop(hole);
  }
  return stream;
}

}  // namespace vx::kernel::adapter
