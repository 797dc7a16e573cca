/*
 * Solves a sketch by splitting its variables into groups that share no constraint and running a
 * least-squares solve on each. solve_groups lays out the variables, joins those read together,
 * wraps each group to be solved in a SketchProblem and gathers the solutions in one array, which
 * is copied into the sketch after the last group. SketchProblem evaluates residuals and
 * central-difference derivatives in a working copy of the values, with a quick path for simple
 * constraint kinds and a general one for the rest. solve_sketch also builds the report, while
 * settle_sketch stops at the geometry.
 */
#include "sketch/solve/solve.hpp"
#include "sketch/solve/settle.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "sketch/model/constraint_info.hpp"
#include "solver/minimise.hpp"

namespace vx::sketch {

namespace {

// The points whose positions a spline's fit reads.
void append_spline_points(const Spline& sp, std::vector<std::uint64_t>& pts) {
  // Repeats may end up in the list: constraint_variables removes them later, and SketchProblem's
  // constructor merely sets the same flag twice.
  for (PointId p : sp.points) pts.push_back(p.index);
  if (sp.handles.first) pts.push_back(sp.handles.first->index);
  if (sp.handles.second) pts.push_back(sp.handles.second->index);
  for (auto [p, h] : sp.inner) pts.push_back(h.index);
}

}  // namespace

// Fixed points add nothing, so a constraint between fixed points gives an empty list, which
// solve_groups treats separately. The entity indices are used unchecked and must lie within the
// sketch.
std::vector<std::size_t> constraint_variables(const Sketch& s, const Constraint& c,
                                              const VariableLayout& L) {
  // The commonest kinds read two points: their list is made without the entity lists.
  std::optional<std::pair<PointId, PointId>> two = std::visit(
      [&](const auto& k) -> std::optional<std::pair<PointId, PointId>> {
        using T = std::decay_t<decltype(k)>;
        using namespace kind;
        // A kind belongs here only if its residuals read no variables but the coordinates of two
        // points: the early return below skips the entity lists, and anything else it read would
        // be missing from its group and its derivatives.
        if constexpr (std::is_same_v<T, Coincident> || std::is_same_v<T, HorizontalPoints> ||
                      std::is_same_v<T, VerticalPoints> || std::is_same_v<T, Distance> ||
                      std::is_same_v<T, HorizontalDistance> || std::is_same_v<T, VerticalDistance>)
          return std::pair{k.p, k.q};
        else if constexpr (std::is_same_v<T, Horizontal> || std::is_same_v<T, Vertical> || std::is_same_v<T, Length>)
          return std::pair{s.lines[k.l.index].a, s.lines[k.l.index].b};
        else
          return std::nullopt;
      },
      c);
  if (two) {
    std::vector<std::size_t> vars;
    vars.reserve(4);
    for (PointId p : {two->first, two->second})
      if (const PointSlot& slot = L.points[p.index]; slot.free) {
        vars.push_back(slot.index);
        vars.push_back(slot.index + 1);
      }
    // Four entries mean that both points are free. Each point's x and y are neighbours, so
    // swapping whole pairs is enough to sort: points at 6 and 2 give {6,7,2,3}, then {2,3,6,7}.
    // The same point twice gives {2,3,2,3}, cut to {2,3}. With one free point the pair is already
    // in order.
    if (vars.size() == 4) {
      if (vars[0] > vars[2]) {
        std::swap(vars[0], vars[2]);
        std::swap(vars[1], vars[3]);
      }
      if (vars[0] == vars[2]) vars.resize(2);
    }
    return vars;
  }
  // The remaining kinds: point indices gather in pts and become variables at the end, while sizes
  // and angles go straight into vars because they have no fixed state to test.
  ConstraintEntities e = constraint_entities(c);
  std::vector<std::uint64_t> pts = e.points;
  std::vector<std::size_t> vars;
  for (auto l : e.lines) {
    pts.push_back(s.lines[l].a.index);
    pts.push_back(s.lines[l].b.index);
  }
  for (auto i : e.splines) append_spline_points(s.splines[i], pts);
  for (auto i : e.circles) {
    pts.push_back(s.circles[i].center.index);
    vars.push_back(L.circles[i]);
  }
  for (auto i : e.arcs) {
    pts.push_back(s.arcs[i].center.index);
    // An arc has three variables in a row: radius, start and end, the order in which solve_groups
    // writes them back.
    for (std::size_t k = 0; k < 3; ++k) vars.push_back(L.arcs[i] + k);
  }
  for (auto i : e.ellipses) {
    pts.push_back(s.ellipses[i].center.index);
    pts.push_back(s.ellipses[i].major.index);
    vars.push_back(L.ellipses[i]);
  }
  for (auto i : e.conics) {
    pts.push_back(s.conics[i].start.index);
    pts.push_back(s.conics[i].end.index);
    pts.push_back(s.conics[i].apex.index);
  }
  for (auto p : pts) {
    const PointSlot& slot = L.points[p];
    if (slot.free) {
      vars.push_back(slot.index);
      vars.push_back(slot.index + 1);
    }
  }
  // Two lines meeting in a point list it twice. A repeat left here would give the constraint two
  // entries for one column in SketchProblem, and the order is what makes read_ ascending.
  std::sort(vars.begin(), vars.end());
  vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
  return vars;
}

// Expects one flag per layout variable, as in SolveReport::free. The layout is rebuilt here, so
// the sketch must have the same points fixed as when the flags were made.
EntityFreedom entity_freedom(const Sketch& s, const std::vector<bool>& free) {
  EntityFreedom f;
  f.points.assign(s.points.size(), false);
  f.circles.assign(s.circles.size(), false);
  f.arcs.assign(s.arcs.size(), false);
  f.ellipses.assign(s.ellipses.size(), false);
  VariableLayout L = build_variable_layout(s);
  // Flags of another length, such as the empty list of a stopped report, leave every entity marked
  // as not free.
  if (free.size() != L.count) return f;
  // One movable coordinate is enough to call a point free. A fixed point fails the first test,
  // before its index is used.
  for (std::size_t i = 0; i < s.points.size(); ++i)
    f.points[i] = L.points[i].free && (free[L.points[i].index] || free[L.points[i].index + 1]);
  for (std::size_t i = 0; i < s.circles.size(); ++i) f.circles[i] = free[L.circles[i]];
  for (std::size_t i = 0; i < s.arcs.size(); ++i)
    f.arcs[i] = free[L.arcs[i]] || free[L.arcs[i] + 1] || free[L.arcs[i] + 2];
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) f.ellipses[i] = free[L.ellipses[i]];
  return f;
}

