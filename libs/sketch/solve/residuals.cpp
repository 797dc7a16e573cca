/*
 * Turns sketch constraints into numbers that are zero when the constraints hold.
 * build_variable_layout gives each unknown a place in one flat vector, initial_point fills that
 * vector from the sketch, and constraint_residuals appends the values of one constraint at any
 * such vector, reading geometry through Eval. A layout fits only the sketch it was built from, so
 * it must be rebuilt when entities are added or removed or a point's fixed flag changes.
 * SplineMemo keeps spline fits between evaluations. Dimensions are measured with the same
 * residuals at the stored positions, and the angle functions at the end relate a stored angle to
 * the one drawn.
 */
#include "sketch/solve/residuals.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "sketch/model/constraint_info.hpp"
#include "sketch/geometry/curve_model.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/geometry/spline_math.hpp"

namespace vx::sketch {

namespace {

using plane::dot;
using plane::cross;
double norm(DVec2 a) { return residual_norm(a.x, a.y); }

// The spacing of doubles at 1. It serves as a floor for divisors and as a limit on squared
// lengths, where it makes a segment shorter than about 1.5e-8 count as having no length.
constexpr double eps = 2.220446049250313e-16;
constexpr double pi = std::numbers::pi;

DVec2 operator-(DVec2 a, DVec2 b) { return {a.x - b.x, a.y - b.y}; }
DVec2 operator+(DVec2 a, DVec2 b) { return {a.x + b.x, a.y + b.y}; }
DVec2 operator*(double k, DVec2 a) { return {k * a.x, k * a.y}; }
// Comparing bits is stricter than ==: 0.0 and -0.0 differ, while a NaN equals itself. A memo hit
// therefore means exactly the same input, and a spline with NaN positions can still hit.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool same_bits(DVec2 a, DVec2 b) { return same_bits(a.x, b.x) && same_bits(a.y, b.y); }

}  // namespace

// Results computed for one set of spline positions and handles. Those two are the key; polylines,
// end_polygon and curve are filled by Eval on first demand and hold only for that key.
struct SplineMemo::Fits {
  // False marks the entry as stale while its vectors keep their storage for the next use.
  bool used = false;
  std::vector<DVec2> positions;
  HandleList handles;
  std::vector<std::pair<std::size_t, IndexedPolyline>> polylines;  // by density
  std::optional<std::vector<DVec2>> end_polygon;
  // The outer optional tells whether a fit was tried, the inner one whether it succeeded, so a
  // failed fit is remembered and not repeated.
  std::optional<std::optional<CurveGeometry>> curve;

  // The sizes are compared first so that the loops can index both sides. The control, degree and
  // closed settings of the spline are not part of the key, so a memo has to be cleared when they
  // change.
  bool matches(const std::vector<DVec2>& pos, const HandleList& h) const {
    if (!used || pos.size() != positions.size() || h.size() != handles.size()) return false;
    for (std::size_t i = 0; i < pos.size(); ++i)
      if (!same_bits(pos[i], positions[i])) return false;
    for (std::size_t i = 0; i < h.size(); ++i)
      if (h[i].has_value() != handles[i].has_value() || (h[i] && !same_bits(*h[i], *handles[i])))
        return false;
    return true;
  }
};

namespace {

// Reads the geometry of a sketch at a variable vector.
struct Eval {
  // Only references and pointers are held: the sketch, the layout and the vector must outlive the
  // Eval.
  const Sketch& s;
  const VariableLayout& L;
  const double* x;
  // May be null; spline work is then done anew on each call.
  SplineMemo* memo;

  // A free point has x and y next to each other in the vector; a fixed one is no variable and is
  // read from the sketch. Ids are used as indexes without a range check, here and in the readers
  // below.
  DVec2 P(PointId p) const {
    const PointSlot& slot = L.points[p.index];
    if (slot.free) return {x[slot.index], x[slot.index + 1]};
    return s.points[p.index].pos;
  }
  DVec2 a(LineId l) const { return P(s.lines[l.index].a); }
  // Runs from a to b and is not normalised, so residuals that use it raw grow with the length of
  // the line.
  DVec2 d(LineId l) const { return P(s.lines[l.index].b) - P(s.lines[l.index].a); }
  double rho(CircleId c) const { return x[L.circles[c.index]]; }
  DVec2 C(CircleId c) const { return P(s.circles[c.index].center); }
  // An arc owns three variables in a row: radius, start angle, end angle. The offsets 0, 1 and 2
  // must agree with build_variable_layout and initial_point.
  double rho(ArcId a) const { return x[L.arcs[a.index]]; }
  double start(ArcId a) const { return x[L.arcs[a.index] + 1]; }
  double end(ArcId a) const { return x[L.arcs[a.index] + 2]; }
  DVec2 C(ArcId a) const { return P(s.arcs[a.index].center); }
  // The id inside the variant picks the circle or the arc overload, which lets constraints on
  // rounds share one formula.
  double rho(const Round& r) const {
    return std::visit([&](auto w) { return rho(w.value); }, r);
  }
  DVec2 C(const Round& r) const {
    return std::visit([&](auto w) { return C(w.value); }, r);
  }
  DVec2 EC(EllipseId e) const { return P(s.ellipses[e.index].center); }
  DVec2 EM(EllipseId e) const { return P(s.ellipses[e.index].major); }
  // A variable of its own that nothing here keeps positive, which is why the ellipse formulas take
  // its absolute value.
  double Eb(EllipseId e) const { return x[L.ellipses[e.index]]; }
  // The major semi-axis has no variable; its length follows from the centre and the major point.
  double ellipse_major_length(EllipseId e) const { return norm(EM(e) - EC(e)); }
  // The sign tells the side of the line. For a line from (0,0) to (2,0) and X = (1,3) the size is
  // 6 / 2 = 3. The floor under the divisor makes a line of no length give 0 instead of NaN.
  double sd(DVec2 X, LineId l) const {
    DVec2 dl = d(l);
    return cross(dl, X - a(l)) / std::max(norm(dl), eps);
  }
  DVec2 arc_point(ArcId arc, double phi) const {
    DVec2 c = C(arc);
    double r = rho(arc);
    return {c.x + r * std::cos(phi), c.y + r * std::sin(phi)};
  }

