/*
 * Sorts a sketch's points, midpoints, quadrants, segments and circles into a uniform grid and
 * answers snapping and picking from the few cells around the pointer. build makes the grid,
 * snap_index_of keeps it on the editor until one of its keys changes, and index_query returns
 * sorted candidates that the searches then measure exactly. snap_sketch_point runs fixed stages
 * and returns at the first success, so their order is the priority; a late stage calls
 * pick_sketch_item.
 */
#include "app/sketch/snap_index.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/sketch/snap_detail.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/model/model.hpp"
#include "sketch/polylines/curve_polylines.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;
using sketch::plane::distance;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A cheap key that changes when the number of entities does. The last value folds both axis line
// indexes into one, since naming other lines as axes alters the grid without altering a count.
std::array<std::size_t, 9> sizes_of(const sketch::Sketch& s) {
  return {s.points.size(), s.lines.size(),    s.circles.size(), s.arcs.size(),
          s.splines.size(), s.ellipses.size(), s.conics.size(),  s.texts.size(),
          static_cast<std::size_t>(s.axes.first.index * 1000003u + s.axes.second.index)};
}

bool is_axis(const sketch::Sketch& s, std::uint64_t line) {
  return line == s.axes.first.index || line == s.axes.second.index;
}

// Fills one layer: `cells_of(entry, visit)` calls visit(cell) for each cell the entry goes in.
template <class Cells>
void fill_layer(SnapIndex& index, SnapIndex::LayerId id, std::size_t count, Cells cells_of) {
  // Two passes make the CSR form: count the entries one slot ahead, sum them into offsets, then
  // write them. Cells holding 2, 0 and 1 entries give start 0, 2, 2, 3. cells_of must visit the
  // same cells in both passes, or the writes would overrun a cell's share.
  SnapIndex::Layer& layer = index.layers[id];
  const std::size_t n = static_cast<std::size_t>(index.nx * index.ny);
  layer.start.assign(n + 1, 0);
  for (std::size_t e = 0; e < count; ++e) cells_of(e, [&](std::size_t c) { ++layer.start[c + 1]; });
  for (std::size_t c = 0; c < n; ++c) layer.start[c + 1] += layer.start[c];
  layer.items.assign(layer.start[n], 0);
  std::vector<std::uint32_t> fill(layer.start.begin(), layer.start.end() - 1);
  for (std::size_t e = 0; e < count; ++e)
    cells_of(e, [&](std::size_t c) { layer.items[fill[c]++] = static_cast<std::uint32_t>(e); });
}

// Clamped, so that a point on the far border, or pushed over it by rounding, still lands in a real
// cell. The coordinate must be finite, as a NaN cannot be converted to an integer.
std::int64_t cell_x(const SnapIndex& g, double x) {
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((x - g.x0) / g.cell)), 0, g.nx - 1);
}
std::int64_t cell_y(const SnapIndex& g, double y) {
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((y - g.y0) / g.cell)), 0, g.ny - 1);
}
DVec2 cell_center(const SnapIndex& g, std::int64_t ix, std::int64_t iy) {
  return {g.x0 + (static_cast<double>(ix) + 0.5) * g.cell, g.y0 + (static_cast<double>(iy) + 0.5) * g.cell};
}