// The sketch, the layout and the values are held by reference and must outlive the problem. The
// variables must come in ascending order, since they are looked up by binary search; a variable's
// place in that list is its column. constraint_vars is indexed by the constraint's place in the
// sketch, not in the group.
SketchProblem::SketchProblem(const Sketch& s, const VariableLayout& layout,
                             const std::vector<double>& values, std::vector<std::size_t> variables,
                             std::vector<std::size_t> constraints,
                             const std::vector<std::vector<std::size_t>>* constraint_vars)
    : sketch_(s),
      variable_map_(layout),
      values_(values),
      variables_(std::move(variables)),
      constraints_(std::move(constraints)),
      work_(values) {
  std::vector<std::size_t> read_count(variables_.size(), 0);
  std::vector<std::size_t> own;
  for (std::size_t k = 0; k < constraints_.size(); ++k) {
    const Constraint& c = s.constraints[constraints_[k]];
    // work_ is passed along because fixed coordinates are stored behind the variables, so that a
    // simple kind can address all its inputs as places in one array.
    direct_.push_back(direct_residuals(s, layout, c, work_));
    // Running row count: constraints with 2, 1 and 2 equations give the offsets 0, 2, 3 and, with
    // the entry added after the loop, 5. That last entry lets each constraint's row count be read
    // as a difference.
    offsets_.push_back(equations_);
    equations_ += equation_count(c);
    if (!constraint_vars) own = constraint_variables(s, c, layout);
    for (std::size_t v : constraint_vars ? (*constraint_vars)[constraints_[k]] : own) {
      // A variable outside the group gets no column and keeps its value from the start of the
      // solve.
      auto it = std::lower_bound(variables_.begin(), variables_.end(), v);
      if (it != variables_.end() && *it == v) {
        std::size_t col = std::size_t(it - variables_.begin());
        read_.items.push_back(col);
        ++read_count[col];
      }
    }
    read_.start.push_back(read_.items.size());
  }
  offsets_.push_back(equations_);
  // Each variable's readers in the order of the constraints.
  readers_.start.assign(variables_.size() + 1, 0);
  // Turns the lists per constraint into lists per variable. If constraint 0 reads columns 0 and 1
  // and constraint 1 reads column 1, the counts {1,2} give the starts {0,1,3}, the readers {0 |
  // 0,1} and the slots {0 | 1,0}.
  for (std::size_t col = 0; col < variables_.size(); ++col) readers_.start[col + 1] = readers_.start[col] + read_count[col];
  readers_.items.resize(read_.items.size());
  reader_slot_.start = readers_.start;
  reader_slot_.items.resize(read_.items.size());
  // The next free place in each variable's segment; the final start is only an end mark and is
  // left out.
  std::vector<std::size_t> fill(readers_.start.begin(), readers_.start.end() - 1);
  for (std::size_t k = 0; k < constraints_.size(); ++k)
    for (std::size_t e = 0; e < read_[k].size(); ++e) {
      const std::size_t col = read_[k][e], at = fill[col]++;
      readers_.items[at] = k;
      reader_slot_.items[at] = e;
    }
  // Lets sparse_jacobian pass over the variables that only simple kinds read.
  generic_reader_.assign(variables_.size(), 0);
  for (std::size_t col = 0; col < variables_.size(); ++col)
    for (std::size_t k : readers_[col]) generic_reader_[col] |= direct_[k].form == DirectResiduals::Form::None;
  // Each constraint gets rows times read variables entries: 2 equations reading 4 variables take
  // 8.
  block_at_.assign(1, 0);
  for (std::size_t k = 0; k < constraints_.size(); ++k)
    block_at_.push_back(block_at_.back() + (offsets_[k + 1] - offsets_[k]) * read_[k].size());
  // Only a hint of where a column's moved fits go (see SplineMemo): results never depend on it.
  moves_spline_.assign(variables_.size(), false);
  std::vector<std::uint64_t> pts;
  for (const Spline& sp : s.splines) append_spline_points(sp, pts);
  for (auto p : pts)
    if (p < layout.points.size() && layout.points[p].free)
      for (std::size_t v : {layout.points[p].index, layout.points[p].index + 1}) {
        auto it = std::lower_bound(variables_.begin(), variables_.end(), v);
        if (it != variables_.end() && *it == v) moves_spline_[std::size_t(it - variables_.begin())] = true;
      }
}