  std::vector<DVec2> spline_positions(const Spline& sp) const {
    std::vector<DVec2> out;
    out.reserve(sp.points.size());
    for (PointId p : sp.points) out.push_back(P(p));
    return out;
  }
  // One optional handle position per point of an open interpolated spline.
  HandleList spline_handles(const Spline& sp) const {
    HandleList h;
    std::size_t n = sp.points.size();
    // Control-point and closed splines take no handles, so they get an empty list, not a list of
    // empty entries.
    if (sp.control || sp.closed || n == 0) return h;
    h.resize(n);
    if (sp.handles.first) h[0] = P(*sp.handles.first);
    // With a single point, n - 1 is 0 and the second handle would overwrite the first.
    if (n > 1) {
      if (sp.handles.second) h[n - 1] = P(*sp.handles.second);
      // Only positions 1 to n - 2 are searched, so an inner entry naming just an end point has no
      // effect. If two entries name the same point, the later one wins.
      for (auto [pt, handle] : sp.inner)
        for (std::size_t i = 1; i + 1 < n; ++i)
          if (sp.points[i] == pt) h[i] = P(handle);
    }
    return h;
  }
  // The pointer leads into a memo slot that a later miss for the same spline may refill, so it is
  // for use at once and not for keeping.
  SplineMemo::Fits* memo_fits(SplineId id, const std::vector<DVec2>& pos, const HandleList& h) const {
    return memo ? &memo->fits(id.index, pos, h) : nullptr;
  }
  // Nearest segment of the spline's polyline to X: with a memo, searched on its indexed polyline.
  std::pair<DVec2, DVec2> spline_nearest_segment(SplineId id, std::size_t density, DVec2 X) const {
    const Spline& sp = s.splines[id.index];
    std::vector<DVec2> pos = spline_positions(sp);
    HandleList h = spline_handles(sp);
    // Wrapped in a lambda so that the sampling, the costly part, runs only when no stored polyline
    // of this density exists.
    auto sample = [&] { return sample_spline(pos, h, sp.control, sp.degree, sp.closed, density); };
    SplineMemo::Fits* f = memo_fits(id, pos, h);
    if (!f) return nearest_segment(X, sample());
    for (const auto& [d, poly] : f->polylines)
      if (d == density) return nearest_segment(X, poly);
    f->polylines.emplace_back(density, index_polyline(sample()));
    return nearest_segment(X, f->polylines.back().second);
  }
  // End point and end direction of a spline's polygon.
  std::pair<DVec2, DVec2> spline_end(SplineId id, ArcEnd end) const {
    // Both directions follow the spline's own sense: into the curve at Start, out of it at End.
    // The polygon (0,0), (1,2), (3,2) gives (0,0) with direction (1,2) at Start, and (3,2) with
    // direction (2,0) at End.
    const Spline& sp = s.splines[id.index];
    std::size_t n = sp.points.size();
    // With fewer than two points there is no direction, so +X is returned to keep the callers'
    // numbers finite.
    if (n == 0) return {{0, 0}, {1, 0}};
    if (n == 1) return {P(sp.points[0]), {1, 0}};
    std::vector<DVec2> poly = spline_positions(sp);
    // An open interpolated spline passes through its points, so its end tangents come from the
    // fitted control points. In the other cases the spline's own points serve as the polygon.
    if (!sp.control && !sp.closed) {
      HandleList h = spline_handles(sp);
      SplineMemo::Fits* f = memo_fits(id, poly, h);
      if (!f) {
        poly = interpolate_spline_handles(poly, h).control_points;
      } else {
        if (!f->end_polygon) f->end_polygon = interpolate_spline_handles(poly, h).control_points;
        poly = *f->end_polygon;
      }
    }
    if (poly.size() < 2) return {poly.empty() ? DVec2{} : poly[0], {1, 0}};
    if (end == ArcEnd::Start) return {poly[0], poly[1] - poly[0]};
    return {poly.back(), poly.back() - poly[poly.size() - 2]};
  }
  std::optional<CurveGeometry> spline_curve(SplineId id) const {
    const Spline& sp = s.splines[id.index];
    std::vector<DVec2> pos = spline_positions(sp);
    HandleList h = spline_handles(sp);
    // The knot count must be control points + degree + 1: four points of degree 3 need 8 knots.
    // Data that breaks this is reported as no curve, so the curve functions never get it.
    auto fit = [&]() -> std::optional<CurveGeometry> {
      auto data = spline_from_points(pos, sp.control, sp.degree, sp.closed, h);
      if (!data || data->knots.size() != data->control_points.size() + data->degree + 1)
        return std::nullopt;
      return SplineCurve{sp.closed, data->degree, std::move(data->control_points), std::move(data->knots)};
    };
    SplineMemo::Fits* f = memo_fits(id, pos, h);
    if (!f) return fit();
    if (!f->curve) f->curve = fit();
    return *f->curve;
  }
  std::optional<CurveGeometry> path_curve(const PathCurve& g) const {
    using R = std::optional<CurveGeometry>;
    return std::visit(
        [&](auto w) -> R {
          auto id = w.value;
          using T = decltype(id);
          if constexpr (std::is_same_v<T, LineId>) {
            return LineCurve{a(id), d(id)};
          } else if constexpr (std::is_same_v<T, CircleId>) {
            return ArcCurve{rho(id), 0.0, 2 * pi, C(id)};
          } else if constexpr (std::is_same_v<T, ArcId>) {
            double s0 = start(id);
            // Brings the sweep into one positive turn. Start 5.5 and end 0.5 give -5, then -5 + 2
            // pi = 1.283, so the arc ends at 6.783.
            double sweep = std::fmod(end(id) - s0, 2 * pi);
            if (sweep < 0) sweep += 2 * pi;
            // Start and end at the same angle mean a full circle, not an empty arc.
            if (sweep < 1e-12) sweep = 2 * pi;
            return ArcCurve{rho(id), s0, s0 + sweep, C(id)};
          } else if constexpr (std::is_same_v<T, EllipseId>) {
            DVec2 c = EC(id), m = EM(id);
            // The floors keep both semi-axes positive when the major point falls on the centre or
            // the minor value is zero. The range is the full turn even when the ellipse has `ends`
            // set.
            double A = std::max(norm(m - c), eps);
            double b = std::max(std::abs(Eb(id)), eps);
            DVec2 w = (1.0 / A) * (m - c);
            return EllipseCurve{A, b, 0.0, 2 * pi, c, w};
          } else if constexpr (std::is_same_v<T, ConicId>) {
            const Conic& k = s.conics[id.index];
            // The middle weight r / (1 - r) is 1 at rho 0.5, a parabola. The clamp keeps it
            // between about 0.01 and 99, so it neither vanishes nor divides by zero at rho 1.
            double r = std::clamp(k.rho, 0.01, 0.99);
            return ConicCurve{r / (1 - r), P(k.start), P(k.apex), P(k.end)};
          } else {
            // LineId, CircleId, ArcId, EllipseId and ConicId are handled above, so only SplineId
            // gets here. A new curve kind would need its own branch.
            return spline_curve(id);
          }
        },
        g);
  }
};

// Signed distance from X to the line of its nearest segment (S, o); to S for a segment of no length.
double point_to_segment(DVec2 X, std::pair<DVec2, DVec2> segment) {
  auto [S, o] = segment;
  double oo = dot(o, o);
  // Measured to the endless line through the segment and with a sign, so the value passes through
  // zero with a slope instead of a kink, which a derivative can follow.
  if (oo > eps) return cross(o, X - S) / std::sqrt(oo);
  return norm(X - S);
}

double point_to_polyline(DVec2 X, const std::vector<DVec2>& poly) {
  return point_to_segment(X, nearest_segment(X, poly));
}

// Where den is the product of the lengths of the two vectors, the result is a sine or cosine
// within -1 to 1. A vector of no length gives 0, not NaN.
double guarded(double num, double den) { return num / std::max(den, eps); }

// The end of line l that the constraints already hold on the round: an end point of the arc (itself or
// coincident with it), or a point put on the circle or arc. With such a point the distance form of
// tangency touches zero from one side only (the line through a point of the circle is never farther
// than the radius from its centre), so its gradient vanishes where it holds and the rank test would
// call a tangency that takes a freedom away redundant. The radius at that point square to the line
// says the same thing with a gradient of its own.
std::optional<PointId> line_contact_point(const Sketch& s, LineId l, const Round& r) {
  // An id outside the sketch counts as having no contact; the caller then takes the distance form.
  if (l.index >= s.lines.size()) return std::nullopt;
  const PointId a = s.lines[l.index].a, b = s.lines[l.index].b;
  const auto end_of_line = [&](PointId p) { return p == a || p == b; };
  // The round's own alternative, read in place: a copied-out optional id is what g++ 12 at -O2 takes for
  // a read of an unset value when it compares it.
  const round_ref::Arc* arc = std::get_if<round_ref::Arc>(&r);
  const round_ref::Circle* circle = std::get_if<round_ref::Circle>(&r);
  // Points tied to the arc's start [0] and end [1] that are not themselves ends of the line, kept
  // for the search through Coincident below.
  std::optional<PointId> arc_ends[2];
  // The first match in list order wins, so the order of the constraints decides which contact is
  // used when both ends of the line qualify.
  for (const Constraint& c : s.constraints) {
    if (const auto* k = std::get_if<kind::ArcEndpoint>(&c); k && arc && k->a == arc->value) {
      if (end_of_line(k->p)) return k->p;
      arc_ends[k->end == ArcEnd::End ? 1 : 0] = k->p;
    } else if (const auto* k = std::get_if<kind::PointOnArc>(&c); k && arc && k->a == arc->value && end_of_line(k->p)) {
      return k->p;
    } else if (const auto* k = std::get_if<kind::PointOnCircle>(&c);
               k && circle && k->c == circle->value && end_of_line(k->p)) {
      return k->p;
    }
  }
  // A circle never fills arc_ends, so its search stops here.
  if (!arc_ends[0] && !arc_ends[1]) return std::nullopt;
  const auto arc_end = [&](PointId p) { return (arc_ends[0] && *arc_ends[0] == p) || (arc_ends[1] && *arc_ends[1] == p); };
  // Needs a second pass because a Coincident may stand in the list before the ArcEndpoint it
  // depends on. Only a direct coincidence counts, not a chain through a third point. The point
  // returned is the line's own end.
  for (const Constraint& c : s.constraints)
    if (const auto* k = std::get_if<kind::Coincident>(&c)) {
      if (end_of_line(k->p) && arc_end(k->q)) return k->p;
      if (end_of_line(k->q) && arc_end(k->p)) return k->q;
    }
  return std::nullopt;
}

}  // namespace

// These members are defined in this file because Fits is complete only here, and destroying the
// slots needs the complete type.
SplineMemo::SplineMemo() = default;
SplineMemo::~SplineMemo() = default;
SplineMemo::SplineMemo(SplineMemo&&) noexcept = default;
SplineMemo& SplineMemo::operator=(SplineMemo&&) noexcept = default;

// Marks the entries stale without freeing them, so the next fits reuse their storage.
void SplineMemo::clear() {
  for (auto& f : slots_)
    if (f) f->used = false;
}

// Each spline has two slots: spline 3 owns 6 and 7. A lookup tries both, but a miss refills slot 0
// while held_ is set and slot 1 otherwise. Fits stored while holding thus survive misses made
// afterwards without it.
SplineMemo::Fits& SplineMemo::fits(std::size_t spline, const std::vector<DVec2>& positions,
                                   const HandleList& handles) {
  if (slots_.size() < 2 * spline + 2) slots_.resize(2 * spline + 2);
  for (std::size_t k = 0; k < 2; ++k)
    if (auto& f = slots_[2 * spline + k]; f && f->matches(positions, handles)) return *f;
  auto& f = slots_[2 * spline + (held_ ? 0 : 1)];
  if (!f) f = std::make_unique<Fits>();
  // The new key and the dropping of all three results belong together; a result left over would be
  // taken for one of the new positions.
  f->used = true;
  f->positions = positions;
  f->handles = handles;
  f->polylines.clear();
  f->end_polygon.reset();
  f->curve.reset();
  return *f;
}

// Gives the negated angle brought into -pi to pi: 0.5 becomes -0.5, and 4 becomes -4 + 2 pi =
// 2.283. Callers rely on the change of sign and pass target minus measured to get measured minus
// target.
double wrap_angle(double x) {
  double m = std::fmod(x + pi, 2 * pi);
  // fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn.
  if (m < 0) m += 2 * pi;
  return pi - m;
}

namespace {

constexpr std::size_t run_length = 16;  // segments per box of an indexed polyline

// Squared distance from X to a box (low x, high x, low y, high y); 0 inside it or for a NaN X.
double box_gap2(DVec2 X, double lox, double hix, double loy, double hiy) {
  // For a box of x 0 to 2 and y 0 to 1, X = (5,5) has gaps 3 and 4 and the result 25. Staying
  // squared saves a root per box.
  double gx = X.x < lox ? lox - X.x : (X.x > hix ? X.x - hix : 0.0);
  double gy = X.y < loy ? loy - X.y : (X.y > hiy ? X.y - hiy : 0.0);
  return gx * gx + gy * gy;
}

// The distance any vertex has from X bounds the answer from above, so a segment whose bounding box
// lies clearly beyond it cannot win: it is skipped, and the answer is the same as projecting on every
// segment. The margin covers the rounding of a projection, relative to the size of the coordinates,
// and the length (under 1.5e-8) of a segment too short to project on, measured from its start.
double skip_limit2(double vertex2, double scale) {
  // With vertex2 = 4 and scale = 10 the limit is 2 + 2e-9 + 1e-8 + 2e-8 = 2.000000032, squared
  // again to compare with box_gap2.
  double limit = std::sqrt(vertex2) * (1 + 1e-9) + 1e-9 * scale + 2e-8;
  return limit * limit;
}

// Projects X on segments [from, to) of poly, skipping those beyond limit2 when prune is set; the
// first strictly nearest is kept.
struct NearestSearch {
  DVec2 X;
  // Start point and unnormalised direction of the best segment so far. Callers seed them with the
  // first segment of the polyline.
  DVec2 bestS, besto;
  double best = 0.0;
  bool have = false;

