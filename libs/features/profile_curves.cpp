/*
 * Turns a sketch's entities into named plane curves, and those into point lists in the plane and
 * in 3D. Collector walks the entities: an open curve becomes an edge between two entries of the
 * caller's joint list, a closed one a loop of its own. A joint may lie slightly off a curve's own
 * end, so snap_curve_ends moves the ends onto it before curves are placed. Sampling leaves out the
 * last point; profile_polyline and place_from_polyline add it through closing_point, or repeat the
 * first point when there is none. Names carry the entity index, which curve_is_construction reads
 * back.
 */
#include "features/profile_curves.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "features/profile_points.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/geometry/ellipse.hpp"
#include "sketch/geometry/spline_math.hpp"
#include "sketch/model/splines.hpp"

namespace vx::features {

namespace profile = kernel::traits::profile;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

Point2 p2(sketch::DVec2 v) { return {v.x, v.y}; }
std::vector<Point2> p2s(const std::vector<sketch::DVec2>& v) {
  std::vector<Point2> out;
  out.reserve(v.size());
  for (const auto& p : v) out.push_back(p2(p));
  return out;
}

// Fills `graph` from one sketch. It holds references to the sketch and the joint list, so both
// must outlive it, and run() is meant for a single call: a second one would append the same curves
// again.
class Collector {
 public:
  Collector(const sketch::Sketch& s, Joints& joints, bool keep) : s_(s), joints_(joints), keep_(keep) {}

  std::optional<Point2> pos(sketch::PointId id) const {
    if (id.index >= s_.points.size()) return std::nullopt;
    return p2(s_.points[id.index].pos);
  }

  // Finds the joint for a point by a linear search and adds one when none lies within 1e-6. The
  // first match wins, not the nearest, and a joint keeps its first position: with (0, 0) stored,
  // (5e-7, 0) gives index 0 and moves nothing. Joints are only appended, so indices already handed
  // out stay valid, and entries the caller put in beforehand are matched too.
  std::size_t joint(Point2 p) {
    for (std::size_t i = 0; i < joints_.size(); ++i) {
      if (distance(joints_[i], p) < 1e-6) return i;
    }
    joints_.push_back(p);
    return joints_.size() - 1;
  }

  void edge(std::string name, ProfileCurve curve, Point2 a, Point2 b) {
    const std::size_t start = joint(a);
    const std::size_t end = joint(b);
    graph.edges.push_back(SketchEdge{NamedCurve{std::move(name), std::move(curve)}, start, end});
  }
  void loop(std::vector<NamedCurve> curves) { graph.closed_loops.push_back(std::move(curves)); }

  // The order decides both the edge order and the joint numbers, because a joint is created by the
  // first curve that touches it. Changing it renumbers joints for callers.
  void run() {
    lines();
    arcs();
    splines();
    conics();
    ellipses();
    texts();
    circles();
  }

  SketchGraph graph;

