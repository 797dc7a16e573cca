#include "assembly/mate_solver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <fmt/format.h>
#include <Eigen/Dense>

#include "doc-model/edits/model_helpers.hpp"
#include "pennox/i18n/text.hpp"
#include "solver/minimise.hpp"

namespace vx::assembly {

namespace efk = element_frame_kind;
namespace mk = doc::mate_kind;
using solver::Vector;

namespace {

enum FrameTag : std::size_t { PlaneTag = 0, AxisTag = 1, PointTag = 2, FrameTag3 = 3 };

const efk::Plane& plane(const ElementFrame& f) { return std::get<efk::Plane>(f); }
const efk::Axis& axis(const ElementFrame& f) { return std::get<efk::Axis>(f); }

void push3(std::vector<double>& out, const Vec3& v) { out.insert(out.end(), v.begin(), v.end()); }

// A pose from a body's start and its six unknowns (nullptr for a body that is not free).
std::pair<Quat, Vec3> pose_from(const MateBody& body, const double* u) {
  if (!body.free || u == nullptr) return {body.rotation, body.translation};
  const Quat turn = rotation_vector_quat({u[3], u[4], u[5]});
  return {quat_mul(turn, body.rotation), add(body.translation, {u[0], u[1], u[2]})};
}

double largest_abs(const Vector& r) {
  double worst = 0.0;
  for (double v : r) {
    if (!std::isfinite(v)) return std::numeric_limits<double>::infinity();
    worst = std::max(worst, std::abs(v));
  }
  return worst;
}

}  // namespace

double mate_value(const doc::MateKind& kind) {
  if (const auto* d = std::get_if<mk::Distance>(&kind)) return d->value;
  if (const auto* a = std::get_if<mk::Angle>(&kind)) return a->value;
  return 0.0;
}

solver::SolveOptions assembly_solve_options() {
  return solver::SolveOptions{
      .max_iterations = 200, .residual_tolerance = 1e-8, .gradient_tolerance = 1e-12, .rank_tolerance = 1e-7};
}

void mate_residuals(const doc::MateKind& kind, double value, const ElementFrame& a, const ElementFrame& b,
                    std::vector<double>& out) {
  const std::size_t ta = a.index();
  const std::size_t tb = b.index();
  const Vec3 pa = frame_point(a);
  const Vec3 pb = frame_point(b);
  const Vec3 wa = frame_direction(a);
  const Vec3 wb = frame_direction(b);
  const Vec3 d = sub(pb, pa);
  const bool coincident = std::holds_alternative<mk::Coincident>(kind);
  const bool distance = std::holds_alternative<mk::Distance>(kind);
  if ((coincident || std::holds_alternative<mk::Align>(kind)) && ta == FrameTag3 && tb == FrameTag3) {
    const auto& fa = std::get<efk::Frame>(a);
    const auto& fb = std::get<efk::Frame>(b);
    push3(out, d);
    push3(out, sub(fb.x_axis, fa.x_axis));
    push3(out, sub(fb.y_axis, fa.y_axis));
    return;
  }
  if (coincident || distance) {
    const double s = distance ? value : 0.0;
    if (ta == PlaneTag && tb == PlaneTag) {
      push3(out, add(wa, wb));
      out.push_back(dot(wa, d) - s);
    } else if (ta == PlaneTag && tb == AxisTag) {
      out.push_back(dot(wa, wb));
      out.push_back(dot(wa, d) - s);
    } else if (ta == AxisTag && tb == PlaneTag) {
      out.push_back(dot(wb, wa));
      out.push_back(dot(wb, sub(pa, pb)) - s);
    } else if (ta == PlaneTag && tb != AxisTag) {
      out.push_back(dot(wa, d) - s);
    } else if (tb == PlaneTag && ta != AxisTag) {
      out.push_back(dot(wb, sub(pa, pb)) - s);
    } else if (ta == AxisTag && tb == AxisTag) {
      push3(out, cross(wa, wb));
      if (s == 0.0) push3(out, cross(d, wa));
      else out.push_back(norm(cross(d, wa)) - s);
    } else if (ta == AxisTag) {
      if (s == 0.0) push3(out, cross(d, wa));
      else out.push_back(norm(cross(d, wa)) - s);
    } else if (tb == AxisTag) {
      const Vec3 e = sub(pa, pb);
      if (s == 0.0) push3(out, cross(e, wb));
      else out.push_back(norm(cross(e, wb)) - s);
    } else {
      if (s == 0.0) push3(out, d);
      else out.push_back(norm(d) - s);
    }
    return;
  }
  if (std::holds_alternative<mk::Align>(kind)) {
    push3(out, sub(wa, wb));
    out.push_back(dot(wa, d));
  } else if (std::holds_alternative<mk::Coaxial>(kind)) {
    push3(out, cross(wa, wb));
    push3(out, cross(d, wa));
  } else if (std::holds_alternative<mk::Angle>(kind)) {
    out.push_back(dot(wa, wb) - std::cos(value * 0.017453292519943295));
  } else if (std::holds_alternative<mk::Parallel>(kind)) {
    push3(out, cross(wa, wb));
  } else if (std::holds_alternative<mk::Perpendicular>(kind)) {
    out.push_back(dot(wa, wb));
  } else {  // Tangent
    const ElementFrame* pl = ta == PlaneTag && tb == AxisTag ? &a : ta == AxisTag && tb == PlaneTag ? &b : nullptr;
    const ElementFrame* ax = pl == &a ? &b : &a;
    if (pl == nullptr) {
      out.push_back(0.0);
      out.push_back(0.0);
      return;
    }
    const auto& p = plane(*pl);
    const auto& x = axis(*ax);
    out.push_back(dot(p.normal, x.direction));
    out.push_back(dot(p.normal, sub(x.point, p.point)) - x.radius);
  }
}

std::pair<Quat, Vec3> body_pose(const std::vector<MateBody>& bodies, const Vector& x, std::size_t body) {
  const MateBody& b = bodies[body];
  return pose_from(b, b.free ? x.data() + b.offset : nullptr);
}

// ---- the problem ----------------------------------------------------------------------------------

MateProblem::MateProblem(std::vector<MateBody> bodies, std::vector<MateEquation> equations)
    : bodies_(std::move(bodies)), equations_(std::move(equations)) {
  for (const MateBody& b : bodies_)
    if (b.free) variables_ += 6;
  first_residual_.reserve(equations_.size());
  for (const MateEquation& e : equations_) {
    first_residual_.push_back(residuals_);
    residuals_ += e.residual_count;
  }
}

namespace {

void equation_residuals(const MateEquation& e, const MateBody& ba, const double* ua, const MateBody& bb,
                        const double* ub, std::vector<double>& out) {
  const auto [ra, ta] = pose_from(ba, ua);
  const auto [rb, tb] = pose_from(bb, ub);
  const std::size_t before = out.size();
  mate_residuals(e.kind, e.value, place_element_frame(e.frame_a, ra, ta), place_element_frame(e.frame_b, rb, tb), out);
  // The count is fixed at set-up; a frame pair that would change it (never after the checks) keeps
  // the block's size so that the rows stay aligned.
  out.resize(before + e.residual_count, 0.0);
}

}  // namespace

Vector MateProblem::residuals(const Vector& x) const {
  Vector out;
  out.reserve(residuals_);
  for (const MateEquation& e : equations_) {
    const MateBody& ba = bodies_[e.body_a];
    const MateBody& bb = bodies_[e.body_b];
    equation_residuals(e, ba, ba.free ? x.data() + ba.offset : nullptr, bb, bb.free ? x.data() + bb.offset : nullptr,
                       out);
  }
  return out;
}

void MateProblem::equation_columns(const Vector& x, std::size_t index, std::vector<std::size_t>& cols,
                                   std::vector<std::vector<double>>& values) const {
  const MateEquation& e = equations_[index];
  const MateBody& ba = bodies_[e.body_a];
  const MateBody& bb = bodies_[e.body_b];
  std::array<double, 6> ua{}, ub{};
  if (ba.free) std::copy_n(x.data() + ba.offset, 6, ua.begin());
  if (bb.free) std::copy_n(x.data() + bb.offset, 6, ub.begin());
  cols.clear();
  values.clear();
  std::vector<double> plus, minus;
  auto difference = [&](std::array<double, 6>& u, std::size_t k, std::size_t column) {
    const double saved = u[k];
    const double h = std::max(std::abs(saved), 1.0) * 1e-6;
    plus.clear();
    minus.clear();
    u[k] = saved + h;
    equation_residuals(e, ba, ba.free ? ua.data() : nullptr, bb, bb.free ? ub.data() : nullptr, plus);
    u[k] = saved - h;
    equation_residuals(e, ba, ba.free ? ua.data() : nullptr, bb, bb.free ? ub.data() : nullptr, minus);
    u[k] = saved;
    std::vector<double> col(e.residual_count);
    for (std::size_t i = 0; i < e.residual_count; ++i) col[i] = (plus[i] - minus[i]) / (2.0 * h);
    cols.push_back(column);
    values.push_back(std::move(col));
  };
  // Ascending columns: the body with the smaller offset first.
  const bool a_first = !bb.free || (ba.free && ba.offset < bb.offset);
  auto body_columns = [&](bool side_a) {
    const MateBody& b = side_a ? ba : bb;
    if (!b.free) return;
    for (std::size_t k = 0; k < 6; ++k) difference(side_a ? ua : ub, k, b.offset + k);
  };
  body_columns(a_first);
  body_columns(!a_first);
}

solver::Matrix MateProblem::jacobian(const Vector& x) const {
  if (residuals_ == 0 || variables_ == 0) return {};
  solver::Matrix j(residuals_, variables_);
  std::vector<std::size_t> cols;
  std::vector<std::vector<double>> values;
  for (std::size_t e = 0; e < equations_.size(); ++e) {
    equation_columns(x, e, cols, values);
    for (std::size_t c = 0; c < cols.size(); ++c)
      for (std::size_t i = 0; i < values[c].size(); ++i) j(first_residual_[e] + i, cols[c]) = values[c][i];
  }
  return j;
}

solver::SparseMatrix MateProblem::sparse_jacobian(const Vector& x) const {
  solver::SparseMatrix s;
  s.rows = residuals_;
  s.cols = variables_;
  s.row_start.reserve(residuals_ + 1);
  s.row_start.push_back(0);
  std::vector<std::size_t> cols;
  std::vector<std::vector<double>> values;
  for (std::size_t e = 0; e < equations_.size(); ++e) {
    if (variables_ > 0) equation_columns(x, e, cols, values);
    for (std::size_t i = 0; i < equations_[e].residual_count; ++i) {
      if (variables_ > 0)
        for (std::size_t c = 0; c < cols.size(); ++c) {
          const double v = values[c][i];
          if (v == 0.0) continue;  // NaN is kept, as sparse_rows keeps it
          s.columns.push_back(cols[c]);
          s.values.push_back(v);
        }
      s.row_start.push_back(s.columns.size());
    }
  }
  return s;
}

// ---- set-up ---------------------------------------------------------------------------------------

namespace {

using i18n::TextPair;

struct Side {
  std::size_t body = 0;
  ElementFrame frame;
};

std::string text(std::string_view fr, std::string_view en) { return std::string(i18n::model(fr, en)); }

std::expected<Side, std::string> resolve_mate_side(const doc::Assembly& assembly, const doc::MateRef& ref,
                                                   const ElementResolver& resolver) {
  Side side;
  if (!ref.path.empty()) {
    const auto& cs = assembly.components;
    auto it = std::find_if(cs.begin(), cs.end(), [&](const doc::Component& c) { return c.id == ref.path.front(); });
    if (it == cs.end()) return std::unexpected(text("composant introuvable", "component not found"));
    side.body = static_cast<std::size_t>(it - cs.begin());
  } else {
    side.body = assembly.components.size();
  }
  std::optional<ElementFrame> frame = resolver ? resolver(ref) : std::nullopt;
  if (!frame)
    return std::unexpected(text("element introuvable : ", "element not found: ") + doc::mate_element_label(ref));
  side.frame = *frame;
  return side;
}

ElementFrame as_point(const ElementFrame& f) { return efk::Point{frame_point(f)}; }

// The refusal text of a mate kind for two effective frame kinds; nothing when accepted.
std::optional<std::string> kind_refusal(const doc::MateKind& kind, std::size_t ta, std::size_t tb, bool frames) {
  if (frames) {
    if (std::holds_alternative<mk::Coincident>(kind) || std::holds_alternative<mk::Align>(kind)) return std::nullopt;
    return text("un repere se joint a un autre repere (Coincidence)", "a frame joins another frame (Coincident)");
  }
  return std::visit(
      [&](const auto& k) -> std::optional<std::string> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, mk::Coincident> || std::is_same_v<K, mk::Distance>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<K, mk::Align>) {
          if (ta == PlaneTag && tb == PlaneTag) return std::nullopt;
          return text("deux plans attendus (faces planes ou plans de construction)",
                      "two planes expected (planar faces or construction planes)");
        } else if constexpr (std::is_same_v<K, mk::Coaxial>) {
          if (ta == AxisTag && tb == AxisTag) return std::nullopt;
          return text("deux axes attendus (faces cylindriques, aretes circulaires ou droites, axes)",
                      "two axes expected (cylindrical faces, circular or straight edges, axes)");
        } else if constexpr (std::is_same_v<K, mk::Tangent>) {
          if ((ta == PlaneTag && tb == AxisTag) || (ta == AxisTag && tb == PlaneTag)) return std::nullopt;
          return text("un plan et une face cylindrique attendus", "one plane and one cylindrical face expected");
        } else {
          if (ta != PointTag && tb != PointTag) return std::nullopt;
          return text("un point n'a pas de direction : choisissez des plans ou des axes",
                      "a point has no direction: pick planes or axes");
        }
      },
      kind);
}