std::shared_ptr<const SnapIndex> build(const SketchEditor& e) {
  const sketch::Sketch& s = e.sketch;
  auto out = std::make_shared<SnapIndex>();
  SnapIndex& g = *out;
  g.revision = e.revision;
  g.sizes = sizes_of(s);
  g.default_extent = e.default_extent;
  g.sampling = e.sampling;

  // Curves in the scan's order, their segments, the axes apart.
  const std::size_t counts[] = {s.lines.size(), s.circles.size(), s.arcs.size(), s.splines.size(), s.ellipses.size(), s.conics.size()};
  // A drag builds it at every frame: the lists are sized once.
  std::size_t curve_count = 0;
  for (const std::size_t n : counts) curve_count += n;
  g.curves.reserve(curve_count);
  g.segments.reserve(curve_count);
  g.points.reserve(s.points.size());
  g.midpoints.reserve(s.lines.size());
  for (int kind = 1; kind <= 6; ++kind)
    for (std::size_t i = 0; i < counts[kind - 1]; ++i) {
      auto shape = snap_shape(e, kind, i);
      if (!shape) continue;
      const auto place = static_cast<std::uint32_t>(g.curves.size());
      const bool axis = kind == 1 && is_axis(s, i);
      // An axis takes its place in curves but adds no segments, which would stretch the grid's box
      // far past the drawing. A one-point polyline is entered as k 0 without a second point, so
      // readers must check the size before using k + 1.
      if (axis) g.axes.push_back(place);
      else if (shape->points.size() == 1) g.segments.push_back({place, 0});
      else
        for (std::size_t k = 0; k + 1 < shape->points.size(); ++k) g.segments.push_back({place, static_cast<std::uint32_t>(k)});
      g.curves.push_back(std::move(*shape));
    }
  for (std::size_t i = 0; i < s.points.size(); ++i)
    if (!sketch::is_axis_end(s, i)) g.points.push_back({s.points[i].pos, static_cast<std::uint32_t>(i)});
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (is_axis(s, i) || s.lines[i].a.index >= s.points.size() || s.lines[i].b.index >= s.points.size()) continue;
    const DVec2 a = s.points[s.lines[i].a.index].pos, b = s.points[s.lines[i].b.index].pos;
    g.midpoints.push_back({{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}, static_cast<std::uint32_t>(i)});
  }
  // Every quadrant point an unlimited search would offer, in its order.
  {
    const auto reduce = [](double a) {
      a = std::fmod(a, kTwoPi);
      return a < 0.0 ? a + kTwoPi : a;
    };
    const auto add = [&](int kind, std::size_t i, DVec2 c, double r, std::uint32_t q) {
      const double theta = q * std::numbers::pi / 2.0;
      g.quadrants.push_back({kind, i, q, {c.x + r * std::cos(theta), c.y + r * std::sin(theta)}});
    };
    for (std::size_t i = 0; i < s.circles.size(); ++i)
      if (s.circles[i].center.index < s.points.size())
        for (std::uint32_t q = 0; q < 4; ++q) add(2, i, s.points[s.circles[i].center.index].pos, s.circles[i].radius, q);
    for (std::size_t i = 0; i < s.arcs.size(); ++i) {
      const sketch::Arc& a = s.arcs[i];
      if (a.center.index >= s.points.size()) continue;
      const double sweep = reduce(a.end - a.start);
      // A quadrant belongs to the arc when its turn from the start is within the sweep. An arc
      // from 270 to 45 degrees sweeps 135: quadrant 0 lies 90 past the start and quadrant 3 at 0,
      // so both are taken, while 1 at 180 and 2 at 270 are not.
      for (std::uint32_t q = 0; q < 4; ++q)
        if (reduce(q * std::numbers::pi / 2.0 - a.start) <= sweep + 1e-9) add(3, i, s.points[a.center.index].pos, a.radius, q);
    }
  }

  // The box of everything, and cells of about one entry each.
  double lo_x = std::numeric_limits<double>::infinity(), lo_y = lo_x, hi_x = -lo_x, hi_y = -lo_x;
  const auto grow = [&](DVec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    lo_x = std::min(lo_x, p.x), lo_y = std::min(lo_y, p.y), hi_x = std::max(hi_x, p.x), hi_y = std::max(hi_y, p.y);
  };
  for (const auto& p : g.points) grow(p.at);
  for (const auto& q : g.quadrants) grow(q.at);
  for (const auto& seg : g.segments)
    for (const DVec2& p : g.curves[seg.curve].points) grow(p);
  std::vector<std::uint32_t> circles;
  for (std::size_t i = 0; i < s.circles.size(); ++i)
    if (s.circles[i].center.index < s.points.size()) {
      circles.push_back(static_cast<std::uint32_t>(i));
      const DVec2 c = s.points[s.circles[i].center.index].pos;
      const double r = std::abs(s.circles[i].radius);
      grow({c.x - r, c.y - r});
      grow({c.x + r, c.y + r});
    }
  if (!(lo_x <= hi_x)) lo_x = hi_x = lo_y = hi_y = 0.0;
  const double w = hi_x - lo_x, h = hi_y - lo_y;
  const double entries = static_cast<double>(g.points.size() + g.segments.size() + g.quadrants.size() + circles.size() + 1);
  // The root of the area per entry: a box of 100 by 40 with 40 entries gets cells of 10, so 11 by
  // 5 of them. The 512th of the longer side limits the cell count when the drawing is nearly flat,
  // and 1e-9 keeps the size above zero when everything lies in one point.
  double cell = std::sqrt(std::max(w * h, 1e-300) / entries);
  cell = std::max({cell, std::max(w, h) / 512.0, 1e-9});
  g.x0 = lo_x, g.y0 = lo_y, g.cell = cell;
  g.nx = static_cast<std::int64_t>(w / cell) + 1;
  g.ny = static_cast<std::int64_t>(h / cell) + 1;
  // Slightly above half the square root of 2, so that rounding doesn't drop a cell whose corner
  // the curve just touches.
  const double half_diagonal = cell * 0.7072;

  // The returned function holds the list by reference and puts a spot in one cell. Spots without
  // finite coordinates go in none, so queries don't offer them.
  const auto spot_cells = [&](const auto& spots) {
    return [&g, &spots](std::size_t e, auto visit) {
      const DVec2 p = spots[e].at;
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      visit(static_cast<std::size_t>(cell_y(g, p.y) * g.nx + cell_x(g, p.x)));
    };
  };
  fill_layer(g, SnapIndex::Points, g.points.size(), spot_cells(g.points));
  fill_layer(g, SnapIndex::Midpoints, g.midpoints.size(), spot_cells(g.midpoints));
  fill_layer(g, SnapIndex::Quadrants, g.quadrants.size(), spot_cells(g.quadrants));
  // A segment or a circle goes in every cell its curve passes through.
  const auto box_cells = [&](DVec2 lo, DVec2 hi, auto near, auto visit) {
    if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y)) return;
    // A cell the curve crosses has its centre within half a diagonal of the curve, so testing
    // centres misses none. Some cells it merely comes near pass too, which costs an extra
    // measurement.
    for (std::int64_t iy = cell_y(g, lo.y); iy <= cell_y(g, hi.y); ++iy)
      for (std::int64_t ix = cell_x(g, lo.x); ix <= cell_x(g, hi.x); ++ix)
        if (near(cell_center(g, ix, iy))) visit(static_cast<std::size_t>(iy * g.nx + ix));
  };
  fill_layer(g, SnapIndex::Segments, g.segments.size(), [&](std::size_t e, auto visit) {
    const SnapShape& c = g.curves[g.segments[e].curve];
    const DVec2 a = c.points[g.segments[e].k], b = c.points.size() > 1 ? c.points[g.segments[e].k + 1] : a;
    box_cells({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)},
              [&](DVec2 m) { return distance_to_segment(m, a, b) <= half_diagonal; }, visit);
  });
  // The distance to the rim decides, so cells well inside a large circle stay free of it.
  fill_layer(g, SnapIndex::Circles, circles.size(), [&](std::size_t e, auto visit) {
    const sketch::Circle& c = s.circles[circles[e]];
    const DVec2 m = s.points[c.center.index].pos;
    const double r = std::abs(c.radius);
    box_cells({m.x - r, m.y - r}, {m.x + r, m.y + r},
              [&](DVec2 p) { return std::abs(distance(p, m) - r) <= half_diagonal; }, visit);
  });
  // The circle layer names circles by their index.
  for (auto& item : g.layers[SnapIndex::Circles].items) item = circles[item];
  return out;
}