solver::Vector SketchProblem::initial_point() const {
  solver::Vector x;
  x.reserve(variables_.size());
  for (std::size_t v : variables_) x.push_back(values_[v]);
  return x;
}

// Overwrites only the group's own entries of work_. As work_ is changed even by const methods, two
// evaluations of one problem must not run at the same time.
void SketchProblem::load(const solver::Vector& x) const {
  for (std::size_t i = 0; i < variables_.size(); ++i) work_[variables_[i]] = x[i];
}

solver::Vector SketchProblem::residuals(const solver::Vector& x) const {
  load(x);
  solver::Vector out;
  out.reserve(equations_);
  memo_.hold(true);
  // Residuals are appended in the order of constraints_, which is what makes the row numbers in
  // offsets_ fit this vector.
  for (std::size_t k = 0; k < constraints_.size(); ++k) {
    if (const DirectResiduals& d = direct_[k]; d.form != DirectResiduals::Form::None) {
      const DirectValues v = evaluate_direct(d, work_.data());
      out.push_back(v.first);
      if (d.form == DirectResiduals::Form::Difference) out.push_back(v.second);
    } else {
      constraint_residuals(sketch_, variable_map_, sketch_.constraints[constraints_[k]], work_.data(), out, &memo_);
    }
  }
  return out;
}