 private:
  void lines() {
    for (std::size_t i = 0; i < s_.lines.size(); ++i) {
      const sketch::Line& l = s_.lines[i];
      // The two axis lines are skipped by index before the construction test, so keep_ cannot
      // bring them in. The names of later lines still use their own index, leaving a gap rather
      // than shifting.
      if (i == s_.axes.first.index || i == s_.axes.second.index) continue;
      if (!keep_ && (l.construction || l.centerline)) continue;
      const auto a = pos(l.a), b = pos(l.b);
      // A line shorter than the joint tolerance would start and end on the same joint, so it is
      // dropped.
      if (!a || !b || distance(*a, *b) < 1e-6) continue;
      edge(fmt::format("L{}", i), profile::Line{*a, *b}, *a, *b);
    }
  }
  void arcs() {
    for (std::size_t i = 0; i < s_.arcs.size(); ++i) {
      const sketch::Arc& a = s_.arcs[i];
      if (!keep_ && a.construction) continue;
      const auto c = pos(a.center);
      if (!c) continue;
      const auto at = [&](double t) { return Point2{c->x + a.radius * std::cos(t), c->y + a.radius * std::sin(t)}; };
      // The middle point comes from the plain average of the two angles and settles which way
      // round the arc goes. From 3π/2 to 5π/2 it lies at 2π, on the right of the centre; from 3π/2
      // to π/2 it would lie at π, on the left.
      const Point2 s = at(a.start), e = at(a.end), m = at((a.start + a.end) * 0.5);
      // An arc whose ends meet has no two distinct joints to run between, so it goes in as a whole
      // circle and keeps its "A" name.
      if (distance(s, e) < 1e-6) {
        loop({NamedCurve{fmt::format("A{}", i), profile::Circle{*c, a.radius, false}}});
        continue;
      }
      edge(fmt::format("A{}", i), profile::Arc{s, m, e}, s, e);
    }
  }
  void splines() {
    for (std::size_t i = 0; i < s_.splines.size(); ++i) {
      const sketch::Spline& sp = s_.splines[i];
      if (!keep_ && sp.construction) continue;
      if (sp.points.size() < 2) continue;
      // All point ids are checked before the sketch helpers are given the spline, so one bad id
      // drops the whole curve instead of shortening it.
      const bool valid = std::all_of(sp.points.begin(), sp.points.end(),
                                     [&](sketch::PointId id) { return id.index < s_.points.size(); });
      if (!valid) continue;
      const sketch::SplineId id{i};
      const std::vector<sketch::DVec2> positions = sketch::spline_control_points(s_, id);
      const std::vector<Point2> P = p2s(positions);
      const std::string name = fmt::format("S{}", i);
      // The points are the control points themselves here. The knot list stays empty, which later
      // makes sampling take the sample_bspline path with the curve's own degree and closed flag.
      if (sp.control) {
        profile::Spline curve{P, {}, sp.degree, sp.closed};
        if (sp.closed) {
          loop({NamedCurve{name, std::move(curve)}});
        } else if (distance(P.front(), P.back()) >= 1e-6) {
          edge(name, std::move(curve), P.front(), P.back());
        }
        continue;
      }
      // A closed curve through its points is stored as a cubic with explicit knots and periodic
      // false, so closing_point returns its last control point rather than none. A closed spline
      // with only two points does not enter here and is handled as an open one below.
      if (sp.closed && P.size() >= 3) {
        const sketch::BSplineData fit = sketch::interpolate_spline_2d(positions);
        loop({NamedCurve{name, profile::Spline{p2s(fit.control_points), fit.knots, 3, false}}});
        continue;
      }
      if (distance(P.front(), P.back()) < 1e-6) continue;
      const sketch::BSplineData fit = sketch::interpolate_spline_handles(positions, sketch::spline_handles(s_, id));
      edge(name, profile::Spline{p2s(fit.control_points), fit.knots, 3, false}, P.front(), P.back());
    }
  }
  void conics() {
    for (std::size_t i = 0; i < s_.conics.size(); ++i) {
      const sketch::Conic& k = s_.conics[i];
      if (!keep_ && k.construction) continue;
      const auto s = pos(k.start), e = pos(k.end), a = pos(k.apex);
      if (!s || !e || !a || distance(*s, *e) < 1e-6) continue;
      // The middle weight rho / (1 - rho) puts the curve's middle at the fraction rho of the way
      // from the chord's midpoint to the apex: 0.5 gives weight 1, 0.75 gives weight 3. The clamp
      // keeps the weight between about 0.0101 and 99 and prevents a division by zero at rho = 1.
      const double rho = std::clamp(k.rho, 0.01, 0.99);
      edge(fmt::format("K{}", i), profile::Bezier{{*s, *a, *e}, {1.0, rho / (1.0 - rho), 1.0}}, *s, *e);
    }
  }
  void ellipses() {
    for (std::size_t i = 0; i < s_.ellipses.size(); ++i) {
      const sketch::Ellipse& el = s_.ellipses[i];
      if (!keep_ && el.construction) continue;
      const auto c = pos(el.center), major = pos(el.major);
      if (!c || !major || el.minor <= 1e-6 || distance(*major, *c) <= 1e-6) continue;
      // The optional end points are range-checked before ellipse_arc_segments is given the
      // ellipse.
      if (el.ends && (el.ends->first.index >= s_.points.size() || el.ends->second.index >= s_.points.size()))
        continue;
      const std::string name = fmt::format("E{}", i);
      const auto pieces = sketch::ellipse_arc_segments(s_, sketch::EllipseId{i});
      // No pieces means the whole ellipse, a loop. `major` is a point on the sketch, so the centre
      // is subtracted to get the axis vector, while `minor` is already a length.
      if (!pieces) {
        loop({NamedCurve{name, profile::Ellipse{*c, *major - *c, el.minor, false}}});
        continue;
      }
      // The pieces become separate edges under one shared name, so a name such as "E2" may occur
      // several times. Pieces whose ends coincide are linked through joint() like any other
      // curves.
      for (const sketch::ConicSegment& piece : *pieces) {
        edge(name, profile::Bezier{{p2(piece.p0), p2(piece.p1), p2(piece.p2)}, {1.0, piece.weight, 1.0}},
             p2(piece.p0), p2(piece.p2));
      }
    }
  }
  // Each non-empty contour becomes its own loop, and all curves of one text share the name "T"
  // plus its index. keep_ is not consulted here. The Bezier weights are left empty, which sampling
  // reads as 1 throughout.
  void texts() {
    for (std::size_t i = 0; i < s_.texts.size(); ++i) {
      if (s_.texts[i].anchor.index >= s_.points.size()) continue;
      const std::string name = fmt::format("T{}", i);
      for (const sketch::OutlineContour& contour : sketch::text_curves(s_, i)) {
        if (contour.empty()) continue;
        std::vector<NamedCurve> curves;
        curves.reserve(contour.size());
        for (const sketch::OutlineSegment& segment : contour) {
          if (const auto* l = std::get_if<sketch::outline::Line>(&segment)) {
            curves.push_back({name, profile::Line{p2(l->start), p2(l->end)}});
          } else if (const auto* q = std::get_if<sketch::outline::Quad>(&segment)) {
            curves.push_back({name, profile::Bezier{{p2(q->start), p2(q->control), p2(q->end)}, {}}});
          } else {
            const auto& c = std::get<sketch::outline::Cubic>(segment);
            curves.push_back(
                {name, profile::Bezier{{p2(c.start), p2(c.control1), p2(c.control2), p2(c.end)}, {}}});
          }
        }
        loop(std::move(curves));
      }
    }
  }
  void circles() {
    for (std::size_t i = 0; i < s_.circles.size(); ++i) {
      const sketch::Circle& c = s_.circles[i];
      if (!keep_ && c.construction) continue;
      const auto centre = pos(c.center);
      if (!centre || c.radius <= 1e-6) continue;
      loop({NamedCurve{fmt::format("C{}", i), profile::Circle{*centre, c.radius, false}}});
    }
  }