struct GroupOutcome {
  std::vector<MateBody> bodies;  // every body; only the group's are free
  solver::SolveResult result;
  double worst = 0.0;
};

std::vector<MateBody> group_bodies(const std::vector<MateBody>& all, const std::vector<std::size_t>& members) {
  std::vector<MateBody> out = all;
  for (MateBody& b : out) b.free = false;
  std::size_t offset = 0;
  for (std::size_t m : members) {
    out[m].free = true;
    out[m].offset = offset;
    offset += 6;
  }
  return out;
}

GroupOutcome solve_once(std::vector<MateBody> bodies, const std::vector<MateEquation>& equations,
                        const solver::SolveOptions& options) {
  MateProblem problem(bodies, equations);
  GroupOutcome out{std::move(bodies), solver::solve_least_squares(problem, options), 0.0};
  out.worst = largest_abs(problem.residuals(out.result.x));
  return out;
}

// The axes of the restarts and the half-angle sine and cosine of their 0.4 rad turn.
constexpr std::array<Vec3, 7> restart_axes{
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, -1, 1}}};

// The turn of `w` onto `t` (unit vectors) by the shortest arc. Opposite ones turn half a revolution
// about the axis across `w` nearest the world's Z (else X), which keeps a part standing as it stood.
Quat shortest_turn(const Vec3& w, const Vec3& t) {
  const double c = std::clamp(dot(w, t), -1.0, 1.0);
  Vec3 axis_dir = cross(w, t);
  double sine = std::sqrt(dot(axis_dir, axis_dir));
  if (sine < 1e-9) {
    if (c > 0.0) return identity_rotation;
    for (const Vec3 pick : {Vec3{0, 0, 1}, Vec3{1, 0, 0}}) {
      axis_dir = sub(pick, scale(w, dot(pick, w)));
      sine = std::sqrt(dot(axis_dir, axis_dir));
      if (sine > 1e-6) break;
    }
    const Vec3 u = scale(axis_dir, 1.0 / sine);
    return Quat{u[0], u[1], u[2], 0.0};
  }
  const Vec3 u = scale(axis_dir, 1.0 / sine);
  const double half = 0.5 * std::atan2(sine, c);
  return Quat{u[0] * std::sin(half), u[1] * std::sin(half), u[2] * std::sin(half), std::cos(half)};
}