  // Segment i reads vertices i and i + 1, so `to` may be at most poly.size() - 1.
  void scan(const std::vector<DVec2>& poly, std::size_t from, std::size_t to, bool prune, double limit2) {
    for (std::size_t i = from; i < to; ++i) {
      DVec2 S = poly[i], E = poly[i + 1];
      if (prune && box_gap2(X, std::min(S.x, E.x), std::max(S.x, E.x), std::min(S.y, E.y), std::max(S.y, E.y)) > limit2)
        continue;
      DVec2 o = E - S;
      double oo = dot(o, o);
      double t = oo <= eps ? 0.0 : std::clamp(dot(X - S, o) / oo, 0.0, 1.0);
      double dist = norm(X - (S + t * o));
      // The strict comparison keeps the earlier of two equally near segments. Both searches below
      // scan in rising order, so they break ties alike.
      if (!have || dist < best) {
        best = dist;
        bestS = S;
        besto = o;
        have = true;
      }
    }
  }
};

}  // namespace

std::pair<DVec2, DVec2> nearest_segment(DVec2 X, const std::vector<DVec2>& poly) {
  // Without a segment the answer is X itself with no direction, which point_to_segment turns into
  // distance 0.
  if (poly.size() < 2) return {X, {0, 0}};
  double nearest = std::numeric_limits<double>::infinity();
  double scale = std::max(std::abs(X.x), std::abs(X.y));
  bool finite = std::isfinite(scale);
  // One pass finds the nearest vertex, the largest coordinate for the rounding margin, and whether
  // all coordinates are finite.
  for (DVec2 v : poly) {
    double gx = v.x - X.x, gy = v.y - X.y;
    nearest = std::min(nearest, gx * gx + gy * gy);
    scale = std::max({scale, std::abs(v.x), std::abs(v.y)});
    finite = finite && std::isfinite(v.x) && std::isfinite(v.y);
  }
  double limit2 = skip_limit2(nearest, scale);
  NearestSearch search{X, poly[0], poly[1] - poly[0]};
  // With an infinite or NaN coordinate, or a squared distance that overflows, the bound means
  // nothing, so each segment is projected.
  search.scan(poly, 0, poly.size() - 1, finite && std::isfinite(limit2), limit2);
  return {search.bestS, search.besto};
}

IndexedPolyline index_polyline(std::vector<DVec2> points) {
  IndexedPolyline out;
  out.points = std::move(points);
  const std::vector<DVec2>& p = out.points;
  for (DVec2 v : p) {
    out.scale = std::max({out.scale, std::abs(v.x), std::abs(v.y)});
    out.finite = out.finite && std::isfinite(v.x) && std::isfinite(v.y);
  }
  // A box covers up to 16 segments, and neighbouring boxes share a vertex. 40 points make 39
  // segments and three boxes, starting at 0, 16 and 32; the last ends at vertex 39.
  for (std::size_t from = 0; from + 1 < p.size(); from += run_length) {
    std::size_t to = std::min(from + run_length, p.size() - 1);
    double lox = p[from].x, hix = p[from].x, loy = p[from].y, hiy = p[from].y;
    for (std::size_t i = from + 1; i <= to; ++i) {
      lox = std::min(lox, p[i].x);
      hix = std::max(hix, p[i].x);
      loy = std::min(loy, p[i].y);
      hiy = std::max(hiy, p[i].y);
    }
    // Four numbers per box in this order; the search reads them back by position.
    out.boxes.insert(out.boxes.end(), {lox, hix, loy, hiy});
  }
  return out;
}

// Gives the same answer as the plain overload, but looks at single segments only in boxes near
// enough to matter.
std::pair<DVec2, DVec2> nearest_segment(DVec2 X, const IndexedPolyline& poly) {
  const std::vector<DVec2>& p = poly.points;
  double scale = std::max({poly.scale, std::abs(X.x), std::abs(X.y)});
  // Pruning needs finite numbers and at least one segment; other input goes to the plain search,
  // which handles both cases.
  if (p.size() < 2 || !poly.finite || !std::isfinite(scale)) return nearest_segment(X, p);
  std::size_t runs = poly.boxes.size() / 4;
  std::vector<double> gaps(runs);
  std::size_t closest_run = 0;
  for (std::size_t r = 0; r < runs; ++r) {
    const double* b = &poly.boxes[4 * r];
    gaps[r] = box_gap2(X, b[0], b[1], b[2], b[3]);
    if (gaps[r] < gaps[closest_run]) closest_run = r;
  }
  double vertex2 = std::numeric_limits<double>::infinity();
  // Any vertex gives a valid upper bound, so taking them from the closest box alone affects the
  // speed, not the answer. The upper end is inclusive because a run of segments has one more
  // vertex than segments.
  for (std::size_t i = closest_run * run_length; i <= std::min((closest_run + 1) * run_length, p.size() - 1); ++i) {
    double gx = p[i].x - X.x, gy = p[i].y - X.y;
    vertex2 = std::min(vertex2, gx * gx + gy * gy);
  }
  double limit2 = skip_limit2(vertex2, scale);
  NearestSearch search{X, p[0], p[1] - p[0]};
  // The closest box passes the test, since its gap cannot exceed the distance to a vertex inside
  // it, so at least one run is scanned.
  for (std::size_t r = 0; r < runs; ++r)
    if (gaps[r] <= limit2)
      search.scan(p, r * run_length, std::min((r + 1) * run_length, p.size() - 1), true, limit2);
  return {search.bestS, search.besto};
}

// Order of the vector: two numbers per free point, one per circle, three per arc, one per ellipse.
// A free, a fixed and a free point with one circle and one arc give points at 0 and 2, the circle
// at 4, the arc at 5 to 7 and a count of 8. Splines and conics add none, as they move with their
// points.
VariableLayout build_variable_layout(const Sketch& s) {
  VariableLayout L;
  std::size_t n = 0;
  L.points.reserve(s.points.size());
  for (const Point& p : s.points) {
    // A fixed point also gets the index n, but that place belongs to the next variable, so `free`
    // must be tested before the index is used.
    L.points.push_back({!p.fixed, n});
    if (!p.fixed) n += 2;
  }
  for (std::size_t i = 0; i < s.circles.size(); ++i) L.circles.push_back(n++);
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    L.arcs.push_back(n);
    n += 3;
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) L.ellipses.push_back(n++);
  L.count = n;
  return L;
}

