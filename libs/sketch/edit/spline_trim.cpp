/*
 * Cuts the picked piece out of a spline and rebuilds what is left as one or two splines, working
 * on the sketch that edit_on_copy passes in. The kept parameter ranges are chosen before anything
 * is changed, so the early exits come before the first edit. Pieces are then built, constraints
 * are carried over to them, and deletions come last because they renumber what the earlier steps
 * refer to. The two resulting maps are chained into one that starts from the numbering before the
 * trim.
 */
#include "sketch/edit/spline_trim.hpp"

#include <algorithm>

#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/geometry/cut_points.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/edit/edit_primitives.hpp"
#include "sketch/geometry/spline_pieces.hpp"

namespace vx::sketch {

namespace {

std::optional<ConstraintMap> trim_in_place(Sketch& s, SplineId id, double x, double y) {
  const PathCurve curve = path_curve::Spline{id};
  const auto geometry = curve_geometry(s, curve);
  if (!geometry) return std::nullopt;
  const std::vector<TrimCut> cuts = curve_cut_points(s, curve, *geometry);
  const auto [lo, hi] = curve_param_range(*geometry);
  const double period = hi - lo;
  // A copy, because the first piece overwrites this slot and a later push_back may reallocate the
  // vector while the second piece still needs the source.
  const Spline source = s.splines[id.index];
  const double tp = closest_curve_param(*geometry, x, y);
  const std::vector<PointId> own = curve_own_points(s, curve);

  std::vector<std::pair<TrimCut, TrimCut>> kept;
  if (is_periodic(*geometry)) {
    const std::size_t n = cuts.size();
    if (n < 2) return std::nullopt;
    // Cut i owns the range up to the next cut, the last one wrapping past the seam. With cuts 0.2
    // and 0.7, period 1 and a pick at 0.1, the pick is read as 1.1 and falls in 0.7 to 1.2, so k =
    // 1 and 0.2 to 0.7 is kept. The search relies on ascending cuts.
    std::size_t k = n - 1;
    for (std::size_t i = 0; i < n; ++i) {
      const double next = i + 1 < n ? cuts[i + 1].param : cuts[0].param + period;
      const double j = tp < cuts[i].param ? tp + period : tp;
      if (cuts[i].param <= j && j < next) {
        k = i;
        break;
      }
    }
    const TrimCut start = cuts[(k + 1) % n];
    TrimCut end = cuts[k];
    // A kept range across the seam runs past hi: removing 0.2 to 0.7 keeps 0.7 to 1.2.
    if (!(start.param < end.param)) end.param += period;
    kept.emplace_back(start, end);
  } else {
    if (cuts.empty()) return std::nullopt;
    std::vector<TrimCut> b{{lo, CutKind::Bound, 0}};
    b.insert(b.end(), cuts.begin(), cuts.end());
    b.push_back({hi, CutKind::Bound, 0});
    const std::size_t m = b.size() - 1;
    std::size_t i = 0;
    // The first matching interval wins, so a pick exactly on a cut removes the piece before it.
    // With bounds 0, 0.3, 0.6, 1 and a pick at 0.4, i is 1 and the ranges 0 to 0.3 and 0.6 to 1
    // stay.
    for (std::size_t k = 0; k < m; ++k)
      if (b[k].param - 1e-9 <= tp && tp <= b[k + 1].param + 1e-9) {
        i = k;
        break;
      }
    if (i > 0) kept.emplace_back(b[0], b[i]);
    if (i + 1 < m) kept.emplace_back(b[i + 1], b[m]);
  }
  if (source.points.empty()) return std::nullopt;

  std::vector<SplinePiece> pieces;
  EndPieces ends;
  for (std::size_t n = 0; n < kept.size(); ++n) {
    const auto& [a, e] = kept[n];
    const bool a_cut = a.kind != CutKind::Bound, e_cut = e.kind != CutKind::Bound;
    const PointId start = a_cut ? make_cut_point(s, *geometry, a.param, a.kind, a.index) : source.points.front();
    const PointId end = e_cut ? make_cut_point(s, *geometry, e.param, e.kind, e.index) : source.points.back();
    Spline piece = build_spline_piece(s, source, *geometry, a.param, e.param, start, end, a_cut, e_cut);
    SplineId pid = id;
    // The first piece keeps the old id; a second one is appended so that no existing spline index
    // shifts.
    if (n == 0) {
      s.splines[id.index] = std::move(piece);
    } else {
      s.splines.push_back(std::move(piece));
      pid = SplineId{s.splines.size() - 1};
    }
    if (!a_cut) ends.start = pid;
    if (!e_cut) ends.end = pid;
    pieces.push_back({pid, a.param, e.param});
  }
  std::vector<std::uint64_t> remove = carry_spline_constraints(s, id, *geometry, pieces, ends);
  std::sort(remove.begin(), remove.end());
  remove.erase(std::unique(remove.begin(), remove.end()), remove.end());
  // map2 is numbered after this deletion, so compose has to take map1 first.
  const ConstraintMap map1 = delete_constraints(s, remove);
  std::vector<std::uint64_t> doomed;
  for (PointId p : own) doomed.push_back(p.index);
  const ConstraintMap map2 = delete_with_constraint_map(s, doomed);
  return compose(map1, map2);
}

}  // namespace

std::optional<ConstraintMap> trim_spline(Sketch& s, SplineId spline, double x, double y) {
  if (spline.index >= s.splines.size()) return std::nullopt;
  return edit_on_copy(s, [&](Sketch& w) { return trim_in_place(w, spline, x, y); });
}

bool try_trim_spline(Sketch& s, SplineId spline, double x, double y) {
  return trim_spline(s, spline, x, y).has_value();
}

}  // namespace vx::sketch
