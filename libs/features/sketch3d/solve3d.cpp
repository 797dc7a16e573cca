/*
 * Solves a 3D sketch by turning its relations into residuals and letting a least-squares solver
 * move the points that may move. The outer solve works on a copy: it places anchored points, pins
 * them and the points of linked curves, reapplies the links, runs the point solve and builds the
 * final curves. The point solve gives variables to the points its relations involve, then writes
 * the solution back into the sketch it was handed. Measuring a dimension and forming its residual
 * share the same code, so a displayed value and a solved one agree.
 */
#include "features/sketch3d/solve3d.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc-model/edits/sketch3d_edit.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::features {

namespace {

namespace c3 = doc::constraint3d;
using kernel::traits::space::Circle;
using solver::Vector;

constexpr double kToRadians = std::numbers::pi / 180.0;

Point3 point_of(const doc::Vec3& v) { return {v[0], v[1], v[2]}; }
doc::Vec3 vec_of(Point3 p) { return {p.x, p.y, p.z}; }

// Looks up relation operands by index at a given set of positions. It only borrows both spans, and
// a bad index or a curve of the wrong kind gives nullopt, so callers can skip the relation instead
// of failing.
struct Operands {
  std::span<const doc::Curve3d> curves;
  std::span<const Point3> pos;