// Writes the stored geometry to the places the layout assigned, so residuals taken at this vector
// describe the sketch as it stands.
std::vector<double> initial_point(const Sketch& s, const VariableLayout& L) {
  std::vector<double> x(L.count, 0.0);
  for (std::size_t i = 0; i < s.points.size(); ++i)
    if (L.points[i].free) {
      x[L.points[i].index] = s.points[i].pos.x;
      x[L.points[i].index + 1] = s.points[i].pos.y;
    }
  for (std::size_t i = 0; i < s.circles.size(); ++i) x[L.circles[i]] = s.circles[i].radius;
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    x[L.arcs[i]] = s.arcs[i].radius;
    x[L.arcs[i] + 1] = s.arcs[i].start;
    x[L.arcs[i] + 2] = s.arcs[i].end;
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) x[L.ellipses[i]] = s.ellipses[i].minor;
  return x;
}

// True for kinds whose residuals are sums of variables with constant factors, so their derivatives
// do not depend on x. Rotated belongs here because its angle is a constant of the constraint. The
// list has to follow constraint_residuals: a listed kind that gained a product or a root there
// would no longer fit. False does not prove the opposite; EllipseMinor, for one, is not listed.
bool affine_constraint(const Constraint& c) {
  using namespace kind;
  return std::visit(
      [](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        return std::is_same_v<T, Coincident> || std::is_same_v<T, Horizontal> || std::is_same_v<T, Vertical> ||
               std::is_same_v<T, HorizontalPoints> || std::is_same_v<T, VerticalPoints> ||
               std::is_same_v<T, HorizontalDistance> || std::is_same_v<T, VerticalDistance> ||
               std::is_same_v<T, Radius> || std::is_same_v<T, Diameter> || std::is_same_v<T, ArcRadius> ||
               std::is_same_v<T, EqualRadius> || std::is_same_v<T, ConcentricPointCircle> ||
               std::is_same_v<T, ConcentricCircles> || std::is_same_v<T, Midpoint> || std::is_same_v<T, EqualRounds> ||
               std::is_same_v<T, ConcentricRounds> || std::is_same_v<T, RadiusOffset> || std::is_same_v<T, Rotated> ||
               std::is_same_v<T, Translated>;
      },
      c);
}