solver::Matrix SketchProblem::jacobian(const solver::Vector& x) const {
  std::size_t n = variables_.size(), m = equations_;
  solver::Matrix j(m, n);
  if (n == 0 || m == 0) return j;
  load(x);
  std::vector<double> plus, minus;
  for (std::size_t col = 0; col < n; ++col) {
    double xj = x[col];
    // The step grows with the value so that it is not lost in rounding: 250 moves by 2.5e-4, while
    // 0.01 moves by the minimum of 1e-6. The NaN test keeps the step itself a number, since
    // std::max would hand the NaN on.
    double h = std::isnan(xj) ? 1e-6 : 1e-6 * std::max(std::abs(xj), 1.0);
    std::size_t var = variables_[col];
    memo_.hold(!moves_spline_[col]);
    for (std::size_t k : readers_[col]) {
      const Constraint& c = sketch_.constraints[constraints_[k]];
      plus.clear();
      minus.clear();
      work_[var] = xj + h;
      constraint_residuals(sketch_, variable_map_, c, work_.data(), plus, &memo_);
      work_[var] = xj - h;
      constraint_residuals(sketch_, variable_map_, c, work_.data(), minus, &memo_);
      // Put back from the saved value rather than by adding h, so no rounding error leaks into the
      // next column.
      work_[var] = xj;
      for (std::size_t r = 0; r < plus.size(); ++r) j(offsets_[k] + r, col) = (plus[r] - minus[r]) / (h + h);
    }
  }
  return j;
}

// Works in three passes: the simple kinds fill their blocks, the other kinds fill theirs, and the
// blocks are then packed into compressed rows. Both filling passes use the same steps.
solver::SparseMatrix SketchProblem::sparse_jacobian(const solver::Vector& x) const {
  std::size_t n = variables_.size(), m = equations_;
  solver::SparseMatrix j;
  j.rows = m;
  j.cols = n;
  // Set before the early return, so that a problem without variables still has a valid start for
  // each of its empty rows.
  j.row_start.assign(m + 1, 0);
  if (n == 0 || m == 0) return j;
  load(x);
  j.columns.reserve(block_at_.back());
  j.values.reserve(block_at_.back());
  // Reused between calls: filled anew, one block per constraint.
  blocks_.assign(block_at_.back(), 0.0);
  steps_.resize(n);
  for (std::size_t col = 0; col < n; ++col) {
    const double xj = x[col];
    steps_[col] = std::isnan(xj) ? 1e-6 : 1e-6 * std::max(std::abs(xj), 1.0);
  }
  // The simple kinds constraint by constraint: each moved variable changes only the constraint's own
  // residuals, so the order of the moves does not matter.
  for (std::size_t k = 0; k < constraints_.size(); ++k) {
    const DirectResiduals& d = direct_[k];
    if (d.form == DirectResiduals::Form::None) continue;
    const std::span<const std::size_t> cols = read_[k];
    const std::size_t width = cols.size(), rows = d.rows();
    double* block = blocks_.data() + block_at_[k];
    const double c[4] = {work_[d.at[0]], work_[d.at[1]], work_[d.at[2]], work_[d.at[3]]};
    for (std::size_t e = 0; e < width; ++e) {
      const std::size_t col = cols[e], var = variables_[col];
      const double xj = x[col], h = steps_[col];
      // The moved variable in every coordinate it is; the values stay out of memory.
      double plus[4], minus[4];
      // One variable can stand in several coordinates, as when both points are the same: with at =
      // {2,3,2,3}, moving variable 2 must change entries 0 and 2 together, or the derivative would
      // miss a part. Stored fixed coordinates match no variable and stay put.
      for (std::size_t t = 0; t < 4; ++t) {
        plus[t] = d.at[t] == var ? xj + h : c[t];
        minus[t] = d.at[t] == var ? xj - h : c[t];
      }
      const DirectValues p = evaluate_direct_at(d, plus);
      const DirectValues q = evaluate_direct_at(d, minus);
      // The block is row by row: the first residual's derivatives fill places 0 to width - 1, and
      // a second residual's follow from width on.
      block[e] = (p.first - q.first) / (h + h);
      if (rows == 2) block[width + e] = (p.second - q.second) / (h + h);
    }
  }
  // The other kinds variable by variable, all those reading it together, so that those reading one
  // spline share its moved fit.
  std::vector<double> plus, minus;
  std::vector<std::size_t> plus_at, minus_at;
  for (std::size_t col = 0; col < n; ++col) {
    if (!generic_reader_[col]) continue;
    const std::span<const std::size_t> readers = readers_[col];
    std::size_t var = variables_[col];
    double xj = x[col];
    double h = steps_[col];
    memo_.hold(!moves_spline_[col]);
    // Notes where each reader's residuals begin, plus the end. A simple kind adds none but still
    // gets an entry, so positions stay in step with readers: a general kind with 2 residuals, a
    // simple one and a general one with 1 give {0,2,2,3}.
    auto evaluate = [&](std::vector<double>& out, std::vector<std::size_t>& at) {
      out.clear();
      at.clear();
      for (std::size_t k : readers) {
        at.push_back(out.size());
        if (direct_[k].form == DirectResiduals::Form::None)
          constraint_residuals(sketch_, variable_map_, sketch_.constraints[constraints_[k]], work_.data(), out, &memo_);
      }
      at.push_back(out.size());
    };
    work_[var] = xj + h;
    evaluate(plus, plus_at);
    work_[var] = xj - h;
    evaluate(minus, minus_at);
    // Must be restored before the next column, whose differences are taken with all other
    // variables at x.
    work_[var] = xj;
    for (std::size_t i = 0; i < readers.size(); ++i) {
      // e is this variable's place within constraint k's own list, so the value lands in the right
      // column of the block without a search.
      std::size_t k = readers[i], e = reader_slot_[col][i], width = read_[k].size();
      if (direct_[k].form != DirectResiduals::Form::None) continue;
      std::size_t rows = offsets_[k + 1] - offsets_[k];
      std::size_t got = plus_at[i + 1] - plus_at[i];
      for (std::size_t r = 0; r < rows && r < got; ++r)
        blocks_[block_at_[k] + r * width + e] = (plus[plus_at[i] + r] - minus[minus_at[i] + r]) / (h + h);
    }
  }
  // Constraints are taken in row order and read_ is ascending, so rows come out in sequence with
  // ascending columns. Exact zeros are dropped; a NaN differs from zero and is kept for the solver
  // to see.
  for (std::size_t k = 0; k < constraints_.size(); ++k) {
    const std::span<const std::size_t> cols = read_[k];
    const double* block = blocks_.data() + block_at_[k];
    std::size_t rows = offsets_[k + 1] - offsets_[k];
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t e = 0; e < cols.size(); ++e)
        if (double v = block[r * cols.size() + e]; v != 0.0) {
          j.columns.push_back(cols[e]);
          j.values.push_back(v);
        }
      j.row_start[offsets_[k] + r + 1] = j.columns.size();
    }
  }
  return j;
}