  std::optional<Point3> point(doc::Index i) const {
    if (i >= pos.size()) return std::nullopt;
    return pos[i];
  }
  // A Line curve of exactly two points: its ends.
  std::optional<std::pair<Point3, Point3>> line(doc::Index i) const {
    if (i >= curves.size() || curves[i].kind != doc::Curve3dKind::Line || curves[i].points.size() != 2)
      return std::nullopt;
    const auto a = point(curves[i].points[0]), b = point(curves[i].points[1]);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
  }
  // An Arc or Circle curve of exactly three points, through them.
  std::optional<Circle> circle(doc::Index i) const {
    if (i >= curves.size() || curves[i].points.size() != 3) return std::nullopt;
    if (curves[i].kind != doc::Curve3dKind::Arc && curves[i].kind != doc::Curve3dKind::Circle) return std::nullopt;
    const auto a = point(curves[i].points[0]), b = point(curves[i].points[1]), c = point(curves[i].points[2]);
    if (!a || !b || !c) return std::nullopt;
    const Point3 n = cross(*b - *a, *c - *a);
    // The cross product vanishes when the three points are in line or coincide, and no finite
    // circle passes through them then. The test is on the squared length, so the limit on the
    // length itself is 1e-9.
    if (dot(n, n) < 1e-18) return std::nullopt;
    return circle_through_points(*a, *b, *c);
  }
};

// Distance from p to the endless line through l0 along d, which need not be a unit vector. For p
// (0,3,0), l0 at the origin and d (2,0,0) the cross product has length 6, and 6 / 2 gives 3. A
// direction too short to define a line falls back to the distance to l0.
double line_distance(Point3 p, Point3 l0, Point3 d) {
  const double len = length(d);
  if (len < 1e-12) return length(p - l0);
  return length(cross(d, p - l0)) / len;
}

// Unsigned angle in radians, from 0 to pi. The clamp matters because rounding can push the dot
// product of two unit vectors just past 1, where acos returns NaN.
double angle_between(Point3 u, Point3 v) {
  return std::acos(std::clamp(dot(normalize_or_zero(u), normalize_or_zero(v)), -1.0, 1.0));
}

// Scale that turns an angular error into a length. The floor keeps the factor above zero when both
// lines have collapsed; otherwise the residual would vanish and the relation would look satisfied.
double mean_length(Point3 da, Point3 db) { return std::max((length(da) + length(db)) / 2.0, 1e-6); }

// Number of residual rows a relation occupies, looked up by its position in the variant. The table
// must follow the order of the alternatives in doc::Constraint3d and leave room for what
// relation_values writes, up to four rows for Collinear. Reordering or adding an alternative
// without changing the table shifts the counts.
std::size_t residual_count_of(const doc::Constraint3d& c) {
  static constexpr std::size_t counts[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 3, 3, 4, 1, 3, 3, 2, 3, 3, 2};
  return counts[c.index()];
}

void put(double* out, Point3 v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// The relation's residuals into out[0 .. count); unusable operands leave zeros.
void relation_values(const doc::Constraint3d& constraint, const Operands& o, double* out) {
  // Residuals are kept in length units where possible, so that angles and distances weigh
  // comparably in the solve and can share one tolerance afterwards. Angular errors are therefore
  // multiplied by a line length.
  std::visit(record::overloaded{
                 [&](const c3::AngleTo& r) {
                   if (const auto l = o.line(r.line)) {
                     const Point3 d = l->second - l->first;
                     // The stored value is in degrees. A line of length 100 that is one degree off
                     // gives 100 * 0.01745, about 1.75.
                     out[0] =
                         std::max(length(d), 1e-6) * (angle_between(d, point_of(r.direction)) - r.value * kToRadians);
                   }
                 },
                 [&](const c3::Angle& r) {
                   const auto a = o.line(r.a), b = o.line(r.b);
                   if (!a || !b) return;
                   const Point3 da = a->second - a->first, db = b->second - b->first;
                   out[0] = mean_length(da, db) * (angle_between(da, db) - r.value * kToRadians);
                 },
                 [&](const c3::Perpendicular& r) {
                   const auto a = o.line(r.a), b = o.line(r.b);
                   if (!a || !b) return;
                   const Point3 da = a->second - a->first, db = b->second - b->first;
                   // The dot product of the directions is the cosine of their angle, which is zero
                   // at a right angle whichever way the lines run.
                   out[0] = mean_length(da, db) * dot(normalize_or_zero(da), normalize_or_zero(db));
                 },
                 [&](const c3::Parallel& r) {
                   const auto a = o.line(r.a), b = o.line(r.b);
                   if (!a || !b) return;
                   const Point3 da = a->second - a->first, db = b->second - b->first;
                   // The cross product vanishes for equal and for opposite directions, so the
                   // order of a line's ends does not matter.
                   put(out, cross(normalize_or_zero(da), normalize_or_zero(db)) * mean_length(da, db));
                 },
                 [&](const c3::Collinear& r) {
                   const auto a = o.line(r.a), b = o.line(r.b);
                   if (!a || !b) return;
                   const Point3 da = a->second - a->first, db = b->second - b->first;
                   put(out, cross(normalize_or_zero(da), normalize_or_zero(db)) * mean_length(da, db));
                   // Parallel lines may still lie apart, so the fourth row brings the start of b
                   // onto the line through a.
                   out[3] = line_distance(b->first, a->first, da);
                 },
                 [&](const c3::PointOnCurve& r) {
                   const auto p = o.point(r.point);
                   if (!p) return;
                   if (const auto l = o.line(r.curve)) {
                     // The line is taken as endless, so the point may settle beyond its ends. The
                     // second row stays zero in this case.
                     out[0] = line_distance(*p, l->first, l->second - l->first);
                   } else if (const auto c = o.circle(r.curve)) {
                     const Point3 w = *p - c->centre;
                     // Splits the offset from the centre into a height along the axis and a part
                     // in the circle's plane. With centre at the origin, axis z and radius 5, the
                     // point (3,4,2) gives a height of 2 and an in-plane length of 5, hence
                     // residuals 2 and 0.
                     const double h = dot(c->axis, w);
                     out[0] = h;
                     out[1] = length(w - c->axis * h) - c->radius;
                   }
                 },
                 [&](const c3::Coincident& r) {
                   const auto a = o.point(r.a), b = o.point(r.b);
                   if (a && b) put(out, *a - *b);
                 },
                 [&](const c3::Midpoint& r) {
                   const auto p = o.point(r.point);
                   const auto l = o.line(r.line);
                   if (p && l) put(out, *p - (l->first + l->second) * 0.5);
                 },
                 [&](const c3::Equal& r) {
                   // Two lines compare lengths and two arcs or circles compare radii. A line
                   // paired with a circle matches neither branch and leaves a zero.
                   if (const auto a = o.line(r.a), b = o.line(r.b); a && b) {
                     out[0] = length(a->second - a->first) - length(b->second - b->first);
                   } else if (const auto ca = o.circle(r.a), cb = o.circle(r.b); ca && cb) {
                     out[0] = ca->radius - cb->radius;
                   }
                 },
                 [&](const c3::Concentric& r) {
                   const auto a = o.circle(r.a), b = o.circle(r.b);
                   if (a && b) put(out, a->centre - b->centre);
                 },
                 [&](const c3::AtCenter& r) {
                   const auto p = o.point(r.point);
                   const auto c = o.circle(r.curve);
                   if (p && c) put(out, *p - c->centre);
                 },
                 [&](const c3::Tangent& r) {
                   auto line_circle = [&](const std::pair<Point3, Point3>& l, const Circle& c) {
                     const Point3 d = l.second - l.first;
                     out[0] = std::max(length(d), 1e-6) * dot(c.axis, normalize_or_zero(d));
                     out[1] = line_distance(c.centre, l.first, d) - c.radius;
                   };
                   const auto la = o.line(r.a), lb = o.line(r.b);
                   const auto ca = o.circle(r.a), cb = o.circle(r.b);
                   if (la && cb) {
                     line_circle(*la, *cb);
                   } else if (ca && lb) {
                     line_circle(*lb, *ca);
                   } else if (ca && cb) {
                     const double gap = length(cb->centre - ca->centre);
                     // e is the error for circles touching from outside, i for one inside the
                     // other; the smaller one is used, so the solve goes to the nearer
                     // arrangement. Radii 5 and 3 with centres 7 apart give e = -1 and i = 5, so e
                     // is taken; with centres 3 apart they give -5 and 1, so i is taken.
                     const double e = gap - (ca->radius + cb->radius), i = gap - std::abs(ca->radius - cb->radius);
                     out[0] = std::abs(e) <= std::abs(i) ? e : i;
                     out[1] = dot(ca->axis, cb->centre - ca->centre);
                   }
                 },
                 [&](const c3::Fixed& r) {
                   if (const auto p = o.point(r.point)) put(out, *p - point_of(r.at));
                 },
                 [&](const c3::AlongAxis& r) {
                   const auto l = o.line(r.line);
                   if (!l) return;
                   const Point3 d = l->second - l->first;
                   const Point3 e = r.axis == 0 ? Point3{1, 0, 0} : r.axis == 1 ? Point3{0, 1, 0} : Point3{0, 0, 1};
                   // Zero when the line runs along the axis in either sense. An axis value other
                   // than 0 or 1 means z.
                   put(out, cross(normalize_or_zero(d), e) * std::max(length(d), 1e-6));
                 },
                 [&](const c3::Symmetric& r) {
                   const auto a = o.point(r.a), b = o.point(r.b);
                   const auto l = o.line(r.line);
                   if (!a || !b || !l) return;
                   const Point3 d = l->second - l->first;
                   // Two conditions make the pair symmetric: the midpoint lies on the line, and
                   // the segment from a to b is at right angles to it.
                   out[0] = line_distance((*a + *b) * 0.5, l->first, d);
                   out[1] = dot(normalize_or_zero(d), *b - *a);
                 },
                 [&](const auto& dimension) {
                   // Length, LineLine, Distance, PointLine, Radius, Diameter: the measure less the value.
                   if (const auto m = measure_dimension3d(o.curves, o.pos, constraint)) out[0] = *m - dimension.value;
                 },
             },
             constraint);
}

// Current value of a dimension, with angles in degrees to match the stored values. Relations that
// carry no measurable value, and dimensions with unusable operands, give nullopt.
std::optional<double> measure(const Operands& o, const doc::Constraint3d& constraint) {
  return std::visit(record::overloaded{
                        [&](const c3::Length& r) -> std::optional<double> {
                          const auto l = o.line(r.line);
                          if (!l) return std::nullopt;
                          return length(l->second - l->first);
                        },
                        [&](const c3::LineLine& r) -> std::optional<double> {
                          const auto a = o.line(r.a), b = o.line(r.b);
                          if (!a || !b) return std::nullopt;
                          // Measured from the midpoint of b to the endless line through a, so
                          // swapping a and b can change the result when the lines are not
                          // parallel.
                          return line_distance((b->first + b->second) * 0.5, a->first, a->second - a->first);
                        },
                        [&](const c3::AngleTo& r) -> std::optional<double> {
                          const auto l = o.line(r.line);
                          if (!l) return std::nullopt;
                          return angle_between(l->second - l->first, point_of(r.direction)) / kToRadians;
                        },
                        [&](const c3::Distance& r) -> std::optional<double> {
                          const auto a = o.point(r.a), b = o.point(r.b);
                          if (!a || !b) return std::nullopt;
                          return length(*b - *a);
                        },
                        [&](const c3::PointLine& r) -> std::optional<double> {
                          const auto p = o.point(r.point);
                          const auto l = o.line(r.line);
                          if (!p || !l) return std::nullopt;
                          return line_distance(*p, l->first, l->second - l->first);
                        },
                        [&](const c3::Radius& r) -> std::optional<double> {
                          const auto c = o.circle(r.curve);
                          if (!c) return std::nullopt;
                          return c->radius;
                        },
                        [&](const c3::Diameter& r) -> std::optional<double> {
                          const auto c = o.circle(r.curve);
                          if (!c) return std::nullopt;
                          return 2 * c->radius;
                        },
                        [&](const c3::Angle& r) -> std::optional<double> {
                          const auto a = o.line(r.a), b = o.line(r.b);
                          if (!a || !b) return std::nullopt;
                          return angle_between(a->second - a->first, b->second - b->first) / kToRadians;
                        },
                        [](const auto&) -> std::optional<double> { return std::nullopt; },
                    },
                    constraint);
}

// How one sketch point takes part in the solve. Held has no variable and keeps its stored
// position; Free owns three consecutive ones starting at `variable`; OnPolyline owns one, the
// ratio along the polyline. The polyline is borrowed and must outlive the slot.
struct Slot {
  enum class Kind : std::uint8_t { Held, Free, OnPolyline } kind = Kind::Held;
  std::size_t variable = 0;
  const std::vector<Point3>* polyline = nullptr;
};

// The least-squares view of the sketch: the variables are those of the slots, the rows are the
// residuals of the chosen relations in order. It keeps a reference to the sketch, which must
// outlive it, but copies the point positions at construction, so writing solved positions back
// does not disturb it.
class Sketch3dProblem final : public solver::LeastSquaresProblem {
 public:
  Sketch3dProblem(const doc::Sketch3dFeature& sketch, std::vector<Slot> slots, Vector start,
                  std::vector<std::size_t> relations)
      : sketch_(sketch), slots_(std::move(slots)), start_(std::move(start)), relations_(std::move(relations)) {
    stored_.reserve(sketch.points.size());
    for (const doc::Point3d& p : sketch.points) stored_.push_back(point_of(p.position));
    // Running sums of the residual counts: relations with 1, 3 and 2 rows give 0, 1, 4, 6.
    // Relation i owns the rows from offsets_[i] up to offsets_[i + 1], and the last entry is the
    // total.
    offsets_.reserve(relations_.size() + 1);
    offsets_.push_back(0);
    for (const std::size_t r : relations_) offsets_.push_back(offsets_.back() + residual_count_of(constraint(r)));
    // Which relations read each variable: those naming its point, directly or through a curve.
    owner_.assign(start_.size(), 0);
    for (std::size_t p = 0; p < slots_.size(); ++p) {
      const std::size_t n = slot_width(slots_[p]);
      for (std::size_t k = 0; k < n; ++k) owner_[slots_[p].variable + k] = p;
    }
    readers_.assign(start_.size(), {});
    for (std::size_t i = 0; i < relations_.size(); ++i) {
      std::vector<std::size_t> points = relation_points(constraint(relations_[i]));
      for (const std::size_t p : points) {
        const std::size_t n = slot_width(slots_[p]);
        for (std::size_t k = 0; k < n; ++k) readers_[slots_[p].variable + k].push_back(i);
      }
    }
    // Relations were added in rising order, so repeated entries are neighbours and no sort is
    // needed.
    for (auto& r : readers_) r.erase(std::unique(r.begin(), r.end()), r.end());
  }

  std::size_t variable_count() const override { return start_.size(); }
  std::size_t residual_count() const override { return offsets_.back(); }
  Vector initial_point() const override { return start_; }

  Vector residuals(const Vector& x) const override {
    const std::vector<Point3> pos = positions(x);
    Vector r(residual_count(), 0.0);
    for (std::size_t i = 0; i < relations_.size(); ++i) evaluate(i, pos, r.data() + offsets_[i]);
    return r;
  }

  solver::Matrix jacobian(const Vector& x) const override {
    const solver::SparseMatrix s = sparse_jacobian(x);
    solver::Matrix m(s.rows, s.cols);
    for (std::size_t i = 0; i < s.rows; ++i)
      for (std::size_t k = s.row_start[i]; k < s.row_start[i + 1]; ++k) m(i, s.columns[k]) = s.values[k];
    return m;
  }

  // Central differences column by column; a relation that does not read a variable has exact zeros in
  // its column, so only its readers are evaluated.
  solver::SparseMatrix sparse_jacobian(const Vector& x) const override {
    std::vector<Point3> pos = positions(x);
    const std::size_t rows = residual_count(), cols = variable_count();
    std::vector<std::vector<std::pair<std::size_t, double>>> by_row(rows);
    std::vector<double> plus, minus;
    Vector moved = x;
    for (std::size_t j = 0; j < cols; ++j) {
      // The step grows with the variable, so it does not get lost in rounding at large
      // coordinates: 50 gives 5e-5, while 0.2 gives the minimum of 1e-6.
      const double h = std::max(std::abs(x[j]), 1.0) * 1e-6;
      const std::size_t p = owner_[j];
      const Point3 keep = pos[p];
      for (const std::size_t i : readers_[j]) {
        const std::size_t n = offsets_[i + 1] - offsets_[i];
        plus.assign(n, 0.0);
        minus.assign(n, 0.0);
        moved[j] = x[j] + h;
        // A variable belongs to exactly one point, so replacing that point is enough; the other
        // positions need not be rebuilt.
        pos[p] = slot_position(p, moved);
        evaluate(i, pos, plus.data());
        moved[j] = x[j] - h;
        pos[p] = slot_position(p, moved);
        evaluate(i, pos, minus.data());
        for (std::size_t k = 0; k < n; ++k) {
          const double v = (plus[k] - minus[k]) / (2 * h);
          // Columns are visited in rising order and a relation appears once per column, so each
          // row ends up sorted without duplicate entries.
          if (v != 0.0) by_row[offsets_[i] + k].emplace_back(j, v);
        }
      }
      // Both the variable and its point must be put back before the next column, or its
      // differences would be taken around a shifted state.
      moved[j] = x[j];
      pos[p] = keep;
    }
    solver::SparseMatrix s;
    s.rows = rows;
    s.cols = cols;
    s.row_start.reserve(rows + 1);
    s.row_start.push_back(0);
    for (const auto& row : by_row) {
      for (const auto& [c, v] : row) {
        s.columns.push_back(c);
        s.values.push_back(v);
      }
      s.row_start.push_back(s.columns.size());
    }
    return s;
  }

  // Starts from the stored positions, so held points and points outside the relations stay in
  // place, and overwrites those that have variables.
  std::vector<Point3> positions(const Vector& x) const {
    std::vector<Point3> pos = stored_;
    for (std::size_t p = 0; p < slots_.size(); ++p) {
      if (slots_[p].kind != Slot::Kind::Held) pos[p] = slot_position(p, x);
    }
    return pos;
  }

  Point3 slot_position(std::size_t p, const Vector& x) const {
    const Slot& s = slots_[p];
    switch (s.kind) {
      case Slot::Kind::Free: return {x[s.variable], x[s.variable + 1], x[s.variable + 2]};
      case Slot::Kind::OnPolyline: return point_at_ratio(*s.polyline, x[s.variable]);
      case Slot::Kind::Held: break;
    }
    return stored_[p];
  }

  std::span<const std::size_t> relations() const { return relations_; }
  std::size_t offset(std::size_t i) const { return offsets_[i]; }
  const Slot& slot(std::size_t p) const { return slots_[p]; }

 private:
  static std::size_t slot_width(const Slot& s) {
    return s.kind == Slot::Kind::Free ? 3 : s.kind == Slot::Kind::OnPolyline ? 1 : 0;
  }
  const doc::Constraint3d& constraint(std::size_t r) const { return sketch_.relations[r].constraint; }

  // The points a relation reads, directly or through its curves, sorted and without repeats, so
  // that a point shared by two lines counts once. Indices out of range are dropped because the
  // result is used to index slots_.
  std::vector<std::size_t> relation_points(const doc::Constraint3d& c) const {
    const doc::ElementRefs refs = doc::sketch3d_element_refs(c);
    std::vector<std::size_t> points;
    for (const doc::Index p : refs.points)
      if (p < slots_.size()) points.push_back(p);
    for (const doc::Index k : refs.curves) {
      if (k >= sketch_.curves.size()) continue;
      for (const doc::Index p : sketch_.curves[k].points)
        if (p < slots_.size()) points.push_back(p);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
  }

  // Fills the rows of relation i, clearing them first because relation_values leaves them
  // untouched when operands are unusable. Values that are not finite become zero, so a NaN or
  // infinity does not reach the solver.
  void evaluate(std::size_t i, std::span<const Point3> pos, double* out) const {
    const std::size_t n = offsets_[i + 1] - offsets_[i];
    std::fill(out, out + n, 0.0);
    relation_values(constraint(relations_[i]), Operands{sketch_.curves, pos}, out);
    for (std::size_t k = 0; k < n; ++k)
      if (!std::isfinite(out[k])) out[k] = 0.0;
  }

  const doc::Sketch3dFeature& sketch_;
  std::vector<Slot> slots_;
  Vector start_;
  std::vector<std::size_t> relations_;
  std::vector<Point3> stored_;
  std::vector<std::size_t> offsets_;
  std::vector<std::size_t> owner_;                 // per variable: its point
  std::vector<std::vector<std::size_t>> readers_;  // per variable: the relations that read it
};

// True for a projection that takes its direction from a sketch line or projects the sketch's own
// curves. Its result changes when the solve moves those curves, which is why solve_sketch3d then
// makes a second pass.
bool depends_on_own_curves(const doc::Link3d& link) {
  const auto* project = std::get_if<doc::link_op3d::Project>(&link.op);
  if (!project) return false;
  if (std::holds_alternative<doc::direction3d::Line>(project->direction)) return true;
  return std::any_of(project->sources.begin(), project->sources.end(),
                     [](const doc::Projected3d& s) { return std::holds_alternative<doc::projected3d::Own>(s); });
}

}  // namespace

// Point at fraction t of the polyline's total length, with t clamped to 0..1. For (0,0,0),
// (4,0,0), (4,6,0) and t = 0.7 the total is 10 and s is 7; the first segment uses up 4, the
// remaining 3 is half of the second, so the result is (4,3,0). An empty polyline gives the origin,
// one without length its first point.
Point3 point_at_ratio(std::span<const Point3> polyline, double t) {
  if (polyline.empty()) return {0, 0, 0};
  double total = 0;
  for (std::size_t i = 0; i + 1 < polyline.size(); ++i) total += distance(polyline[i], polyline[i + 1]);
  if (!(total > 0)) return polyline.front();
  double s = std::clamp(t, 0.0, 1.0) * total;
  for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
    const double len = distance(polyline[i], polyline[i + 1]);
    // The last segment takes whatever remains, so rounding in the running subtraction cannot carry
    // s past the end.
    if (s <= len || i + 2 == polyline.size()) {
      const double f = len > 0 ? std::clamp(s / len, 0.0, 1.0) : 0.0;
      return polyline[i] + (polyline[i + 1] - polyline[i]) * f;
    }
    s -= len;
  }
  return polyline.back();
}

std::optional<double> measure_dimension3d(std::span<const doc::Curve3d> curves, std::span<const Point3> positions,
                                          const doc::Constraint3d& constraint) {
  return measure(Operands{curves, positions}, constraint);
}

// Measures at the positions stored in the sketch, without solving first.
std::optional<double> measure_relation3d(const doc::Sketch3dFeature& sketch, const doc::Constraint3d& constraint) {
  std::vector<Point3> positions;
  positions.reserve(sketch.points.size());
  for (const doc::Point3d& p : sketch.points) positions.push_back(point_of(p.position));
  return measure_dimension3d(sketch.curves, positions, constraint);
}

// Moves the sketch's points in place to meet its relations and reports the outcome. Driven
// relations impose nothing and are left out; if no others exist, it returns nullopt and leaves the
// sketch unchanged. Both pinned and polylines may be shorter than the point list, missing entries
// counting as not pinned and no polyline.
std::optional<Sketch3dSolveReport> solve_sketch3d_points(
    doc::Sketch3dFeature& sketch, const std::vector<bool>& pinned,
    const std::vector<std::optional<std::vector<Point3>>>& polylines) {
  std::vector<std::size_t> taking;
  for (std::size_t r = 0; r < sketch.relations.size(); ++r)
    if (!sketch.relations[r].driven) taking.push_back(r);
  if (taking.empty()) return std::nullopt;

  const std::size_t n = sketch.points.size();
  // Only points named by a relation, or lying on a curve it names, get variables. This keeps the
  // solve small, and the freedom of the others is counted directly.
  std::vector<bool> involved(n, false);
  for (const std::size_t r : taking) {
    const doc::ElementRefs refs = doc::sketch3d_element_refs(sketch.relations[r].constraint);
    for (const doc::Index p : refs.points)
      if (p < n) involved[p] = true;
    for (const doc::Index c : refs.curves) {
      if (c >= sketch.curves.size()) continue;
      for (const doc::Index p : sketch.curves[c].points)
        if (p < n) involved[p] = true;
    }
  }

  std::vector<Slot> slots(n);
  Vector start;
  std::uint64_t free_degrees = 0;
  for (std::size_t p = 0; p < n; ++p) {
    const bool pin = p < pinned.size() && pinned[p];
    // A polyline needs two points to offer any movement; with fewer, a pinned point stays held.
    const std::vector<Point3>* line =
        p < polylines.size() && polylines[p] && polylines[p]->size() >= 2 ? &*polylines[p] : nullptr;
    const Point3 at = point_of(sketch.points[p].position);
    if (!involved[p]) {
      // A point no relation touches keeps its freedom: three for a loose one, one along an edge,
      // none when fixed.
      free_degrees += !pin ? 3 : line ? 1 : 0;
      continue;
    }
    if (!pin) {
      // The slot records the size of start before its values are appended. A free point followed
      // by an edge point and another free point thus gets variables 0 to 2, 3, and 4 to 6.
      slots[p] = {Slot::Kind::Free, start.size(), nullptr};
      start.insert(start.end(), {at.x, at.y, at.z});
    } else if (line) {
      const auto* on_edge =
          sketch.points[p].anchor ? std::get_if<doc::point_ref::OnEdge>(&*sketch.points[p].anchor) : nullptr;
      slots[p] = {Slot::Kind::OnPolyline, start.size(), line};
      // Starts from the ratio stored in the anchor, so an unchanged sketch begins where it was
      // left.
      start.push_back(on_edge ? std::clamp(on_edge->ratio, 0.0, 1.0) : 0.0);
    }
  }

  const Sketch3dProblem problem(sketch, slots, std::move(start), taking);
  const solver::SolveResult result = solver::solve_least_squares(problem, sketch3d_solve_options);

  Sketch3dSolveReport report;
  const Vector r = problem.residuals(result.x);
  // Residuals are recomputed at the final point. A relation counts as unsatisfied if one of its
  // rows exceeds 1e-8, and it is reported by its index in sketch.relations, not by its place among
  // those solved.
  for (std::size_t i = 0; i < taking.size(); ++i) {
    const std::size_t first = problem.offset(i), last = problem.offset(i + 1);
    if (std::any_of(r.begin() + static_cast<std::ptrdiff_t>(first), r.begin() + static_cast<std::ptrdiff_t>(last),
                    [](double v) { return std::abs(v) > 1e-8; }))
      report.unsatisfied.push_back(taking[i]);
  }
  for (std::size_t p = 0; p < n; ++p) {
    const Slot& s = problem.slot(p);
    if (s.kind == Slot::Kind::Held) continue;
    const Point3 q = problem.slot_position(p, result.x);
    // A result that is not finite is not written, so the point keeps its former position.
    if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) sketch.points[p].position = vec_of(q);
    if (s.kind == Slot::Kind::OnPolyline && sketch.points[p].anchor) {
      // The stored ratio must follow the position, since it is the starting value of the next
      // solve. It is clamped in the same way as in point_at_ratio.
      if (auto* on_edge = std::get_if<doc::point_ref::OnEdge>(&*sketch.points[p].anchor))
        on_edge->ratio = std::clamp(result.x[s.variable], 0.0, 1.0);
    }
  }
  // Variables the relations do not fix, plus the freedom of untouched points. A line between two
  // free points with only a length has 6 variables and rank 1, leaving 5. The rank is capped at
  // the variable count so the unsigned subtraction cannot wrap.
  report.degrees_of_freedom =
      free_degrees + (problem.variable_count() - std::min<std::uint64_t>(result.rank, problem.variable_count()));
  report.status = result.status;
  return report;
}