// Describes a simple constraint as a form, a target value and indexes, so it can be evaluated
// without Eval. Kinds not named below, Diameter among them, leave the default result.
DirectResiduals direct_residuals(const Sketch& s, const VariableLayout& L, const Constraint& c,
                                 std::vector<double>& values) {
  using namespace kind;
  using Form = DirectResiduals::Form;
  DirectResiduals d;
  // A free point is addressed by its variables, a fixed one by its coordinates appended to
  // `values`. For one index range to serve both, `values` must already hold the variables at its
  // front.
  auto point = [&](std::size_t slot, PointId p) {
    const PointSlot& ps = L.points[p.index];
    if (ps.free) {
      d.at[slot] = ps.index;
      d.at[slot + 1] = ps.index + 1;
    } else {
      d.at[slot] = values.size();
      d.at[slot + 1] = values.size() + 1;
      values.push_back(s.points[p.index].pos.x);
      values.push_back(s.points[p.index].pos.y);
    }
  };
  // a, then b: the forms read b - a, or a - b for Difference.
  auto points = [&](Form form, PointId a, PointId b, double value) {
    d.form = form;
    point(0, a);
    point(2, b);
    d.value = value;
  };
  auto line = [&](Form form, LineId l, double value) {
    points(form, s.lines[l.index].a, s.lines[l.index].b, value);
  };
  auto radius = [&](std::size_t index, double value) {
    d.form = Form::Value;
    d.at[0] = index;
    d.value = value;
  };
  std::visit(
      [&](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        // The order of the points gives the sign used in constraint_residuals: Horizontal is b.y -
        // a.y, and HorizontalPoints passes q before p to get p.y - q.y.
        if constexpr (std::is_same_v<T, Coincident>) points(Form::Difference, k.p, k.q, 0.0);
        else if constexpr (std::is_same_v<T, Horizontal>) line(Form::DifferenceY, k.l, 0.0);
        else if constexpr (std::is_same_v<T, Vertical>) line(Form::DifferenceX, k.l, 0.0);
        else if constexpr (std::is_same_v<T, HorizontalPoints>) points(Form::DifferenceY, k.q, k.p, 0.0);
        else if constexpr (std::is_same_v<T, VerticalPoints>) points(Form::DifferenceX, k.q, k.p, 0.0);
        else if constexpr (std::is_same_v<T, Length>) line(Form::Norm, k.l, k.v);
        else if constexpr (std::is_same_v<T, Distance>) points(Form::Norm, k.q, k.p, k.v);
        else if constexpr (std::is_same_v<T, HorizontalDistance>) points(Form::DifferenceX, k.p, k.q, k.v);
        else if constexpr (std::is_same_v<T, VerticalDistance>) points(Form::DifferenceY, k.p, k.q, k.v);
        else if constexpr (std::is_same_v<T, Radius>) radius(L.circles[k.c.index], k.v);
        else if constexpr (std::is_same_v<T, ArcRadius>) radius(L.arcs[k.a.index], k.v);
      },
      c);
  return d;
}