  const sketch::Sketch& s_;
  Joints& joints_;
  bool keep_;
};

// Circumcentre of three points, none when they are collinear (|D| < 1e-12); D is given back.
std::optional<Point2> circumcentre(Point2 a, Point2 b, Point2 c, double* d_out = nullptr) {
  // D is four times the signed area of the triangle, positive when a, b, c turn counter-clockwise.
  // For (1, 0), (0, 1), (-1, 0) the area is 1, D is 4 and the centre comes out at (0, 0).
  const double D = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  if (d_out) *d_out = D;
  if (std::abs(D) < 1e-12) return std::nullopt;
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  return Point2{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / D,
                (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / D};
}

// Wraps an angle into one positive turn. fmod keeps the sign of its argument, so -π/2 stays
// negative and needs the added turn to become 3π/2.
double turn(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r;
}

}  // namespace

SketchGraph collect_sketch_edges(const sketch::Sketch& s, Joints& joints, bool keep_construction) {
  Collector collector(s, joints, keep_construction);
  collector.run();
  return std::move(collector.graph);
}

// Replaces a curve's end points so that neighbours sharing a joint meet exactly. An arc keeps its
// middle point, so its centre and radius may shift slightly. Beziers and splines move only their
// first and last control points and keep weights and knots. Circles, ellipses and periodic splines
// have no free ends and come back unchanged.
ProfileCurve snap_curve_ends(const ProfileCurve& curve, Point2 start, Point2 end) {
  struct Snap {
    Point2 s, e;
    ProfileCurve operator()(const profile::Line&) const { return profile::Line{s, e}; }
    ProfileCurve operator()(const profile::Arc& a) const { return profile::Arc{s, a.mid, e}; }
    ProfileCurve operator()(const profile::Circle& c) const { return c; }
    ProfileCurve operator()(const profile::Ellipse& c) const { return c; }
    ProfileCurve operator()(profile::Polyline p) const {
      if (!p.points.empty()) {
        p.points.front() = s;
        p.points.back() = e;
      }
      return p;
    }
    ProfileCurve operator()(profile::Bezier b) const {
      if (!b.points.empty()) {
        b.points.front() = s;
        b.points.back() = e;
      }
      return b;
    }
    ProfileCurve operator()(profile::Spline b) const {
      if (!b.periodic && !b.points.empty()) {
        b.points.front() = s;
        b.points.back() = e;
      }
      return b;
    }
  };
  return std::visit(Snap{start, end}, curve);
}

std::vector<Point2> sample_profile_curve(const ProfileCurve& curve) {
  struct Sample {
    std::vector<Point2> operator()(const profile::Line& l) const { return {l.start}; }
    std::vector<Point2> operator()(const profile::Arc& a) const {
      const auto c = circumcentre(a.start, a.mid, a.end);
      // Collinear points have no circle, so the arc is drawn as two straight pieces through its
      // middle point; the end is left to the caller as usual.
      if (!c) return {a.start, a.mid};
      const double a0 = std::atan2(a.start.y - c->y, a.start.x - c->x);
      const double dm = turn(std::atan2(a.mid.y - c->y, a.mid.x - c->x) - a0);
      const double de = turn(std::atan2(a.end.y - c->y, a.end.x - c->x) - a0);
      // Both angles are measured counter-clockwise from the start. If the middle comes before the
      // end, the arc runs that way; otherwise it runs clockwise. With the end at 180°, a middle at
      // 90° gives a sweep of 180°, and one at 270° gives -180°. Dividing by 24 then leaves the end
      // itself out.
      const double sweep = dm <= de ? de : de - kTwoPi;
      const double r = distance(a.start, *c);
      std::vector<Point2> out;
      out.reserve(24);
      for (int i = 0; i < 24; ++i) {
        const double t = a0 + i * sweep / 24.0;
        out.push_back({c->x + r * std::cos(t), c->y + r * std::sin(t)});
      }
      return out;
    }
    std::vector<Point2> operator()(const profile::Circle& c) const {
      const double s = c.clockwise ? -1.0 : 1.0;
      std::vector<Point2> out;
      out.reserve(64);
      for (int i = 0; i < 64; ++i) {
        const double t = i * s * kTwoPi / 64.0;
        out.push_back({c.centre.x + c.radius * std::cos(t), c.centre.y + c.radius * std::sin(t)});
      }
      return out;
    }
    std::vector<Point2> operator()(const profile::Polyline& p) const {
      if (p.points.size() < 2) return {};
      return {p.points.begin(), p.points.end() - 1};
    }
    std::vector<Point2> operator()(const profile::Bezier& b) const {
      std::vector<Point2> out;
      out.reserve(16);
      const std::size_t count = b.points.size();
      for (int i = 0; i < 16; ++i) {
        if (count == 0) {
          out.push_back({0, 0});
          continue;
        }
        const double t = i / 16.0;
        const std::size_t n = count - 1;
        double sx = 0, sy = 0, sw = 0, binom = 1;
        for (std::size_t k = 0; k <= n; ++k) {
          // Builds the binomial coefficient from the previous one, so n = 2 gives 1, 2, 1 without
          // factorials.
          if (k > 0) binom = binom * static_cast<double>(n - k + 1) / static_cast<double>(k);
          // A weight list that is empty or too short counts as 1 for the remaining points.
          const double w = k < b.weights.size() ? b.weights[k] : 1.0;
          const double basis = binom * std::pow(t, static_cast<double>(k)) * std::pow(1 - t, static_cast<double>(n - k));
          sx += w * basis * b.points[k].x;
          sy += w * basis * b.points[k].y;
          sw += w * basis;
        }
        // Divides by the weight sum, floored so that a zero sum cannot divide by zero. For (0, 0),
        // (1, 1), (2, 0) with weights 1, 3, 1 at t = 0.5, sy is 1.5 and sw is 2, giving y = 0.75.
        const double d = std::max(sw, 0x1p-52);
        out.push_back({sx / d, sy / d});
      }
      return out;
    }
    std::vector<Point2> operator()(const profile::Spline& b) const {
      // Asks for eight samples per control point, so 5 points ask for 40. An empty knot list
      // selects the sampler that takes the periodic flag; with knots the flag is not used.
      const std::size_t count = 8 * b.points.size();
      std::vector<sketch::DVec2> control;
      control.reserve(b.points.size());
      for (const Point2 p : b.points) control.push_back({p.x, p.y});
      std::vector<Point2> out = p2s(b.knots.empty() ? sketch::sample_bspline(control, b.degree, b.periodic, count)
                                                    : sketch::sample_bspline_data(control, b.knots, b.degree, count));
      if (!out.empty()) out.pop_back();
      return out;
    }
    std::vector<Point2> operator()(const profile::Ellipse& e) const {
      const double a = length(e.major);
      // The floor keeps a zero-length major axis from dividing by zero. v is u turned a quarter
      // counter-clockwise, so with major (2, 0) and minor 1 the sample at i = 16 lies at (0, 1)
      // from the centre, or (0, -1) when clockwise.
      const Point2 u = e.major * (1.0 / std::max(a, 0x1p-52));
      const Point2 v{-u.y, u.x};
      const double s = e.clockwise ? -1.0 : 1.0;
      std::vector<Point2> out;
      out.reserve(64);
      for (int i = 0; i < 64; ++i) {
        const double t = i * s * kTwoPi / 64.0;
        out.push_back(e.centre + u * (a * std::cos(t)) + v * (e.minor * std::sin(t)));
      }
      return out;
    }
  };
  return std::visit(Sample{}, curve);
}

std::optional<Point2> closing_point(const ProfileCurve& curve) {
  struct Close {
    std::optional<Point2> operator()(const profile::Line& l) const { return l.end; }
    std::optional<Point2> operator()(const profile::Arc& a) const { return a.end; }
    std::optional<Point2> operator()(const profile::Circle&) const { return std::nullopt; }
    std::optional<Point2> operator()(const profile::Ellipse&) const { return std::nullopt; }
    std::optional<Point2> operator()(const profile::Polyline& p) const {
      return p.points.empty() ? std::nullopt : std::optional(p.points.back());
    }
    std::optional<Point2> operator()(const profile::Bezier& b) const {
      return b.points.empty() ? std::nullopt : std::optional(b.points.back());
    }
    std::optional<Point2> operator()(const profile::Spline& b) const {
      return b.periodic || b.points.empty() ? std::nullopt : std::optional(b.points.back());
    }
  };
  return std::visit(Close{}, curve);
}

std::optional<Point2> curve_start_point(const ProfileCurve& curve) {
  struct Start {
    std::optional<Point2> operator()(const profile::Line& l) const { return l.start; }
    std::optional<Point2> operator()(const profile::Arc& a) const { return a.start; }
    std::optional<Point2> operator()(const profile::Circle&) const { return Point2{0, 0}; }
    std::optional<Point2> operator()(const profile::Ellipse&) const { return Point2{0, 0}; }
    std::optional<Point2> operator()(const profile::Polyline& p) const {
      return p.points.empty() ? std::nullopt : std::optional(p.points.front());
    }
    std::optional<Point2> operator()(const profile::Bezier& b) const {
      return b.points.empty() ? std::nullopt : std::optional(b.points.front());
    }
    std::optional<Point2> operator()(const profile::Spline& b) const {
      return b.points.empty() ? std::nullopt : std::optional(b.points.front());
    }
  };
  return std::visit(Start{}, curve);
}

// Differs from closing_point for closed shapes: circles and ellipses give the origin and a
// periodic spline its last control point, so a value here does not mean that the curve is open.
std::optional<Point2> curve_end_point(const ProfileCurve& curve) {
  struct End {
    std::optional<Point2> operator()(const profile::Line& l) const { return l.end; }
    std::optional<Point2> operator()(const profile::Arc& a) const { return a.end; }
    std::optional<Point2> operator()(const profile::Circle&) const { return Point2{0, 0}; }
    std::optional<Point2> operator()(const profile::Ellipse&) const { return Point2{0, 0}; }
    std::optional<Point2> operator()(const profile::Polyline& p) const {
      return p.points.empty() ? std::nullopt : std::optional(p.points.back());
    }
    std::optional<Point2> operator()(const profile::Bezier& b) const {
      return b.points.empty() ? std::nullopt : std::optional(b.points.back());
    }
    std::optional<Point2> operator()(const profile::Spline& b) const {
      return b.points.empty() ? std::nullopt : std::optional(b.points.back());
    }
  };
  return std::visit(End{}, curve);
}

// Joins the samples of curves that must already run head to tail. A curve's samples omit its end,
// which the next curve's start supplies, so only the last curve needs a closing point. Lines (0,
// 0)-(1, 0) and (1, 0)-(1, 1) give (0, 0), (1, 0), (1, 1).
std::vector<Point2> profile_polyline(std::span<const NamedCurve> curves) {
  std::vector<Point2> result;
  for (const NamedCurve& c : curves) {
    const std::vector<Point2> samples = sample_profile_curve(c.curve);
    auto from = samples.begin();
    // Drops a start that repeats the last point already collected, so no zero-length step appears.
    if (!result.empty() && !samples.empty() && distance(result.back(), samples.front()) < 1e-6) ++from;
    result.insert(result.end(), from, samples.end());
  }
  if (curves.empty()) return result;
  if (const auto close = closing_point(curves.back().curve)) {
    result.push_back(*close);
  } else if (!result.empty()) {
    result.push_back(result.front());
  }
  return result;
}

// Reads the entity index back from a name made by Collector: "C12" looks at circle 12. One leading
// '+' is accepted. Malformed names, indices past the end of the list and other letters, such as
// the "T" of texts, all give false.
bool curve_is_construction(const sketch::Sketch& s, std::string_view name) {
  if (name.size() < 2) return false;
  std::string_view digits = name.substr(1);
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return false;
  std::uint64_t index = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return false;
    const std::uint64_t next = index * 10 + static_cast<std::uint64_t>(ch - '0');
    // Detects overflow: once the multiplication wraps past 64 bits, dividing by 10 no longer gives
    // the previous index. Without this a very long number could wrap round to a valid entity.
    if (next / 10 != index) return false;
    index = next;
  }
  const auto flag = [&](const auto& list) { return index < list.size() && list[index].construction; };
  switch (name.front()) {
    case 'A': return flag(s.arcs);
    case 'C': return flag(s.circles);
    case 'E': return flag(s.ellipses);
    case 'K': return flag(s.conics);
    case 'S': return flag(s.splines);
    case 'L': return index < s.lines.size() && (s.lines[index].construction || s.lines[index].centerline);
    default: return false;
  }
}