// The start turned so that each free body's first mate that fixes a direction against a body that does
// not move (plane faces opposed for Coincident and Distance, directions equal for Align) already holds
// it, each body by the smallest turn about its own element. The solve then only slides the body: left
// to itself, it also turns the part about the face normal by whatever its path gives.
std::vector<MateBody> oriented_start(std::vector<MateBody> bodies, const std::vector<MateEquation>& equations) {
  std::vector<bool> done(bodies.size(), false);
  for (const MateEquation& e : equations) {
    const bool opposed = (std::holds_alternative<mk::Coincident>(e.kind) || std::holds_alternative<mk::Distance>(e.kind)) &&
                         e.frame_a.index() == PlaneTag && e.frame_b.index() == PlaneTag;
    const bool same = std::holds_alternative<mk::Align>(e.kind) && e.frame_a.index() != FrameTag3 &&
                      e.frame_b.index() != FrameTag3;
    if (!opposed && !same) continue;
    const bool a_moves = bodies[e.body_a].free && !bodies[e.body_b].free;
    const bool b_moves = bodies[e.body_b].free && !bodies[e.body_a].free;
    if (!a_moves && !b_moves) continue;
    const std::size_t moving = a_moves ? e.body_a : e.body_b;
    if (done[moving]) continue;
    done[moving] = true;
    MateBody& body = bodies[moving];
    const MateBody& other = bodies[a_moves ? e.body_b : e.body_a];
    const ElementFrame mine = place_element_frame(a_moves ? e.frame_a : e.frame_b, body.rotation, body.translation);
    const ElementFrame theirs =
        place_element_frame(a_moves ? e.frame_b : e.frame_a, other.rotation, other.translation);
    const Vec3 w = unit(frame_direction(mine));
    const Vec3 target = opposed ? scale(unit(frame_direction(theirs)), -1.0) : unit(frame_direction(theirs));
    if (!std::isfinite(w[0] + w[1] + w[2] + target[0] + target[1] + target[2])) continue;
    const Quat turn = shortest_turn(w, target);
    if (turn == identity_rotation) continue;
    // About the element's own point: the part turns in place.
    const Vec3 pivot = frame_point(mine);
    body.rotation = quat_normalized(quat_mul(turn, body.rotation));
    body.translation = add(rotate(turn, sub(body.translation, pivot)), pivot);
  }
  return bodies;
}