// Appends to `out` without clearing it. How many values a constraint adds depends on its kind and
// fields, never on x, so rows keep their places from one evaluation to the next.
void constraint_residuals(const Sketch& s, const VariableLayout& L, const Constraint& c,
                          const double* x, std::vector<double>& out, SplineMemo* memo) {
  const Eval E{s, L, x, memo};
  auto put = [&](double v) { out.push_back(v); };
  auto put2 = [&](DVec2 v) {
    out.push_back(v.x);
    out.push_back(v.y);
  };
  using namespace kind;
  std::visit(
      [&](const auto& k) {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, Coincident>) {
          put2(E.P(k.p) - E.P(k.q));
        } else if constexpr (std::is_same_v<T, Horizontal>) {
          put(E.d(k.l).y);
        } else if constexpr (std::is_same_v<T, Vertical>) {
          put(E.d(k.l).x);
        } else if constexpr (std::is_same_v<T, HorizontalPoints>) {
          put(E.P(k.p).y - E.P(k.q).y);
        } else if constexpr (std::is_same_v<T, VerticalPoints>) {
          put(E.P(k.p).x - E.P(k.q).x);
        } else if constexpr (std::is_same_v<T, Length>) {
          put(norm(E.d(k.l)) - k.v);
        } else if constexpr (std::is_same_v<T, Distance>) {
          put(norm(E.P(k.p) - E.P(k.q)) - k.v);
        } else if constexpr (std::is_same_v<T, HorizontalDistance>) {
          put((E.P(k.q).x - E.P(k.p).x) - k.v);
        } else if constexpr (std::is_same_v<T, VerticalDistance>) {
          put((E.P(k.q).y - E.P(k.p).y) - k.v);
        } else if constexpr (std::is_same_v<T, Radius>) {
          put(E.rho(k.c) - k.v);
        } else if constexpr (std::is_same_v<T, Diameter>) {
          put(2 * E.rho(k.c) - k.v);
        } else if constexpr (std::is_same_v<T, ArcRadius>) {
          put(E.rho(k.a) - k.v);
        } else if constexpr (std::is_same_v<T, PointOnLine>) {
          // The distance from the line times its length: 0.1 off a line of length 10 gives 1.
          // Nothing is divided, so a line of no length gives 0.
          put(cross(E.d(k.l), E.P(k.p) - E.a(k.l)));
        } else if constexpr (std::is_same_v<T, Parallel>) {
          put(cross(E.d(k.l1), E.d(k.l2)));
        } else if constexpr (std::is_same_v<T, Perpendicular>) {
          put(dot(E.d(k.l1), E.d(k.l2)));
        } else if constexpr (std::is_same_v<T, EqualLength>) {
          put(norm(E.d(k.l1)) - norm(E.d(k.l2)));
        } else if constexpr (std::is_same_v<T, EqualRadius>) {
          put(E.rho(k.c1) - E.rho(k.c2));
        } else if constexpr (std::is_same_v<T, Angle>) {
          DVec2 d1 = E.d(k.l1), d2 = E.d(k.l2);
          // wrap_angle flips the sign, so this is the measured angle minus v by the short way
          // round: v = 3.1 and a measured -3.1 give 0.083, not -6.2.
          put(wrap_angle(k.v - std::atan2(cross(d1, d2), dot(d1, d2))));
        } else if constexpr (std::is_same_v<T, PointOnCircle>) {
          put(norm(E.P(k.p) - E.C(k.c)) - E.rho(k.c));
        } else if constexpr (std::is_same_v<T, PointLineDistance>) {
          // A zero-length line leaves these undefined (NaN); the solver reports that as a failure.
          DVec2 d = E.d(k.l);
          put(std::abs(cross(d, E.P(k.p) - E.a(k.l))) / norm(d) - k.v);
        } else if constexpr (std::is_same_v<T, LineLineDistance>) {
          DVec2 d = E.d(k.l1);
          // Measures only the start of l2 against l1, so keeping the two lines parallel is not
          // part of this constraint.
          put(std::abs(cross(d, E.a(k.l2) - E.a(k.l1))) / norm(d) - k.v);
        } else if constexpr (std::is_same_v<T, ConcentricPointCircle>) {
          put2(E.P(k.p) - E.C(k.c));
        } else if constexpr (std::is_same_v<T, ConcentricCircles>) {
          put2(E.C(k.c1) - E.C(k.c2));
        } else if constexpr (std::is_same_v<T, Tangent>) {
          DVec2 d = E.d(k.l);
          // With a known contact the value is the part of the radius that runs along the line,
          // zero when the two are square. Without one it is the distance from centre to line minus
          // the radius.
          if (const auto contact = line_contact_point(s, k.l, round_ref::Circle{k.c}))
            put(guarded(dot(E.P(*contact) - E.C(k.c), d), norm(d)));
          else
            put(std::abs(cross(d, E.C(k.c) - E.a(k.l))) / norm(d) - E.rho(k.c));
        } else if constexpr (std::is_same_v<T, Collinear>) {
          // Two values: l2 has the direction of l1, and the start of l2 lies on l1.
          DVec2 d1 = E.d(k.l1);
          put(cross(d1, E.d(k.l2)));
          put(cross(d1, E.a(k.l2) - E.a(k.l1)));
        } else if constexpr (std::is_same_v<T, Midpoint>) {
          const Line& l = s.lines[k.l.index];
          put2(E.P(k.p) - 0.5 * (E.P(l.a) + E.P(l.b)));
        } else if constexpr (std::is_same_v<T, Symmetric>) {
          DVec2 d = E.d(k.l), p = E.P(k.p), q = E.P(k.q);
          // The middle of p and q lies on the line, and the step from p to q is square to it.
          // Either alone would leave q free to slide.
          put(cross(d, 0.5 * (p + q) - E.a(k.l)));
          put(dot(d, q - p));
        } else if constexpr (std::is_same_v<T, TangentCircles>) {
          put(norm(E.C(k.c1) - E.C(k.c2)) - (E.rho(k.c1) + E.rho(k.c2)));
        } else if constexpr (std::is_same_v<T, PointOnArc>) {
          put(norm(E.P(k.p) - E.C(k.a)) - E.rho(k.a));
        } else if constexpr (std::is_same_v<T, PointOnSpline>) {
          DVec2 X = E.P(k.p);
          put(point_to_segment(X, E.spline_nearest_segment(k.s, 16, X)));
        } else if constexpr (std::is_same_v<T, ArcEndpoint>) {
          double phi = k.end == ArcEnd::End ? E.end(k.a) : E.start(k.a);
          put2(E.P(k.p) - E.arc_point(k.a, phi));
        } else if constexpr (std::is_same_v<T, ArcTangent>) {
          double phi = k.end == ArcEnd::End ? E.end(k.a) : E.start(k.a);
          DVec2 d = E.d(k.l);
          // The cosine between the radius at that end and the line. It settles the direction only;
          // that the line touches the arc there is not tested.
          put(guarded(dot(DVec2{std::cos(phi), std::sin(phi)}, d), norm(d)));
        } else if constexpr (std::is_same_v<T, TangentRounds>) {
          double r1 = E.rho(k.r1), r2 = E.rho(k.r2);
          // From inside, the centres are the difference of the radii apart: radii 5 and 2 need 3
          // with `internal` set and 7 without.
          put(norm(E.C(k.r1) - E.C(k.r2)) - (k.internal ? std::abs(r1 - r2) : r1 + r2));
        } else if constexpr (std::is_same_v<T, TangentRoundLine>) {
          if (const auto contact = line_contact_point(s, k.l, k.r))
            put(guarded(dot(E.P(*contact) - E.C(k.r), E.d(k.l)), norm(E.d(k.l))));
          else
            put(std::abs(E.sd(E.C(k.r), k.l)) - E.rho(k.r));
        } else if constexpr (std::is_same_v<T, EqualRounds>) {
          put(E.rho(k.r1) - E.rho(k.r2));
        } else if constexpr (std::is_same_v<T, ConcentricRounds>) {
          put2(E.C(k.r1) - E.C(k.r2));
        } else if constexpr (std::is_same_v<T, MidpointArc>) {
          put2(E.P(k.p) - E.arc_point(k.a, 0.5 * (E.start(k.a) + E.end(k.a))));
        } else if constexpr (std::is_same_v<T, PointOnEllipse>) {
          DVec2 c = E.EC(k.e), m = E.EM(k.e);
          double A = std::max(norm(m - c), eps), b = std::max(std::abs(E.Eb(k.e)), eps);
          DVec2 w = (1.0 / A) * (m - c), X = E.P(k.p) - c;
          double xp = dot(w, X), yp = cross(w, X);
          // The root is 1 on the ellipse, and the mean semi-axis turns the excess into a length.
          // It is exact for a circle: A = b = 2 and a point 3 from the centre give 0.5 * 4 * 0.5 =
          // 1. Elsewhere it approximates the distance but is still zero on the curve.
          put(0.5 * (A + b) * (std::sqrt((xp / A) * (xp / A) + (yp / b) * (yp / b)) - 1.0));
        } else if constexpr (std::is_same_v<T, EllipseMajor>) {
          put(E.ellipse_major_length(k.e) - k.v);
        } else if constexpr (std::is_same_v<T, EllipseMinor>) {
          put(E.Eb(k.e) - k.v);
        } else if constexpr (std::is_same_v<T, EqualEllipses>) {
          put(E.ellipse_major_length(k.e1) - E.ellipse_major_length(k.e2));
          put(E.Eb(k.e1) - E.Eb(k.e2));
        } else if constexpr (std::is_same_v<T, LinearDiameter>) {
          put(2 * std::abs(E.sd(E.P(k.p), k.l)) - k.v);
        } else if constexpr (std::is_same_v<T, RadiusOffset>) {
          // The offset has a sign: r1 = 3 and v = 2 ask for r2 = 5, and v = -2 asks for 1.
          put(E.rho(k.r2) - E.rho(k.r1) - k.v);
        } else if constexpr (std::is_same_v<T, Rotated>) {
          // q is p turned by theta radians about o: with o at the origin and theta = pi / 2, p =
          // (1,0) asks for q = (0,1).
          DVec2 o = E.P(k.o), r = E.P(k.p) - o;
          double c = std::cos(k.theta), sn = std::sin(k.theta);
          put2(E.P(k.q) - (o + DVec2{c * r.x - sn * r.y, sn * r.x + c * r.y}));
        } else if constexpr (std::is_same_v<T, Translated>) {
          DVec2 p = E.P(k.p), q = E.P(k.q);
          put(q.x - p.x - k.dx);
          put(q.y - p.y - k.dy);
        } else if constexpr (std::is_same_v<T, PerpendicularPoints>) {
          DVec2 d = E.d(k.l);
          put(guarded(dot(E.P(k.q) - E.P(k.p), d), norm(d)));
        } else if constexpr (std::is_same_v<T, SplineTangent>) {
          auto [pt, t] = E.spline_end(k.s, k.end);
          DVec2 d = E.d(k.l);
          put(guarded(cross(t, d), norm(t) * norm(d)));
        } else if constexpr (std::is_same_v<T, SplineTangentRound>) {
          auto [e, t] = E.spline_end(k.s, k.end);
          DVec2 r = e - E.C(k.r);
          // The end direction must be square to the radius, so this is a cosine, where the line
          // case above takes a sine.
          put(guarded(dot(t, r), norm(t) * norm(r)));
        } else if constexpr (std::is_same_v<T, PointOnConic>) {
          const Conic& cn = s.conics[k.k.index];
          // The conic is sampled again on each evaluation, since the memo holds splines only. rho
          // is read from the sketch because it is not a variable.
          put(point_to_polyline(E.P(k.p), sample_conic(E.P(cn.start), E.P(cn.apex), E.P(cn.end), cn.rho, 48)));
        } else if constexpr (std::is_same_v<T, ArcRotated>) {
          // Only the angles of the two arcs are compared; their centres and radii are left to
          // other constraints.
          put(wrap_angle(k.theta - (E.start(k.a2) - E.start(k.a1))));
          put(wrap_angle(k.theta - (E.end(k.a2) - E.end(k.a1))));
        } else if constexpr (std::is_same_v<T, ArcMirrored>) {
          DVec2 d = E.d(k.l);
          // A mirror line at angle psi sends the angle phi to 2 psi - phi and reverses the sense
          // of the arc, so the end of one pairs with the start of the other. About the X axis, an
          // arc from 0.2 to 1 becomes one from -1 to -0.2.
          double psi = std::atan2(d.y, d.x);
          put(wrap_angle(2 * psi - E.end(k.a1) - E.start(k.a2)));
          put(wrap_angle(2 * psi - E.start(k.a1) - E.end(k.a2)));
        } else if constexpr (std::is_same_v<T, MinorEqual>) {
          put(E.Eb(k.e1) - E.Eb(k.e2));
        } else if constexpr (std::is_same_v<T, TangentAt>) {
          DVec2 p = E.P(k.p), u = p - E.C(k.r1), v = p - E.C(k.r2);
          // Zero when p and both centres lie on one line, so touching from inside and from outside
          // both satisfy it.
          put(guarded(cross(u, v), norm(u) * norm(v)));
        } else if constexpr (std::is_same_v<T, TangentEllipseAt>) {
          DVec2 c = E.EC(k.e), m = E.EM(k.e), p = E.P(k.p);
          double A = std::max(norm(m - c), eps), b = std::max(std::abs(E.Eb(k.e)), eps);
          DVec2 w = (1.0 / A) * (m - c), X = p - c, wp{-w.y, w.x};
          double xp = dot(w, X), yp = cross(w, X);
          // The ellipse's normal at p, in sketch axes: the gradient of its equation taken along w
          // and along wp, which is w turned by a quarter. Tangency means that it runs along the
          // circle's radius.
          DVec2 N = (xp / (A * A)) * w + (yp / (b * b)) * wp;
          DVec2 r = p - E.C(k.r);
          put(guarded(r.x * N.y - r.y * N.x, norm(N) * norm(r)));
        } else if constexpr (std::is_same_v<T, TangentSplineAt>) {
          DVec2 p = E.P(k.p);
          // Uses density 32, where PointOnSpline uses 16; the memo keeps a polyline for each.
          auto [S, o] = E.spline_nearest_segment(k.s, 32, p);
          DVec2 r = p - E.C(k.r);
          put(guarded(dot(o, r), norm(o) * norm(r)));
        } else if constexpr (std::is_same_v<T, SplineJoin>) {
          auto spline = E.spline_curve(k.s);
          auto target = spline ? E.path_curve(k.g) : std::nullopt;
          // A curve that cannot be built still adds its one or two zeros, which keeps the number
          // of values the same and exerts no pull.
          if (!spline || !target) {
            put(0.0);
            if (k.g2) put(0.0);
            return;
          }
          auto [t0, t1] = curve_param_range(*spline);
          double tau = k.end == ArcEnd::End ? t1 : t0;
          DVec2 q = curve_point(*spline, tau);
          // The curves are compared where the target comes nearest to the spline's end. That they
          // meet there is not part of this constraint.
          double u = closest_curve_param(*target, q.x, q.y);
          DVec2 T1 = curve_tangent(*spline, tau), T2 = curve_tangent(*target, u);
          put(guarded(cross(T1, T2), norm(T1) * norm(T2)));
          if (k.g2) {
            double k1 = curve_curvature(*spline, tau), k2 = curve_curvature(*target, u);
            // Curvature changes sign with the direction of travel, so the target's is flipped when
            // the tangents point opposite ways.
            double sigma = dot(T1, T2) >= 0 ? 1.0 : -1.0;
            double size = norm(curve_point(*spline, t1) - curve_point(*spline, t0));
            // Multiplying by the distance between the spline's ends removes the unit of curvature.
            // The floor keeps the value from vanishing when the ends coincide.
            put((k1 - sigma * k2) * std::max(size, 1e-9));
          }
        }
      },
      c);
}