bool same_sampling(const SketchSampling& a, const SketchSampling& b) {
  return a.box_valid == b.box_valid && a.box_min == b.box_min && a.box_max == b.box_max && a.tolerance == b.tolerance;
}

bool usable(const SketchEditor& e, double x, double y) {
  return std::isfinite(x) && std::isfinite(y) && e.pixels_per_unit > 0.0f && std::isfinite(e.pixels_per_unit);
}

}  // namespace

// The cache on the editor is replaced even through this const reference. Sizes, extent and
// sampling must match besides the revision, because the stored shapes follow them. Callers share
// ownership, so an index in use outlives its replacement.
std::shared_ptr<const SnapIndex> snap_index_of(const SketchEditor& e) {
  const std::shared_ptr<const SnapIndex>& cached = e.snap_index;
  if (cached && cached->revision == e.revision && cached->sizes == sizes_of(e.sketch) &&
      cached->default_extent == e.default_extent && same_sampling(cached->sampling, e.sampling))
    return cached;
  e.snap_index = build(e);
  return e.snap_index;
}

// Returns whole cells, so entries may lie farther than r and callers have to measure. With x0 0,
// cell 10 and 11 columns, x 34 and r 8 span columns 2 to 4. The ascending order lets a strict
// comparison keep the lowest index on a tie.
std::vector<std::uint32_t> index_query(const SnapIndex& g, SnapIndex::LayerId id, DVec2 at, double r) {
  std::vector<std::uint32_t> out;
  const double x_lo = (at.x - r - g.x0) / g.cell, x_hi = (at.x + r - g.x0) / g.cell;
  const double y_lo = (at.y - r - g.y0) / g.cell, y_hi = (at.y + r - g.y0) / g.cell;
  // Beyond the grid there is nothing to find. The negated tests also turn a NaN bound into an
  // empty answer.
  if (!(x_hi >= 0.0) || !(y_hi >= 0.0) || !(x_lo < static_cast<double>(g.nx)) || !(y_lo < static_cast<double>(g.ny)))
    return out;
  const auto clamp = [](double v, std::int64_t n) {
    // Clamped as a double first, since converting a huge value to an integer is undefined; a value
    // equal to n then falls back to the last cell.
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(std::clamp(v, 0.0, static_cast<double>(n)))), 0, n - 1);
  };
  const SnapIndex::Layer& layer = g.layers[id];
  for (std::int64_t iy = clamp(y_lo, g.ny); iy <= clamp(y_hi, g.ny); ++iy)
    for (std::int64_t ix = clamp(x_lo, g.nx); ix <= clamp(x_hi, g.nx); ++ix) {
      const auto c = static_cast<std::size_t>(iy * g.nx + ix);
      out.insert(out.end(), layer.items.begin() + layer.start[c], layer.items.begin() + layer.start[c + 1]);
    }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

