#pragma once
// The variable vector of a sketch, the residual equations of every constraint kind, dimension
// measurement and the angle conventions of angle dimensions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "sketch/records/sketch_records.hpp"
#include "sketch/geometry/spline_math.hpp"

namespace vx::sketch {

struct PointSlot {
  bool free = false;
  std::size_t index = 0;  // first of x, y; unused for a fixed point
  bool operator==(const PointSlot&) const = default;
};

// Free points' x and y in point order, then one radius per circle, (radius, start, end) per arc and
// one minor length per ellipse.
struct VariableLayout {
  std::vector<PointSlot> points;
  std::vector<std::size_t> circles;
  std::vector<std::size_t> arcs;
  std::vector<std::size_t> ellipses;
  std::size_t count = 0;
  bool operator==(const VariableLayout&) const = default;
};

VariableLayout build_variable_layout(const Sketch& s);
std::vector<double> initial_point(const Sketch& s, const VariableLayout& layout);

// Spline fits (polylines, end polygons, curves) shared by the residuals that read one spline. A fit
// is reused only while the spline's point and handle positions are the same to the bit, so results
// never depend on the memo; one memo serves one sketch. Each spline keeps two fits: `hold(true)`
// stores new fits in the first, the one kept for the unperturbed values, `hold(false)` in the second.
class SplineMemo {
 public:
  SplineMemo();
  ~SplineMemo();
  SplineMemo(SplineMemo&&) noexcept;
  SplineMemo& operator=(SplineMemo&&) noexcept;
  void hold(bool held) { held_ = held; }
  void clear();

  struct Fits;
  Fits& fits(std::size_t spline, const std::vector<DVec2>& positions, const HandleList& handles);

 private:
  std::vector<std::unique_ptr<Fits>> slots_;  // two per spline
  bool held_ = true;
};

// Appends the constraint's equation_count() residuals, evaluated on the full variable vector x.
void constraint_residuals(const Sketch& s, const VariableLayout& layout, const Constraint& c,
                          const double* x, std::vector<double>& out, SplineMemo* memo = nullptr);
inline void constraint_residuals(const Sketch& s, const VariableLayout& layout, const Constraint& c,
                                 const std::vector<double>& x, std::vector<double>& out,
                                 SplineMemo* memo = nullptr) {
  constraint_residuals(s, layout, c, x.data(), out, memo);
}

// The simplest kinds (coincidences, horizontal and vertical relations, lengths, distances, radii)
// read straight from the few values they use, which the numeric Jacobian does many times a solve.
// The arithmetic is that of constraint_residuals, so the results are the same to the bit.
struct DirectResiduals {
  enum class Form : std::uint8_t { None, Difference, DifferenceX, DifferenceY, Norm, Value };
  Form form = Form::None;
  std::size_t at[4] = {0, 0, 0, 0};  // a.x, a.y, b.x, b.y: indices into the values
  double value = 0.0;
  std::size_t rows() const { return form == Form::None ? 0 : form == Form::Difference ? 2 : 1; }
};
// Form::None for the other kinds. `values` is the full variable vector; the fixed coordinates the
// constraint reads are appended to it, past the layout's variables, and read from there.
DirectResiduals direct_residuals(const Sketch& s, const VariableLayout& layout, const Constraint& c,
                                 std::vector<double>& values);

// The length of a vector as every residual takes it: std::hypot, which guards against overflow and
// underflow, costs several times the plain root of the squares, so it is kept for the extreme ranges.
inline double residual_norm(double x, double y) {
  const double m = std::max(std::abs(x), std::abs(y));
  if (m > 1e-150 && m < 1e150) return std::sqrt(x * x + y * y);
  return std::hypot(x, y);
}

struct DirectValues {
  double first = 0.0, second = 0.0;  // second only for Form::Difference
};
// The d.rows() residuals from the coordinates they read: c[k] is the value at d.at[k].
inline DirectValues evaluate_direct_at(const DirectResiduals& d, const double (&c)[4]) {
  using Form = DirectResiduals::Form;
  // Subtracting a zero value changes no bit, so the relations without one share the forms.
  switch (d.form) {
    case Form::None: break;
    case Form::Difference: return {c[0] - c[2], c[1] - c[3]};
    case Form::DifferenceX: return {(c[2] - c[0]) - d.value};
    case Form::DifferenceY: return {(c[3] - c[1]) - d.value};
    case Form::Norm: return {residual_norm(c[2] - c[0], c[3] - c[1]) - d.value};
    case Form::Value: return {c[0] - d.value};
  }
  return {};
}

// The same at the values direct_residuals was given (or later ones).
inline DirectValues evaluate_direct(const DirectResiduals& d, const double* x) {
  const double c[4] = {x[d.at[0]], x[d.at[1]], x[d.at[2]], x[d.at[3]]};
  return evaluate_direct_at(d, c);
}

// Whether the constraint's residuals are affine in the variables (point coordinates and radii):
// coincidences, horizontal and vertical relations and distances, radii, midpoints, copies.
bool affine_constraint(const Constraint& c);

// The current value of a dimensional constraint (its residual with the value set to 0).
std::optional<double> measure_dimension(const Sketch& s, const Constraint& c);
// Moves a dimensional constraint to the driven list and re-measures every driven one.
bool make_driven(Sketch& s, std::size_t index);
// Stores the measured value into every driven constraint.
void remeasure_driven(Sketch& s);

struct AngleCorner {
  DVec2 corner;
  double sense1 = 1.0;
  double sense2 = 1.0;
};
// A line outside the sketch (or with an end outside it) gives the default: corner (0, 0), both senses +1.
AngleCorner angle_corner(const Sketch& s, LineId l1, LineId l2);
double angle_constraint_value(const Sketch& s, const Constraint& c, double degrees);
struct AngleGeometry {
  DVec2 corner;
  double start = 0.0;  // direction angle of the first ray
  double sweep = 0.0;  // signed
};
std::optional<AngleGeometry> angle_dimension_geometry(const Sketch& s, const Constraint& c);

// Reduces an angle into (-pi, pi]: omega(x) = pi - ((x + pi) mod 2 pi).
double wrap_angle(double x);

// The segment of the polyline nearest to q as (start, vector), the earlier on a tie; (q, 0) for fewer
// than two points. Segments whose box lies beyond the nearest vertex are skipped: the answer is that
// of projecting on every segment.
std::pair<DVec2, DVec2> nearest_segment(DVec2 q, const std::vector<DVec2>& polyline);

// A polyline with the bounding box of each run of segments, searched many times: the same answer as
// the plain search, with whole runs skipped.
struct IndexedPolyline {
  std::vector<DVec2> points;
  std::vector<double> boxes;  // per run: low x, high x, low y, high y
  double scale = 0.0;         // the largest coordinate size
  bool finite = true;
};
IndexedPolyline index_polyline(std::vector<DVec2> points);
std::pair<DVec2, DVec2> nearest_segment(DVec2 q, const IndexedPolyline& polyline);

}  // namespace vx::sketch