std::optional<double> measure_dimension(const Sketch& s, const Constraint& c) {
  if (!is_dimensional(c)) return std::nullopt;
  Constraint copy = c;
  // With the target at 0 the residual is the measured value itself: a line from (0,0) to (3,4)
  // with Length gives 5 - 0 = 5. For Angle this works because wrap_angle(0 - measured) returns the
  // measured angle.
  set_dimension_value(copy, 0.0);
  VariableLayout L = build_variable_layout(s);
  std::vector<double> x = initial_point(s, L);
  std::vector<double> r;
  constraint_residuals(s, L, copy, x, r);
  return r.empty() ? std::nullopt : std::optional<double>(r[0]);
}

// Reads the stored positions, so a solved vector must be written back to the sketch first. An
// entry that cannot be measured keeps its old value.
void remeasure_driven(Sketch& s) {
  for (Constraint& c : s.driven)
    if (auto v = measure_dimension(s, c)) set_dimension_value(c, *v);
}

bool make_driven(Sketch& s, std::size_t index) {
  if (index >= s.constraints.size() || !is_dimensional(s.constraints[index])) return false;
  // Copied before the erase, which moves later constraints down by one; indexes held by the caller
  // past this one must be lowered too. On a false return the sketch is unchanged.
  Constraint c = s.constraints[index];
  s.constraints.erase(s.constraints.begin() + std::ptrdiff_t(index));
  s.driven.push_back(c);
  remeasure_driven(s);
  return true;
}