Point3 place_on_frame(const SketchFrame& frame, Point2 p) {
  return frame.origin + frame.x_axis * p.x + frame.y_axis * p.y;
}

namespace {

// Expects the polyline as sample_profile_curve returns it, without its last point, and closes it
// here. Returns none when fewer than two points result, as for an empty control point list.
std::optional<PlacedCurve> place_from_polyline(const NamedCurve& curve, std::vector<Point2> polyline,
                                               const SketchFrame& frame, Point3 normal, const sketch::Sketch& s) {
  if (const auto close = closing_point(curve.curve)) {
    polyline.push_back(*close);
  } else if (!polyline.empty()) {
    polyline.push_back(polyline.front());
  }
  if (polyline.size() < 2) return std::nullopt;
  PlacedCurve placed;
  if (const auto* a = std::get_if<profile::Arc>(&curve.curve)) {
    double D = 0.0;
    if (const auto c = circumcentre(a->start, a->mid, a->end, &D)) {
      placed.centre = place_on_frame(frame, *c);
      placed.radius = distance(a->start, *c);
    } else {
      placed.radius = D;
    }
  } else if (const auto* c = std::get_if<profile::Circle>(&curve.curve)) {
    placed.centre = place_on_frame(frame, c->centre);
    placed.radius = c->radius;
  }
  // The length is the sum of the chords in sketch units, so curved shapes come out slightly short:
  // a circle of radius 1 gives about 6.2807 instead of 6.2832. It equals the 3D length only if the
  // frame's axes are unit length and perpendicular.
  for (std::size_t i = 1; i < polyline.size(); ++i) placed.length += distance(polyline[i - 1], polyline[i]);
  placed.points.reserve(polyline.size());
  for (const Point2 p : polyline) placed.points.push_back(place_on_frame(frame, p));
  // Picks the middle by index, not by length. A circle has 65 points and takes number 32, half way
  // round; a round arc has 25 and takes number 12, the middle of its sweep.
  placed.middle = placed.points[placed.points.size() / 2];
  placed.normal = normal;
  placed.name = curve.name;
  placed.construction = curve_is_construction(s, curve.name);
  return placed;
}

}  // namespace