// The mate problem with the free bodies' turns held: three unknowns per free body, its translation.
class SlideProblem : public solver::LeastSquaresProblem {
 public:
  explicit SlideProblem(const MateProblem& full) : full_(full) {}
  std::size_t variable_count() const override { return full_.variable_count() / 2; }
  std::size_t residual_count() const override { return full_.residual_count(); }
  Vector initial_point() const override { return Vector(variable_count(), 0.0); }
  Vector residuals(const Vector& x) const override { return full_.residuals(widened(x)); }
  solver::Matrix jacobian(const Vector& x) const override {
    const solver::Matrix j = full_.jacobian(widened(x));
    solver::Matrix out(j.rows, variable_count());
    for (std::size_t c = 0; c < out.cols; ++c)
      for (std::size_t r = 0; r < j.rows; ++r) out(r, c) = j(r, c / 3 * 6 + c % 3);
    return out;
  }
  solver::SparseMatrix sparse_jacobian(const Vector& x) const override {
    const solver::SparseMatrix j = full_.sparse_jacobian(widened(x));
    solver::SparseMatrix out;
    out.rows = j.rows;
    out.cols = variable_count();
    out.row_start.reserve(j.rows + 1);
    out.row_start.push_back(0);
    for (std::size_t r = 0; r < j.rows; ++r) {
      for (std::size_t k = j.row_start[r]; k < j.row_start[r + 1]; ++k) {
        if (j.columns[k] % 6 >= 3) continue;
        out.columns.push_back(j.columns[k] / 6 * 3 + j.columns[k] % 6);
        out.values.push_back(j.values[k]);
      }
      out.row_start.push_back(out.columns.size());
    }
    return out;
  }
  // The full unknowns: each body's translation, no turn.
  Vector widened(const Vector& x) const {
    Vector out(full_.variable_count(), 0.0);
    for (std::size_t i = 0; i < x.size(); ++i) out[i / 3 * 6 + i % 3] = x[i];
    return out;
  }