namespace {
bool line_in_sketch(const Sketch& s, LineId l) {
  return l.index < s.lines.size() && s.lines[l.index].a.index < s.points.size() &&
         s.lines[l.index].b.index < s.points.size();
}
}  // namespace

// Finds where the two lines meet and, for each, whether it runs away from that corner (1) or
// towards it (-1). A line or end point outside the sketch gives the default result.
AngleCorner angle_corner(const Sketch& s, LineId l1, LineId l2) {
  if (!line_in_sketch(s, l1) || !line_in_sketch(s, l2)) return {};
  const Line& L1 = s.lines[l1.index];
  const Line& L2 = s.lines[l2.index];
  DVec2 A1 = s.points[L1.a.index].pos, B1 = s.points[L1.b.index].pos;
  DVec2 A2 = s.points[L2.a.index].pos, B2 = s.points[L2.b.index].pos;
  double L = std::max({norm(B1 - A1), norm(B2 - A2), 1e-9});
  double tol = L * 1e-9;
  DVec2 corner;
  bool found = false;
  // A shared end counts by id or by position, within a billionth of the longer line. Taking it
  // directly avoids the rounding of an intersection.
  if (L1.a == L2.a || L1.a == L2.b || norm(A1 - A2) < tol || norm(A1 - B2) < tol) {
    corner = A1;
    found = true;
  } else if (L1.b == L2.a || L1.b == L2.b || norm(B1 - A2) < tol || norm(B1 - B2) < tol) {
    corner = B1;
    found = true;
  }
  if (!found) {
    DVec2 D1 = B1 - A1, D2 = B2 - A2;
    double cr = cross(D1, D2);
    // The cross product grows with the square of the size, so the limit does too, and the parallel
    // test works alike for small and large sketches.
    if (std::abs(cr) > L * 1e-12 * L) {
      // Solves for the point of l1 that lies on l2. For l1 from (0,0) by (2,0) and l2 from (5,-1)
      // by (0,2), cr is 4 and lambda is 10 / 4 = 2.5, so the corner is (5,0).
      double lambda = (D2.y * (A2.x - A1.x) - D2.x * (A2.y - A1.y)) / cr;
      corner = A1 + lambda * D1;
    } else {
      // Parallel lines have no corner; the middle of l1 stands in, with both senses as drawn.
      return {0.5 * (A1 + B1), 1.0, 1.0};
    }
  }
  auto is_axis = [&](LineId l) { return l == s.axes.first || l == s.axes.second; };
  auto sense = [&](LineId l, DVec2 A, DVec2 B) {
    // A sketch axis keeps its own direction wherever the corner falls on it.
    if (is_axis(l)) return 1.0;
    return norm(A - corner) > norm(B - corner) ? -1.0 : 1.0;
  };
  return {corner, sense(l1, A1, B1), sense(l2, A2, B2)};
}

namespace {
double positive_mod(double a, double m) {
  double r = std::fmod(a, m);
  if (r < 0) r += m;
  return r;
}
}  // namespace

// Turns an angle given in degrees between the two rays leaving the corner into the value the
// constraint stores, keeping the side it has now. A constraint of another kind gets the number
// back unchanged.
double angle_constraint_value(const Sketch& s, const Constraint& c, double degrees) {
  auto* a = std::get_if<kind::Angle>(&c);
  if (!a) return degrees;
  AngleCorner k = angle_corner(s, a->l1, a->l2);
  // When just one line runs towards the corner, the angle between the line directions is half a
  // turn off the one between the rays.
  double beta = k.sense1 * k.sense2 < 0 ? pi : 0.0;
  double cc = positive_mod(pi - (a->v + beta), 2 * pi);
  double x = degrees * pi / 180.0;
  // cc above pi means that the present angle between the rays is negative. With beta = 0 and v =
  // -0.5, cc is 3.64, so 60 degrees becomes -1.047 and the angle keeps its side.
  if (cc > pi) x = -x;
  return wrap_angle(beta - x);
}

std::optional<AngleGeometry> angle_dimension_geometry(const Sketch& s, const Constraint& c) {
  auto* a = std::get_if<kind::Angle>(&c);
  if (!a || !line_in_sketch(s, a->l1) || !line_in_sketch(s, a->l2)) return std::nullopt;
  const Line& L1 = s.lines[a->l1.index];
  DVec2 D1 = s.points[L1.b.index].pos - s.points[L1.a.index].pos;
  // A first line of no length has no direction to measure from.
  if (dot(D1, D1) <= eps) return std::nullopt;
  AngleCorner k = angle_corner(s, a->l1, a->l2);
  double beta = k.sense1 * k.sense2 < 0 ? pi : 0.0;
  // The base direction is that of l1 leaving the corner. The minus sign undoes the one in
  // wrap_angle, so the last value is v + beta: v = -2 with beta = pi gives 1.142.
  return AngleGeometry{k.corner, std::atan2(k.sense1 * D1.y, k.sense1 * D1.x), wrap_angle(-(a->v + beta))};
}

}  // namespace vx::sketch