SnapResult snap_sketch_point(const SketchEditor& e, double x, double y, bool ctrl) {
  if (!usable(e, x, y)) return snap_sketch_point_scan(e, x, y, ctrl);
  // Held for the whole call, because point, best and the candidates point into the index.
  const std::shared_ptr<const SnapIndex> held = snap_index_of(e);
  const SnapIndex& g = *held;
  const DVec2 at{x, y};
  const double unit = 1.0 / e.pixels_per_unit;
  // Pixels become sketch units: at 4 pixels per unit, 9 pixels are 2.25. Touch doubles reach, used
  // for model targets and crossings, but not point_radius.
  const double point_radius = 9.0 * unit;
  const double reach = (e.touch_seen ? 18.0 : 9.0) * unit;

  // 1-2. The nearest sketch point; with Ctrl, that or the pointer's own position.
  const SnapIndex::Spot* point = nullptr;
  double point_d = point_radius;
  for (std::uint32_t i : index_query(g, SnapIndex::Points, at, point_radius))
    if (const double d = distance(g.points[i].at, at); d < point_d) point_d = d, point = &g.points[i];
  if (ctrl) {
    if (point) return SnapResult{point->at, SnapKind::Point, {0, point->id}, {}, 0};
    return SnapResult{at, SnapKind::None, {}, {}, 0};
  }
  // 3. A model point strictly nearer than the sketch point.
  const std::shared_ptr<const ModelSnapTargets> model = model_snap_targets(e);
  if (auto found = sketch_or_model_point(
          model.get(), at, reach, point ? std::optional(SnapResult{point->at, SnapKind::Point, {0, point->id}, {}, 0}) : std::nullopt))
    return *found;

  // 4. Crossings: a crossing within reach lies on two segments that pass within twice the reach.
  {
    const double extent = g.cell * static_cast<double>(g.nx + g.ny);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> near;  // (curve, k)
    for (std::uint32_t i : index_query(g, SnapIndex::Segments, at, 2.0 * reach * 1.001 + 1e-9 * extent))
      if (g.curves[g.segments[i].curve].points.size() >= 2) near.emplace_back(g.segments[i].curve, g.segments[i].k);
    // The axes are in no cell, so they are put forward on each call and meet the same distance
    // test as the rest.
    for (std::uint32_t a : g.axes)
      if (g.curves[a].points.size() >= 2) near.emplace_back(a, 0);
    // Sorting puts the axes back among the curves in scan order, which decides the pairing. It
    // also brings a curve's segments together, so comparing with the last candidate is enough to
    // group them.
    std::sort(near.begin(), near.end());
    std::vector<SnapCandidate> candidates;
    for (const auto& [curve, k] : near) {
      const SnapShape& shape = g.curves[curve];
      // Measured to the endless line through the segment, not to the segment itself.
      if (distance(at, foot(at, shape.points[k], shape.points[k + 1])) > reach) continue;
      if (candidates.empty() || candidates.back().shape != &shape) candidates.push_back({&shape, {}});
      candidates.back().segments.push_back(k);
    }
    if (model) add_model_candidates(*model, at, reach, candidates);
    if (auto crossing = intersection_among(candidates, at, reach)) return *crossing;
  }

  // 5. The first line whose midpoint is near (the first, not the nearest).
  for (std::uint32_t i : index_query(g, SnapIndex::Midpoints, at, point_radius))
    if (distance(g.midpoints[i].at, at) < point_radius)
      return SnapResult{g.midpoints[i].at, SnapKind::Midpoint, {1, g.midpoints[i].id}, {}, 0};

  // 6. Model edge midpoints.
  if (model)
    if (const auto mid = nearest_edge_midpoint(*model, at, reach)) return model_point_result(*model, *mid);

  // 7. Quadrants.
  {
    const QuadrantHit* best = nullptr;
    double best_d = point_radius;
    for (std::uint32_t i : index_query(g, SnapIndex::Quadrants, at, point_radius))
      if (const double d = distance(g.quadrants[i].at, at); d < best_d) best_d = d, best = &g.quadrants[i];
    if (best) return SnapResult{best->at, SnapKind::Quadrant, {best->kind, best->index}, {}, best->quadrant};
  }

  // 8. The curve under the pointer.
  if (auto item = pick_sketch_item(e, x, y)) {
    // A pick that isn't a curve passes on to the model edges. A sketch point 12 pixels away is
    // such a case: the pick reaches 14 pixels for points, while step 1 stopped at 9.
    const int kind = static_cast<int>(item->kind);
    if (kind >= 1 && kind <= 6)
      if (auto p = on_curve_snap_point(e, kind, item->index, at))
        return SnapResult{*p, SnapKind::OnCurve, {kind, item->index}, {}, 0};
  }
  // 9. A model edge.
  if (model)
    if (auto edge = model_edge_snap(*model, at, reach)) return *edge;
  return SnapResult{grid_snap(e, at), SnapKind::None, {}, {}, 0};
}