 private:
  const MateProblem& full_;
};

// The mates met by sliding the free bodies alone, each as little as the mates allow; nothing when
// they need a turn. The outcome's bodies start where the slide put them, and its analysis (rank,
// freedom, dependent mates) is the whole problem's there.
std::optional<GroupOutcome> solve_by_sliding(const std::vector<MateBody>& start,
                                             const std::vector<MateEquation>& equations,
                                             const solver::SolveOptions& options) {
  const MateProblem full(start, equations);
  const SlideProblem slide(full);
  // A slide is nearly linear: a few steps meet the mates or show that it cannot.
  solver::SolveOptions quick = options;
  quick.max_iterations = std::min<std::uint64_t>(options.max_iterations, 50);
  const solver::SolveResult slid = solver::minimise_least_squares(slide, quick);
  if (!(largest_abs(slide.residuals(slid.x)) <= options.residual_tolerance)) return std::nullopt;
  std::vector<MateBody> moved = start;
  for (MateBody& b : moved)
    if (b.free)
      b.translation = add(b.translation, {slid.x[b.offset / 2], slid.x[b.offset / 2 + 1], slid.x[b.offset / 2 + 2]});
  solver::SolveOptions still = options;
  still.max_iterations = 0;
  GroupOutcome out = solve_once(std::move(moved), equations, still);
  out.result.iterations = slid.iterations;
  return out;
}