std::optional<PlacedCurve> place_curve(const NamedCurve& curve, const SketchFrame& frame, Point3 normal,
                                       const sketch::Sketch& s) {
  return place_from_polyline(curve, sample_profile_curve(curve.curve), frame, normal, s);
}

std::vector<PlacedCurve> placed_sketch_curves(const sketch::Sketch& s, const SketchFrame& frame) {
  Joints joints;
  // Construction curves are kept so that they can be placed too; place_curve marks them through
  // their names.
  SketchGraph graph = collect_sketch_edges(s, joints, true);
  std::vector<NamedCurve> curves;
  for (SketchEdge& e : graph.edges) {
    // Snapping waits until collection is finished and looks up the stored indices in the same
    // joint list that was filled above. Closed loops have no joints and are passed on as they are,
    // after the edges.
    curves.push_back({std::move(e.curve.name), snap_curve_ends(e.curve.curve, joints[e.start], joints[e.end])});
  }
  for (auto& loop : graph.closed_loops) {
    for (NamedCurve& c : loop) curves.push_back(std::move(c));
  }
  const Point3 normal = cross(frame.x_axis, frame.y_axis);
  std::vector<PlacedCurve> placed;
  for (const NamedCurve& c : curves) {
    if (auto p = place_curve(c, frame, normal, s)) placed.push_back(std::move(*p));
  }
  return placed;
}

std::vector<NamedCurve> polygon_profile_lines(const std::vector<Point2>& points, std::string_view prefix) {
  std::vector<NamedCurve> out;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The modulo joins the last corner to the first: with four points, side 3 runs from corner 3
    // to corner 0. An empty list never reaches it, and a single point gives a side of zero length,
    // which is dropped.
    const Point2 a = points[i], b = points[(i + 1) % n];
    if (!(distance(a, b) >= 1e-9)) continue;  // also drops sides with a NaN corner
    out.push_back(NamedCurve{fmt::format("{}{}", prefix, i), kernel::traits::profile::Line{a, b}});
  }
  return out;
}

}  // namespace vx::features