std::optional<SketchItem> pick_sketch_item(const SketchEditor& e, double u, double v) {
  if (!usable(e, u, v)) return pick_sketch_item_scan(e, u, v);
  const std::shared_ptr<const SnapIndex> held = snap_index_of(e);
  const SnapIndex& g = *held;
  const sketch::Sketch& s = e.sketch;
  const double unit = (e.touch_seen ? 2.0 : 1.0) / e.pixels_per_unit;
  const DVec2 at{u, v};

  // Points: the nearest within reach wins at once.
  {
    const double reach = 14.0 * unit;
    const SnapIndex::Spot* best = nullptr;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::uint32_t i : index_query(g, SnapIndex::Points, at, reach)) {
      const double d = std::hypot(g.points[i].at.x - u, g.points[i].at.y - v);
      if (d < reach && d < best_d) best = &g.points[i], best_d = d;
    }
    if (best) return SketchItem{SketchItemKind::Point, best->id};
  }

  const double reach = 9.0 * unit;
  double d = std::numeric_limits<double>::infinity();
  std::optional<SketchItem> hit;
  // The nearest wins, and on a tie the one offered first: circles, then arcs to conics, then
  // lines.
  const auto offer = [&](double dist, SketchItemKind kind, std::uint64_t i) {
    if (dist < reach && dist < d) d = dist, hit = SketchItem{kind, i};
  };
  for (std::uint32_t i : index_query(g, SnapIndex::Circles, at, reach)) {
    const sketch::DVec2 p = s.points[s.circles[i].center.index].pos;
    offer(std::abs(std::hypot(p.x - u, p.y - v) - s.circles[i].radius), SketchItemKind::Circle, i);
  }
  // Each curve's distance over its segments near the pointer: the nearest one within reach is among them.
  std::vector<std::pair<std::uint32_t, double>> curves;  // (curve, distance)
  for (std::uint32_t i : index_query(g, SnapIndex::Segments, at, reach)) {
    const SnapIndex::Segment& seg = g.segments[i];
    const SnapShape& c = g.curves[seg.curve];
    const double dist = c.points.size() == 1 ? std::hypot(u - c.points[0].x, v - c.points[0].y)
                                             : distance_to_segment(at, c.points[seg.k], c.points[seg.k + 1]);
    // Segments come sorted, and build added each curve's in one run, so a curve's hits are
    // adjacent and the last entry is the one to lower.
    if (curves.empty() || curves.back().first != seg.curve) curves.emplace_back(seg.curve, dist);
    else curves.back().second = std::min(curves.back().second, dist);
  }
  for (const auto& [curve, dist] : curves) {
    // Circles, kind 2, are passed over in both loops, having been measured against their exact rim
    // above. Lines wait for the second loop.
    const SnapCurve& c = g.curves[curve].curve;
    if (c.kind >= 3) offer(dist, static_cast<SketchItemKind>(c.kind), c.index);
  }
  // A text counts only when no circle or other curve was hit so far. It leaves d at infinity, so a
  // line within reach still replaces it.
  if (!hit) hit = text_under(s, u, v, reach);
  for (const auto& [curve, dist] : curves) {
    const SnapCurve& c = g.curves[curve].curve;
    if (c.kind == 1) offer(dist, SketchItemKind::Line, c.index);
  }
  if (hit) return hit;
  // The axes come last and are measured by the coordinates alone. With a reach of 9, (20, 5) gives
  // the first axis, (5, 20) the second, (5, 5) the first by the tie, and (20, 12) none.
  if (std::abs(u) >= std::abs(v) && std::abs(v) < reach) return SketchItem{SketchItemKind::Line, s.axes.first.index};
  if (std::abs(u) < reach) return SketchItem{SketchItemKind::Line, s.axes.second.index};
  return std::nullopt;
}

}  // namespace vx::app