GroupOutcome solve_group(const std::vector<MateBody>& plain_start, const std::vector<MateEquation>& equations,
                         const solver::SolveOptions& options) {
  // From the turned start first; the start as it stands when that one cannot meet the mates.
  const std::vector<MateBody> start = oriented_start(plain_start, equations);
  // The smallest motion first: mates that a slide meets (two coplanar tops kept at a distance, two
  // parallel holes made coaxial) move the parts without turning them, where a free solve would spread
  // the motion over turns about the parts' spacing, which its step counts as small.
  if (std::optional<GroupOutcome> slid = solve_by_sliding(start, equations, options)) return std::move(*slid);
  GroupOutcome best = solve_once(start, equations, options);
  if (best.worst > options.residual_tolerance && start != plain_start) {
    GroupOutcome plain = solve_once(plain_start, equations, options);
    if (plain.worst < best.worst) best = std::move(plain);
  }
  if (best.worst > options.residual_tolerance) {
    for (const Vec3& a : restart_axes) {
      const Vec3 u = unit(a);
      const Quat turn{u[0] * 0.19866933079506122, u[1] * 0.19866933079506122, u[2] * 0.19866933079506122,
                      0.9800665778412416};
      std::vector<MateBody> turned = best.bodies;
      for (MateBody& b : turned)
        if (b.free) b.rotation = quat_mul(turn, b.rotation);
      GroupOutcome trial = solve_once(std::move(turned), equations, options);
      if (trial.worst < best.worst) best = std::move(trial);
      if (best.worst <= options.residual_tolerance) break;
    }
  }
  // A solve that ends farther from the mates than the start leaves the components where they were.
  if (best.worst > options.residual_tolerance) {
    solver::SolveOptions still = options;
    still.max_iterations = 0;
    GroupOutcome held = solve_once(plain_start, equations, still);
    held.result.iterations = 0;
    if (held.worst < best.worst) best = std::move(held);
  }
  return best;
}

// Null-space vectors of the problem at x: every right singular vector of JᵀJ whose value is at most
// rank_tolerance² × max(σmax, 1).
std::vector<Vector> null_space(const MateProblem& problem, const Vector& x, double rank_tolerance) {
  const std::size_t n = problem.variable_count();
  const std::size_t m = problem.residual_count();
  std::vector<Vector> basis;
  if (n == 0) return basis;
  if (m == 0) {
    for (std::size_t i = 0; i < n; ++i) {
      Vector e(n, 0.0);
      e[i] = 1.0;
      basis.push_back(std::move(e));
    }
    return basis;
  }
  const solver::Matrix j = problem.jacobian(x);
  Eigen::Map<const Eigen::MatrixXd> jm(j.data.data(), static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(n));
  Eigen::MatrixXd a = jm.transpose() * jm;
  if (!a.allFinite()) return basis;
  // A is symmetric positive semi-definite: its eigenvectors are its singular vectors, its eigenvalues
  // (up to rounding below zero) its singular values.
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(a);
  const Eigen::VectorXd values = eig.eigenvalues().cwiseAbs();
  const double tau = rank_tolerance * rank_tolerance * std::max(values.maxCoeff(), 1.0);
  for (Eigen::Index i = 0; i < values.size(); ++i) {
    if (values[i] > tau) continue;
    Vector v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = eig.eigenvectors()(static_cast<Eigen::Index>(k), i);
    basis.push_back(std::move(v));
  }
  return basis;
}

}  // namespace