// Solves a copy and leaves the given sketch alone. Anchors are placed before the links and
// relations run, because both start from the positions they find. An anchor that cannot be placed,
// a link that fails, conflicting relations or a curve that cannot be built ends the solve with an
// error.
Outcome<SolvedSketch3d> solve_sketch3d(const doc::Sketch3dFeature& sketch, const AnchorPosition& anchor_position,
                                       const AnchorPolyline& anchor_edge_polyline, const LinkEvaluator& links) {
  doc::Sketch3dFeature copy = sketch;
  const std::size_t n = copy.points.size();
  std::vector<bool> pinned(n, false);
  std::vector<std::optional<std::vector<Point3>>> polylines(n);
  for (std::size_t p = 0; p < n; ++p) {
    if (!copy.points[p].anchor) continue;
    auto at = anchor_position(copy.points[p]);
    if (!at) return std::unexpected(std::move(at.error()));
    copy.points[p].position = vec_of(*at);
    pinned[p] = true;
  }
  for (const doc::Link3d& link : copy.links) {
    for (const doc::Index c : link.curves) {
      if (c >= copy.curves.size()) continue;
      // Points of linked curves take their place from the model, so relations must not move them.
      // Unless they are anchored too, they get no polyline and are held.
      for (const doc::Index p : copy.curves[c].points)
        if (p < n) pinned[p] = true;
    }
  }
  for (std::size_t p = 0; p < n; ++p) {
    // An anchored point with a polyline may still slide along it during the solve; without one it
    // stays at its anchor.
    if (copy.points[p].anchor) polylines[p] = anchor_edge_polyline(copy.points[p]);
  }

  const bool twice = std::any_of(copy.links.begin(), copy.links.end(), depends_on_own_curves);
  // The second pass projects the curves as the first solve left them, then solves again against
  // the updated projections. Links that read only the model need just one.
  for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
    if (auto applied = reapply_links(copy, links); !applied) return std::unexpected(std::move(applied.error()));
    const auto report = solve_sketch3d_points(copy, pinned, polylines);
    // No report means there was nothing to solve, and the points stand as anchors and links placed
    // them. Only a conflict stops here; other statuses go on with the positions reached.
    if (report && report->status == solver::SolveStatus::OverConstrained)
      return failure(std::string(i18n::model("esquisse 3D : cotes ou relations en conflit",
                                             "3D sketch: conflicting dimensions or relations")));
  }

  SolvedSketch3d solved;
  solved.points.reserve(n);
  for (const doc::Point3d& p : copy.points) solved.points.push_back(point_of(p.position));
  for (std::size_t c = 0; c < copy.curves.size(); ++c) {
    auto geometry = build_curve3d(copy, solved.points, c);
    if (!geometry) return std::unexpected(std::move(geometry.error()));
    // The name comes from the curve's index, C0, C1 and so on, and construction curves are
    // included, so names and order match the sketch's curve list.
    solved.curves.push_back(NamedCurve3d{std::move(*geometry), "C" + std::to_string(c), copy.curves[c].construction});
  }
  return solved;
}

}  // namespace vx::features
