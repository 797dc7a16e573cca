/*
 * Turns a sketch's curves into closed loops of points, and finds the curve ends that meet no other
 * end. Loops come from curves closed by themselves and from open curves chained through shared end
 * nodes; a chain that branches or stops yields none. The loops are cached on the editor and
 * rebuilt when its geometry differs from the copy they were made from. The search for open ends is
 * separate: it starts from ready-made chains and matches ends by distance instead of by cell.
 */
#include "app/sketch/profiles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "app/sketch/sketch_helpers.hpp"
#include "features/profile_points.hpp"
#include "sketch/geometry/curve_model.hpp"
#include "sketch/geometry/curve_resolve.hpp"

namespace vx::app {

using sketch::DVec2;

std::vector<std::vector<DVec2>> profile_loops(const sketch::Sketch& s) {
  std::vector<std::vector<DVec2>> loops;
  // Open curves as edges between clustered end points.
  // A line's two points are held in place (most edges of a sketch, chained anew at every frame of a
  // drag); other curves' polylines in `pts`.
  struct Edge {
    std::vector<DVec2> pts;
    std::size_t a = 0, b = 0;
    std::array<DVec2, 2> line{};
    bool is_line = false;
  };
  std::vector<Edge> edges;
  // Ends meet when they fall in the same micro-unit cell.
  std::size_t node_count = 0;
  // The cells met so far in an open-addressed table sized once for every end: a drag chains them
  // anew at every frame.
  const std::size_t ends =
      2 * (s.lines.size() + s.arcs.size() + s.splines.size() + s.ellipses.size() + s.conics.size());
  // A power of two, so that `& (slots - 1)` wraps an index, and at least twice the ends, so that
  // probing always reaches a free slot. Ten lines have 20 ends: 16 doubles to 32, then to 64.
  std::size_t slots = 16;
  while (slots < 2 * ends) slots *= 2;
  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  std::vector<std::pair<long long, long long>> cells(slots);
  std::vector<std::size_t> cell_node(slots, kFree);
  edges.reserve(ends / 2);
  auto node_of = [&](DVec2 q) {
    // Cells come from rounding, not from a distance: x = 2.0000003 rounds to 2000000 and shares
    // the cell of x = 2.
    const std::pair<long long, long long> c{std::llround(q.x * 1e6), std::llround(q.y * 1e6)};
    const auto h = static_cast<std::uint64_t>(c.first) * 0x9E3779B97F4A7C15ULL ^
                   static_cast<std::uint64_t>(c.second) * 0xC2B2AE3D27D4EB4FULL;
    std::size_t at = static_cast<std::size_t>(h >> 17) & (slots - 1);
    while (cell_node[at] != kFree && cells[at] != c) at = (at + 1) & (slots - 1);
    if (cell_node[at] == kFree) {
      cells[at] = c;
      cell_node[at] = node_count++;
    }
    return cell_node[at];
  };
  // A curve whose two ends share a node is a loop by itself and never becomes an edge. The walk
  // below relies on this: an edge's `a` and `b` always differ, so the node it is entered from
  // tells its direction.
  auto open_edge = [&](std::vector<DVec2> pts) {
    if (pts.size() < 2) return;
    const std::size_t a = node_of(pts.front()), b = node_of(pts.back());
    if (a == b) {
      loops.push_back(std::move(pts));
      return;
    }
    edges.push_back({std::move(pts), a, b});
  };
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    if (i != s.axes.first.index && i != s.axes.second.index && !s.lines[i].construction && !s.lines[i].centerline) {
      // The two samples `sketch_entity_polyline` takes of a line, by the same arithmetic.
      const auto g = sketch::curve_geometry(s, sketch::path_curve::Line{sketch::LineId{i}});
      if (!g) continue;
      const auto [lo, hi] = sketch::curve_param_range(*g);
      // The form matters: in floating point `(hi - lo) + lo` can differ from `hi` in the last
      // bits, so shortening it could move the end.
      const std::array<DVec2, 2> ends{sketch::curve_point(*g, 0.0 * (hi - lo) / 1.0 + lo),
                                      sketch::curve_point(*g, 1.0 * (hi - lo) / 1.0 + lo)};
      const std::size_t a = node_of(ends[0]), b = node_of(ends[1]);
      if (a == b) loops.push_back({ends[0], ends[1]});
      else edges.push_back({{}, a, b, ends, true});
    }
  for (std::size_t i = 0; i < s.circles.size(); ++i)
    if (!s.circles[i].construction) loops.push_back(sketch_entity_polyline(s, 1, i));
  for (std::size_t i = 0; i < s.arcs.size(); ++i)
    if (!s.arcs[i].construction) open_edge(sketch_entity_polyline(s, 2, i));
  for (std::size_t i = 0; i < s.splines.size(); ++i)
    if (!s.splines[i].construction) {
      auto pts = sketch_entity_polyline(s, 3, i);
      if (s.splines[i].closed) loops.push_back(std::move(pts));
      else open_edge(std::move(pts));
    }
  for (std::size_t i = 0; i < s.ellipses.size(); ++i)
    if (!s.ellipses[i].construction) {
      auto pts = sketch_entity_polyline(s, 4, i);
      if (s.ellipses[i].ends) open_edge(std::move(pts));
      else loops.push_back(std::move(pts));
    }
  for (std::size_t i = 0; i < s.conics.size(); ++i)
    if (!s.conics[i].construction) open_edge(sketch_entity_polyline(s, 5, i));

  // A component whose every node joins exactly two edges is one closed chain: of a node, only whether
  // it joins two and, then, which two matter.
  struct Joined {
    std::size_t count = 0;
    std::array<std::size_t, 2> edges{};
    std::size_t size() const { return count; }
    std::size_t operator[](std::size_t k) const { return edges[k]; }
  };
  std::vector<Joined> at(node_count);
  const auto join = [&](std::size_t node, std::size_t edge) {
    Joined& j = at[node];
    // Edges past the second are counted but not stored; a count of 3 is enough to mark a branch,
    // and the stored pair is read only when the count is exactly 2.
    if (j.count < 2) j.edges[j.count] = edge;
    ++j.count;
  };
  for (std::size_t i = 0; i < edges.size(); ++i) {
    join(edges[i].a, i);
    join(edges[i].b, i);
  }
  std::vector<bool> used(edges.size(), false);
  std::vector<std::pair<std::size_t, bool>> chain;
  for (std::size_t start = 0; start < edges.size(); ++start) {
    if (used[start]) continue;
    // The chain's edges with their directions; its points are gathered only once it proves closed.
    chain.clear();
    bool closed = true;
    // Walks from the edge's `a` until it returns there. With edges 0 (nodes 0, 1), 1 (1, 2) and 2
    // (0, 2) it takes 0 and 1 forward, then 2 backward from node 2 to node 0, and the chain is
    // closed.
    std::size_t edge = start, node = edges[start].a;
    const std::size_t first_node = node;
    while (true) {
      // A start at a loose end or a branch cannot close, but the walk goes on so that the edges it
      // passes are marked used and not walked again.
      if (at[node].size() != 2) closed = false;
      used[edge] = true;
      const Edge& e = edges[edge];
      const bool forward = e.a == node;
      chain.emplace_back(edge, forward);
      node = forward ? e.b : e.a;
      if (at[node].size() != 2) {
        closed = false;
        break;
      }
      if (node == first_node) break;
      // Compares edge indices, not nodes, so two curves joining the same two nodes, such as an arc
      // and its chord, still form a loop.
      const std::size_t next = at[node][0] == edge ? at[node][1] : at[node][0];
      // Reached when an earlier walk began in the middle of an open chain and this one runs into
      // the edges it took.
      if (used[next]) {
        closed = false;
        break;
      }
      edge = next;
    }
    if (!closed) continue;
    std::vector<DVec2> pts;
    for (const auto& [k, forward] : chain) {
      const Edge& e = edges[k];
      // Each edge leaves out its last point, because the next edge begins with it; the loop
      // therefore does not repeat its first point at the end.
      if (e.is_line) pts.push_back(e.line[forward ? 0 : 1]);
      else if (forward) pts.insert(pts.end(), e.pts.begin(), e.pts.end() - 1);
      else pts.insert(pts.end(), e.pts.rbegin(), e.pts.rend() - 1);
    }
    // Two lines over the same two nodes close a chain of only 2 points, which encloses nothing.
    if (pts.size() >= 3) loops.push_back(std::move(pts));
  }
  return loops;
}

std::vector<DVec2> open_sketch_ends(const sketch::Sketch& s) {
  // In sketch units: the identity frame. The ends are the curves' own, whatever the sampling.
  const std::vector<features::PlacedCurve> chains =
      features::sketch_chain_items(s, features::SketchFrame{}, kernel::traits::FixedTolerance{std::nullopt, 0.01});
  const auto flat = [](const features::Point3& p) { return DVec2{p.x, p.y}; };
  // Compares exactly because the tolerance is not known yet: it is derived from the chains this
  // test leaves. The empty check comes first, since `front` and `back` need a point.
  const auto closed = [&](const features::PlacedCurve& c) {
    return c.points.empty() || (c.points.front().x == c.points.back().x && c.points.front().y == c.points.back().y);
  };
  double scale = 1.0;
  for (const auto& c : chains)
    if (!closed(c))
      for (const auto& p : c.points) scale = std::max({scale, std::abs(p.x), std::abs(p.y)});
  // Grows with the largest coordinate but never drops below 1e-7: a reach of 250 units gives
  // 2.5e-5.
  const double tolerance = scale * 1e-7;
  struct End {
    DVec2 at;
    int count = 0;
  };
  std::vector<End> ends;
  for (const auto& c : chains) {
    if (c.points.empty()) continue;
    const DVec2 a = flat(c.points.front()), b = flat(c.points.back());
    if (std::hypot(a.x - b.x, a.y - b.y) <= tolerance) continue;
    for (const DVec2 end : {a, b}) {
      const auto met = std::find_if(ends.begin(), ends.end(), [&](const End& e) {
        return std::hypot(e.at.x - end.x, e.at.y - end.y) <= tolerance;
      });
      // Ends within the tolerance share one entry, kept at the position met first. Chains from A
      // to B and from B to C count A once, B twice and C once, so A and C are returned.
      if (met != ends.end()) ++met->count;
      else ends.push_back({end, 1});
    }
  }
  std::vector<DVec2> open;
  for (const End& e : ends)
    if (e.count == 1) open.push_back(e.at);
  return open;
}

namespace {

// Must cover every part of the sketch that `profile_loops` reads, or a change there would leave
// old loops in the cache. Constraints are left out on purpose, as they do not shape the loops.
bool same_geometry(const sketch::Sketch& a, const sketch::Sketch& b) {
  return a.points == b.points && a.lines == b.lines && a.circles == b.circles && a.arcs == b.arcs &&
         a.splines == b.splines && a.ellipses == b.ellipses && a.conics == b.conics && a.texts == b.texts &&
         a.origin == b.origin && a.axes == b.axes;
}

// Copies the members `same_geometry` compares; the two lists must stay in step. A copy is needed
// because the editor's sketch changes in place.
sketch::Sketch geometry_of(const sketch::Sketch& s) {
  sketch::Sketch g;
  g.points = s.points;
  g.lines = s.lines;
  g.circles = s.circles;
  g.arcs = s.arcs;
  g.splines = s.splines;
  g.ellipses = s.ellipses;
  g.conics = s.conics;
  g.texts = s.texts;
  g.origin = s.origin;
  g.axes = s.axes;
  return g;
}

}  // namespace

// The reference returned points into the cache, so it should not be kept across a later call that
// may rebuild it. Checking `source` as well as the revision keeps a copied editor, which shares
// the pointer, from taking loops made for the other editor's sketch.
const std::vector<std::vector<DVec2>>& sketch_profiles(const SketchEditor& e) {
  const std::shared_ptr<const SketchProfiles>& cached = e.profiles;
  if (cached && cached->source == &e.sketch && cached->revision == e.revision) return cached->loops;
  // A change of constraints or dimensions alone that moved nothing keeps the chains.
  if (cached && cached->source == &e.sketch && same_geometry(cached->geometry, e.sketch)) {
    // Moves the cached entry to the current revision, so the next call returns at the first test
    // without comparing geometry again.
    cached->revision = e.revision;
    return cached->loops;
  }
  e.profiles = std::make_shared<const SketchProfiles>(
      SketchProfiles{e.revision, &e.sketch, geometry_of(e.sketch), profile_loops(e.sketch)});
  return e.profiles->loops;
}

}  // namespace vx::app