MateSolveReport solve_assembly(const doc::Assembly& assembly, const ElementResolver& resolver,
                               const solver::SolveOptions& options) {
  MateSolveReport report;
  const std::size_t nc = assembly.components.size();

  // 1. Bodies, then the origin body.
  std::vector<MateBody> bodies;
  bodies.reserve(nc + 1);
  std::size_t offset = 0;
  for (const doc::Component& c : assembly.components) {
    MateBody b{!c.grounded, offset, quat_normalized(c.transform.rotation), c.transform.translation};
    if (b.free) offset += 6;
    bodies.push_back(b);
  }
  bodies.push_back(MateBody{});

  // 2-3. Equations.
  std::vector<MateEquation> equations;
  for (const doc::Mate& mate : assembly.mates) {
    if (mate.suppressed) continue;
    auto a = resolve_mate_side(assembly, mate.a, resolver);
    if (!a) {
      report.errors.emplace_back(mate.id, a.error());
      continue;
    }
    auto b = resolve_mate_side(assembly, mate.b, resolver);
    if (!b) {
      report.errors.emplace_back(mate.id, b.error());
      continue;
    }
    if (a->body == b->body) {
      report.errors.emplace_back(
          mate.id, text("les deux faces sont sur le meme composant", "both faces are on the same component"));
      continue;
    }
    const bool fa = a->frame.index() == FrameTag3;
    const bool fb = b->frame.index() == FrameTag3;
    if (fa != fb) {
      if (fa) a->frame = as_point(a->frame);
      if (fb) b->frame = as_point(b->frame);
    }
    if (auto refusal = kind_refusal(mate.kind, a->frame.index(), b->frame.index(), fa && fb)) {
      report.errors.emplace_back(mate.id, std::move(*refusal));
      continue;
    }
    MateEquation e{a->body, a->frame, b->body, b->frame, mate.kind, mate_value(mate.kind), 0, mate.id};
    // Two planes already parallel and facing the same way, as the top faces of two parts standing side by
    // side: a Distance keeps that facing and only slides the parts along the normal, instead of turning
    // one over to face the other.
    if (std::holds_alternative<mk::Distance>(mate.kind) && e.frame_a.index() == PlaneTag &&
        e.frame_b.index() == PlaneTag) {
      const Vec3 na = unit(rotate(bodies[e.body_a].rotation, frame_direction(e.frame_a)));
      const Vec3 nb = unit(rotate(bodies[e.body_b].rotation, frame_direction(e.frame_b)));
      auto& plane_b = std::get<efk::Plane>(e.frame_b);
      if (dot(na, nb) > 0.9999) plane_b.normal = scale(plane_b.normal, -1.0);
    }
    std::vector<double> probe;
    mate_residuals(e.kind, e.value, e.frame_a, e.frame_b, probe);
    e.residual_count = probe.size();
    equations.push_back(std::move(e));
  }

  // Groups: free bodies tied by equations (a grounded body or the origin ties nothing).
  std::vector<std::size_t> parent(bodies.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  auto find = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (const MateEquation& e : equations)
    if (bodies[e.body_a].free && bodies[e.body_b].free) parent[find(e.body_a)] = find(e.body_b);
  std::vector<std::vector<std::size_t>> groups;
  std::vector<std::size_t> group_of(bodies.size(), SIZE_MAX);
  for (std::size_t i = 0; i < nc; ++i) {
    if (!bodies[i].free) continue;
    const std::size_t root = find(i);
    if (group_of[root] == SIZE_MAX) {
      group_of[root] = groups.size();
      groups.emplace_back();
    }
    group_of[i] = group_of[root];
    groups[group_of[i]].push_back(i);
  }
  std::vector<std::vector<std::size_t>> group_equations(groups.size());
  std::vector<std::size_t> fixed_equations;
  for (std::size_t k = 0; k < equations.size(); ++k) {
    const MateEquation& e = equations[k];
    const std::size_t body = bodies[e.body_a].free ? e.body_a : bodies[e.body_b].free ? e.body_b : SIZE_MAX;
    if (body == SIZE_MAX) fixed_equations.push_back(k);
    else group_equations[group_of[body]].push_back(k);
  }

  std::vector<bool> conflicting(equations.size(), false), redundant(equations.size(), false);
  std::vector<std::pair<Quat, Vec3>> poses(nc);
  for (std::size_t i = 0; i < nc; ++i) poses[i] = {bodies[i].rotation, bodies[i].translation};
  std::vector<JointKind> joints(nc, JointKind{});
  double worst = 0.0;

  // Mates between bodies that do not move are checked as they stand.
  for (std::size_t k : fixed_equations) {
    MateProblem alone(group_bodies(bodies, {}), {equations[k]});
    const Vector r = alone.residuals({});
    const double w = largest_abs(r);
    worst = std::max(worst, w);
    if (w > options.residual_tolerance) conflicting[k] = true;
  }

  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::vector<std::size_t>& members = groups[g];
    std::vector<MateEquation> eqs;
    for (std::size_t k : group_equations[g]) eqs.push_back(equations[k]);
    if (eqs.empty()) {  // a free body that no mate holds
      report.dof += 6;
      joints[members.front()] = JointKind{JointType::Free, 6};
      continue;
    }
    GroupOutcome out = solve_group(group_bodies(bodies, members), eqs, options);
    worst = std::max(worst, out.worst);
    report.dof += out.result.degrees_of_freedom;
    report.iterations += out.result.iterations;
    std::size_t row = 0;
    for (std::size_t i = 0; i < eqs.size(); ++i) {
      bool any = false, all = eqs[i].residual_count > 0;
      for (std::size_t r = 0; r < eqs[i].residual_count; ++r, ++row) {
        if (row < out.result.unsatisfied_residuals.size() && out.result.unsatisfied_residuals[row]) any = true;
        if (row >= out.result.dependent_residuals.size() || !out.result.dependent_residuals[row]) all = false;
      }
      conflicting[group_equations[g][i]] = any;
      redundant[group_equations[g][i]] = all;
    }
    for (std::size_t m : members) poses[m] = body_pose(out.bodies, out.result.x, m);

    // Remaining freedom at the accepted point.
    MateProblem problem(out.bodies, eqs);
    const std::vector<Vector> basis = null_space(problem, out.result.x, options.rank_tolerance);
    for (std::size_t m : members) {
      std::vector<SixVector> blocks;
      blocks.reserve(basis.size());
      for (const Vector& v : basis) {
        SixVector s;
        std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(out.bodies[m].offset), 6, s.begin());
        blocks.push_back(s);
      }
      joints[m] = classify_joint(blocks);
    }
  }

  for (std::size_t k = 0; k < equations.size(); ++k) {
    if (conflicting[k]) report.conflicting.push_back(equations[k].mate);
    if (redundant[k]) report.redundant.push_back(equations[k].mate);
  }
  for (std::size_t i = 0; i < nc; ++i) {
    const doc::Component& c = assembly.components[i];
    doc::Transform t;
    t.rotation = quat_normalized(poses[i].first);
    t.translation = poses[i].second;
    report.placements.emplace_back(c.id, t);
    report.joints.emplace_back(c.id, c.grounded ? JointKind{} : joints[i]);
  }
  report.max_residual = worst;
  if (!(worst <= options.residual_tolerance)) report.status = MateSolveStatus::Unsolved;
  else if (report.dof > 0) report.status = MateSolveStatus::UnderConstrained;
  else report.status = MateSolveStatus::FullyConstrained;
  return report;
}

}  // namespace vx::assembly