// The test is made per constraint, so all rows of one constraint get the same answer.
std::vector<bool> SketchProblem::affine_residuals() const {
  std::vector<bool> out(equations_, false);
  for (std::size_t k = 0; k < constraints_.size(); ++k)
    if (affine_constraint(sketch_.constraints[constraints_[k]]))
      for (std::size_t r = offsets_[k]; r < offsets_[k + 1]; ++r) out[r] = true;
  return out;
}

namespace {

// Shortens the chain as it climbs, pointing nodes at their grandparent: with 3 → 2 → 1 → 0, a
// search from 3 links 3 to 1 and returns 0. This keeps later searches short, and is why parent is
// not const.
std::size_t find_root(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Indices into the whole layout and the sketch's constraints, both ascending because solve_groups
// adds them in counting order.
struct Group {
  std::vector<std::size_t> variables;
  std::vector<std::size_t> constraints;
};

// analyse false: the geometry alone, the report left empty.
SolveReport solve_groups(Sketch& s, const SolveOptions& options, const SolveHint* hint, bool analyse) {
  const VariableLayout L = build_variable_layout(s);
  const std::vector<double> x0 = initial_point(s, L);
  const std::size_t N = L.count;

  // Group the variables that share a constraint.
  std::vector<std::vector<std::size_t>> cvars(s.constraints.size());
  std::vector<std::size_t> parent(N);
  for (std::size_t i = 0; i < N; ++i) parent[i] = i;
  for (std::size_t c = 0; c < s.constraints.size(); ++c) {
    cvars[c] = constraint_variables(s, s.constraints[c], L);
    // Joining neighbours in the list is enough to put all of them in one set. Writing k + 1 < size
    // keeps an empty list from wrapping below zero.
    for (std::size_t k = 0; k + 1 < cvars[c].size(); ++k) {
      std::size_t r1 = find_root(parent, cvars[c][k]);
      std::size_t r2 = find_root(parent, cvars[c][k + 1]);
      if (r1 != r2) parent[r2] = r1;
    }
  }
  constexpr std::size_t none = std::size_t(-1);
  std::vector<std::size_t> group_of_root(N, none);
  std::vector<Group> groups;
  std::vector<std::size_t> variable_free;
  for (std::size_t c = 0; c < s.constraints.size(); ++c) {
    // All its points are fixed, so there is nothing to solve, but its residuals must still be
    // checked for conflicts.
    if (cvars[c].empty()) {
      variable_free.push_back(c);
      continue;
    }
    std::size_t root = find_root(parent, cvars[c][0]);
    // Groups are numbered by their first constraint, so an unchanged structure gives the same
    // numbering again, which the comparison with the previous report relies on.
    if (group_of_root[root] == none) {
      group_of_root[root] = groups.size();
      groups.emplace_back();
    }
    groups[group_of_root[root]].constraints.push_back(c);
  }
  // A variable that no constraint reads joins no group. It keeps its value and is later counted as
  // free.
  for (std::size_t v = 0; v < N; ++v) {
    std::size_t g = group_of_root[find_root(parent, v)];
    if (g != none) groups[g].variables.push_back(v);
  }
  // These constraints share one last group without variables.
  if (!variable_free.empty()) groups.push_back(Group{{}, variable_free});

  // A drag re-solves only the groups of the dragged points when the structure is unchanged.
  bool reuse = false;
  std::vector<bool> marked(N, false);
  // Only the index lists are compared, not positions or dimension values: the hint must come from
  // a sketch that differs in nothing but the groups of its dragged points. A stopped report has an
  // empty free list, so it matches no sketch with variables.
  if (hint && hint->previous.free.size() == N && hint->previous.groups.size() == groups.size()) {
    reuse = true;
    for (std::size_t g = 0; g < groups.size() && reuse; ++g)
      reuse = groups[g].variables == hint->previous.groups[g].variables &&
              groups[g].constraints == hint->previous.groups[g].constraints;
    if (reuse)
      for (PointId p : hint->dragged)
        if (p.index < L.points.size() && L.points[p.index].free) {
          marked[L.points[p.index].index] = true;
          marked[L.points[p.index].index + 1] = true;
        }
  }

  // Solutions collect here while the sketch stays untouched, so a stop between groups can simply
  // return. Groups share no variables, so each can start from x0 and fill its own entries.
  std::vector<double> x = x0;
  SolveReport report;
  // Starts from a blank report, dropping the groups already solved.
  const auto stopped = [&] {
    SolveReport ended;
    ended.stopped = true;
    ended.status = SolveStatus::OverConstrained;
    return ended;
  };
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (solver::stop_asked(options)) return stopped();
    const Group& grp = groups[g];
    // A skipped group leaves its entries of x at their starting values, so its geometry stays as
    // it was. The group without variables has nothing marked and is therefore kept too.
    if (reuse && std::none_of(grp.variables.begin(), grp.variables.end(),
                              [&](std::size_t v) { return marked[v]; })) {
      report.groups.push_back(hint->previous.groups[g]);
      continue;
    }
    SketchProblem problem(s, L, x0, grp.variables, grp.constraints, &cvars);
    if (!analyse) {
      const solver::SolveResult r = solver::minimise_least_squares(problem, options);
      // A group that could not be satisfied keeps its starting geometry while the others still
      // move.
      if (r.status != SolveStatus::OverConstrained)
        for (std::size_t i = 0; i < grp.variables.size(); ++i) x[grp.variables[i]] = r.x[i];
      continue;
    }
    solver::SolveResult r = solver::solve_least_squares(problem, options);
    if (r.stopped) return stopped();
    GroupReport gr;
    gr.variables = grp.variables;
    gr.constraints = grp.constraints;
    gr.dof = r.degrees_of_freedom;
    gr.max_residual = r.max_residual;
    gr.iterations = r.iterations;
    gr.status = r.status;
    // With no freedom left the answer is known to be all false, which saves building and analysing
    // the derivatives at the solution.
    if (r.degrees_of_freedom > 0)
      gr.free = solver::free_variables(problem.sparse_jacobian(r.x), options.rank_tolerance, r.rank, options.stop);
    else
      gr.free.assign(grp.variables.size(), false);
    // Walks the residual rows in the order SketchProblem laid them out. With counts 2 and 1, row 2
    // belongs to the second constraint. One flagged row is enough to list the whole constraint.
    std::size_t offset = 0;
    for (std::size_t c : grp.constraints) {
      std::size_t count = equation_count(s.constraints[c]);
      bool dependent = false, large = false;
      for (std::size_t k = offset; k < offset + count; ++k) {
        dependent = dependent || r.dependent_residuals[k];
        large = large || r.unsatisfied_residuals[k];
      }
      if (dependent) gr.redundant.push_back(c);
      if (large) gr.conflicting.push_back(c);
      offset += count;
    }
    if (r.status != SolveStatus::OverConstrained)
      for (std::size_t i = 0; i < grp.variables.size(); ++i) x[grp.variables[i]] = r.x[i];
    report.groups.push_back(std::move(gr));
  }
  // Last check before the sketch changes. It also covers a stop during the final group of a
  // geometry-only solve, where the loop does not look at the result's own stop flag.
  if (solver::stop_asked(options)) return stopped();

  // Write back.
  for (std::size_t i = 0; i < s.points.size(); ++i)
    if (L.points[i].free) s.points[i].pos = {x[L.points[i].index], x[L.points[i].index + 1]};
  for (std::size_t i = 0; i < s.circles.size(); ++i) s.circles[i].radius = x[L.circles[i]];
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    s.arcs[i].radius = x[L.arcs[i]];
    s.arcs[i].start = x[L.arcs[i] + 1];
    s.arcs[i].end = x[L.arcs[i] + 2];
  }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) s.ellipses[i].minor = x[L.ellipses[i]];
  // Has to follow the write back, because it is given the sketch and not x.
  remeasure_driven(s);
  if (!analyse) return report;

  // Starts as true for the variables without a group; those in a group are overwritten below.
  report.free.assign(N, true);
  std::size_t grouped = 0;
  std::uint64_t group_dof = 0;
  bool over = false, redundant = false;
  for (const GroupReport& gr : report.groups) {
    for (std::size_t i = 0; i < gr.variables.size() && i < gr.free.size(); ++i)
      report.free[gr.variables[i]] = gr.free[i];
    report.redundant.insert(report.redundant.end(), gr.redundant.begin(), gr.redundant.end());
    report.conflicting.insert(report.conflicting.end(), gr.conflicting.begin(), gr.conflicting.end());
    grouped += gr.variables.size();
    group_dof += gr.dof;
    if (!std::isnan(gr.max_residual)) report.max_residual = std::max(report.max_residual, gr.max_residual);
    // The largest count of any one group, not the sum.
    report.iterations = std::max(report.iterations, gr.iterations);
    over = over || gr.status == SolveStatus::OverConstrained;
    redundant = redundant || gr.status == SolveStatus::Redundant;
  }
  // Each group's list is ascending, but joined ones need not be: {0,3} followed by {1} has to
  // become {0,1,3}.
  std::sort(report.redundant.begin(), report.redundant.end());
  std::sort(report.conflicting.begin(), report.conflicting.end());
  // Each ungrouped variable counts as one degree of freedom: 10 variables with 8 in groups that
  // have 1 degree left give 2 + 1 = 3.
  report.dof = (N - grouped) + group_dof;
  // The worst finding wins: a sketch with both a redundant constraint and freedom left reports
  // Redundant, so callers interested in freedom must read dof.
  if (over)
    report.status = SolveStatus::OverConstrained;
  else if (redundant)
    report.status = SolveStatus::Redundant;
  else if (report.dof != 0)
    report.status = SolveStatus::UnderConstrained;
  else
    report.status = SolveStatus::Solved;
  return report;
}

}  // namespace

SolveReport solve_sketch(Sketch& s, const SolveOptions& options, const SolveHint* hint) {
  return solve_groups(s, options, hint, true);
}

// Passes no hint, so every group is solved anew, and a stop goes unreported to the caller.
void settle_sketch(Sketch& s, const SolveOptions& options) { (void)solve_groups(s, options, nullptr, false); }

}  // namespace vx::sketch
