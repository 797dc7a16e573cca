#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kernel/exchange/stl_mesh_kernel.hpp"

namespace vx::kernel::exchange {

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// The kernel's confusion distance: no gap the plan leaves is reported below it.
constexpr double kConfusion = 1e-7;

// Reports every 4,096 steps of a walk, as a fraction of `total` steps; false once cancelled.
class Ticker {
 public:
  Ticker(ProgressState& progress, double total) : progress_(progress), total_(std::max(total, 1.0)) {}
  bool step() {
    if (++done_ % 4096 != 0) return true;
    return report_progress(progress_, stage_transfer, std::min(static_cast<double>(done_) / total_, 0.999));
  }

 private:
  ProgressState& progress_;
  double total_;
  std::uint64_t done_ = 0;
};

struct CellHash {
  std::size_t operator()(const std::array<std::int64_t, 3>& c) const noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::int64_t x : c) h = (h ^ static_cast<std::uint64_t>(x)) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

struct TriangleHash {
  std::size_t operator()(const std::array<std::uint32_t, 3>& k) const noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint32_t x : k) h = (h ^ x) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

// Corners within `tolerance` of one another become one, found through a grid of cells as wide as the
// tolerance: a corner's match lies in its own cell or a neighbouring one.
std::vector<std::uint32_t> weld(const std::vector<gp_XYZ>& nodes, double tolerance, MeshPlan& plan, Ticker& ticks,
                                bool& stopped) {
  const double cell = std::max(tolerance, 1e-9);
  std::unordered_map<std::array<std::int64_t, 3>, std::uint32_t, CellHash> first_in_cell;
  first_in_cell.reserve(nodes.size());
  std::vector<std::uint32_t> next_in_cell;
  std::vector<std::uint32_t> welded(nodes.size(), kNone);
  const double squared = tolerance * tolerance;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!ticks.step()) {
      stopped = true;
      return welded;
    }
    const gp_XYZ& p = nodes[i];
    const std::array<std::int64_t, 3> c{static_cast<std::int64_t>(std::floor(p.X() / cell)),
                                        static_cast<std::int64_t>(std::floor(p.Y() / cell)),
                                        static_cast<std::int64_t>(std::floor(p.Z() / cell))};
    std::uint32_t found = kNone;
    for (int dx = -1; dx <= 1 && found == kNone; ++dx)
      for (int dy = -1; dy <= 1 && found == kNone; ++dy)
        for (int dz = -1; dz <= 1 && found == kNone; ++dz) {
          const auto at = first_in_cell.find({c[0] + dx, c[1] + dy, c[2] + dz});
          if (at == first_in_cell.end()) continue;
          for (std::uint32_t k = at->second; k != kNone; k = next_in_cell[k])
            if ((plan.nodes[k] - p).SquareModulus() <= squared) {
              found = k;
              plan.tolerance = std::max(plan.tolerance, std::sqrt((plan.nodes[k] - p).SquareModulus()));
              break;
            }
        }
    if (found == kNone) {
      found = static_cast<std::uint32_t>(plan.nodes.size());
      plan.nodes.push_back(p);
      const auto [slot, added] = first_in_cell.try_emplace(c, found);
      next_in_cell.push_back(added ? kNone : slot->second);
      slot->second = found;
    }
    welded[i] = found;
  }
  return welded;
}

gp_XYZ unit(const gp_XYZ& v) {
  const double length = v.Modulus();
  return length > 0.0 ? v / length : gp_XYZ(0, 0, 1);
}

}  // namespace

bool plan_mesh(const std::vector<gp_XYZ>& nodes, const std::vector<std::array<Standard_Integer, 3>>& input,
               double tolerance, ProgressState& progress, MeshPlan& plan) {
  plan = MeshPlan{};
  tolerance = std::max(tolerance, kConfusion);
  Ticker ticks(progress, static_cast<double>(nodes.size() + 6 * input.size()));
  bool stopped = false;
  const std::vector<std::uint32_t> welded = weld(nodes, tolerance, plan, ticks, stopped);
  if (stopped) return false;
  const std::vector<gp_XYZ>& at = plan.nodes;

  // The facets over welded corners; those with a corner twice, no area or the corners of one before
  // add nothing to the surface.
  std::vector<std::array<std::uint32_t, 3>> tri;
  tri.reserve(input.size());
  {
    std::unordered_set<std::array<std::uint32_t, 3>, TriangleHash> seen;
    seen.reserve(input.size());
    for (const auto& t : input) {
      if (!ticks.step()) return false;
      bool in_range = true;
      for (const Standard_Integer index : t)
        if (index < 0 || static_cast<std::size_t>(index) >= welded.size()) in_range = false;
      if (!in_range) continue;
      const std::array<std::uint32_t, 3> c{welded[static_cast<std::size_t>(t[0])], welded[static_cast<std::size_t>(t[1])],
                                           welded[static_cast<std::size_t>(t[2])]};
      if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
      if ((at[c[1]] - at[c[0]]).Crossed(at[c[2]] - at[c[0]]).SquareModulus() <= kConfusion * kConfusion) continue;
      std::array<std::uint32_t, 3> key = c;
      std::sort(key.begin(), key.end());
      if (!seen.insert(key).second) continue;
      tri.push_back(c);
    }
  }
  const std::size_t count = tri.size();
  if (count == 0) return true;
  const auto corner = [&](std::size_t h) { return tri[h / 3][h % 3]; };
  const auto corner_after = [&](std::size_t h) { return tri[h / 3][(h % 3 + 1) % 3]; };

  // Each side of a facet (half-edge h = 3 t + k, from corner k to corner k + 1) and the one other side
  // over the same two corners, when exactly two facets meet there.
  std::vector<std::uint32_t> twin(3 * count, kNone);
  std::vector<std::uint32_t> segment_of(3 * count);
  std::vector<std::uint8_t> segment_sides;
  {
    struct Slot {
      std::uint32_t segment;
      std::uint32_t first;
    };
    std::unordered_map<std::uint64_t, Slot> sides;
    sides.reserve(3 * count / 2 + 1);
    for (std::size_t h = 0; h < 3 * count; ++h) {
      if (h % 3 == 0 && !ticks.step()) return false;
      const std::uint32_t a = corner(h), b = corner_after(h);
      const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
      const auto [slot, added] = sides.try_emplace(key, Slot{static_cast<std::uint32_t>(segment_sides.size()),
                                                             static_cast<std::uint32_t>(h)});
      if (added) segment_sides.push_back(0);
      const std::uint32_t s = slot->second.segment;
      segment_of[h] = s;
      if (segment_sides[s] < 255) ++segment_sides[s];
      if (segment_sides[s] == 2) {
        twin[h] = slot->second.first;
        twin[slot->second.first] = static_cast<std::uint32_t>(h);
      }
    }
    // A third facet on one edge: that edge joins none of them.
    for (std::size_t h = 0; h < 3 * count; ++h)
      if (segment_sides[segment_of[h]] != 2) twin[h] = kNone;
  }

  // The facets turned to agree with their neighbours across each shared edge, piece by piece; a piece
  // that cannot agree everywhere, or has an edge with one facet, is open. A closed piece of negative
  // volume is turned over, so that every closed piece faces out.
  std::vector<std::uint8_t> flipped(count, 0);
  std::vector<std::uint32_t> piece(count, kNone);
  std::vector<std::uint8_t> piece_closed;
  std::vector<std::uint32_t> order;  // the facets piece by piece
  order.reserve(count);
  {
    std::vector<std::uint32_t> queue;
    for (std::size_t seed = 0; seed < count; ++seed) {
      if (piece[seed] != kNone) continue;
      const auto id = static_cast<std::uint32_t>(piece_closed.size());
      bool closed = true;
      double volume = 0.0;
      const std::size_t from = order.size();
      piece[seed] = id;
      queue.assign(1, static_cast<std::uint32_t>(seed));
      for (std::size_t q = 0; q < queue.size(); ++q) {
        if (!ticks.step()) return false;
        const std::uint32_t t = queue[q];
        order.push_back(t);
        const gp_XYZ& p0 = at[tri[t][0]];
        const double v = p0.Dot(at[tri[t][1]].Crossed(at[tri[t][2]]));
        volume += flipped[t] ? -v : v;
        for (std::uint32_t k = 0; k < 3; ++k) {
          const std::uint32_t h = 3 * t + k, o = twin[h];
          if (o == kNone) {
            closed = false;
            continue;
          }
          const std::uint32_t n = o / 3;
          // Sides that run the same way round need one of their facets turned.
          const bool same = corner(h) == corner(o);
          const std::uint8_t want = static_cast<std::uint8_t>(flipped[t] ^ (same ? 1 : 0));
          if (piece[n] == kNone) {
            piece[n] = id;
            flipped[n] = want;
            queue.push_back(n);
          } else if (flipped[n] != want) {
            closed = false;
          }
        }
      }
      if (closed && volume < 0.0)
        for (std::size_t i = from; i < order.size(); ++i) flipped[order[i]] ^= 1;
      piece_closed.push_back(closed ? 1 : 0);
    }
  }
  // Corners and sides as the facets now run.
  const auto from_of = [&](std::size_t h) { return flipped[h / 3] ? corner_after(h) : corner(h); };
  const auto to_of = [&](std::size_t h) { return flipped[h / 3] ? corner(h) : corner_after(h); };
  std::vector<gp_XYZ> normal(count);
  for (std::size_t t = 0; t < count; ++t) {
    const gp_XYZ n = (at[tri[t][1]] - at[tri[t][0]]).Crossed(at[tri[t][2]] - at[tri[t][0]]);
    normal[t] = flipped[t] ? n.Reversed() : n;  // twice the area, along the normal
  }

  // Faces: from each facet not yet taken, its neighbours across shared edges whose corners all lie
  // within the tolerance of its plane and which face the same way, and theirs, and so on.
  std::vector<std::uint32_t> group(count, kNone);
  std::vector<std::uint32_t> group_piece;
  std::vector<gp_XYZ> group_normal, group_origin;
  {
    std::vector<std::uint32_t> queue;
    std::vector<std::uint32_t> members;
    for (const std::uint32_t seed : order) {
      if (group[seed] != kNone) continue;
      const auto id = static_cast<std::uint32_t>(group_piece.size());
      const gp_XYZ n = unit(normal[seed]);
      const gp_XYZ p = at[tri[seed][0]];
      group[seed] = id;
      queue.assign(1, seed);
      gp_XYZ area_normal(0, 0, 0), weighted(0, 0, 0);
      double area = 0.0;
      for (std::size_t q = 0; q < queue.size(); ++q) {
        if (!ticks.step()) return false;
        const std::uint32_t t = queue[q];
        const double a = normal[t].Modulus();
        area_normal += normal[t];
        weighted += (at[tri[t][0]] + at[tri[t][1]] + at[tri[t][2]]) * (a / 3.0);
        area += a;
        for (std::uint32_t k = 0; k < 3; ++k) {
          const std::uint32_t o = twin[3 * t + k];
          if (o == kNone || group[o / 3] != kNone || from_of(3 * t + k) != to_of(o)) continue;
          const std::uint32_t m = o / 3;
          if (normal[m].Dot(n) <= 0.0) continue;
          bool flat = true;
          for (const std::uint32_t c : tri[m])
            if (std::abs((at[c] - p).Dot(n)) > tolerance) flat = false;
          if (!flat) continue;
          group[m] = id;
          queue.push_back(m);
        }
      }
      const gp_XYZ fitted = unit(area_normal);
      const gp_XYZ origin = area > 0.0 ? weighted / area : p;
      for (const std::uint32_t t : queue)
        for (const std::uint32_t c : tri[t])
          plan.tolerance = std::max(plan.tolerance, std::abs((at[c] - origin).Dot(fitted)));
      group_piece.push_back(piece[seed]);
      group_normal.push_back(fitted);
      group_origin.push_back(origin);
    }
  }
  plan.tolerance = std::max(plan.tolerance, kConfusion);

  // The sides that bound a face: not shared, the other way round, with a facet of the same face.
  const auto bounds = [&](std::size_t h) {
    return twin[h] == kNone || group[twin[h] / 3] != group[h / 3] || from_of(h) != to_of(twin[h]);
  };
  const std::size_t segments = segment_sides.size();
  std::vector<std::uint8_t> segment_bounds(segments, 0);
  for (std::size_t h = 0; h < 3 * count; ++h)
    if (bounds(h)) segment_bounds[segment_of[h]] = 1;
  // The boundary segments at each corner: a corner with exactly two may lie inside a longer edge.
  std::vector<std::uint32_t> degree(at.size(), 0);
  std::vector<std::array<std::uint32_t, 2>> neighbour(at.size(), {kNone, kNone});
  std::vector<std::array<std::uint32_t, 2>> neighbour_segment(at.size(), {kNone, kNone});
  {
    std::vector<std::uint8_t> counted(segments, 0);
    for (std::size_t h = 0; h < 3 * count; ++h) {
      const std::uint32_t s = segment_of[h];
      if (!segment_bounds[s] || counted[s]) continue;
      counted[s] = 1;
      const std::uint32_t a = corner(h), b = corner_after(h);
      for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        if (degree[x] < 2) {
          neighbour[x][degree[x]] = y;
          neighbour_segment[x][degree[x]] = s;
        }
        ++degree[x];
      }
    }
  }
  // Corners kept as the ends of edges: every one not inside a straight run of exactly two boundary
  // segments. A run stays straight while each next corner lies within half the tolerance of the line
  // from its first corner along its first segment, and goes on forward.
  std::vector<std::uint8_t> kept(at.size(), 0);
  std::vector<std::uint32_t> edge_of_segment(segments, kNone);
  {
    std::vector<std::uint8_t> walked(at.size(), 0);
    for (std::size_t v = 0; v < at.size(); ++v)
      if (degree[v] != 0 && degree[v] != 2) kept[v] = 1;
    const auto walk = [&](std::uint32_t start, int side) {
      std::uint32_t run_from = start;
      std::uint32_t current = neighbour[start][static_cast<std::size_t>(side)];
      std::uint32_t segment = neighbour_segment[start][static_cast<std::size_t>(side)];
      gp_XYZ direction = unit(at[current] - at[start]);
      double reach = (at[current] - at[start]).Dot(direction);
      std::vector<std::uint32_t> run_segments{segment};
      const auto close_run = [&](std::uint32_t end) {
        const auto id = static_cast<std::uint32_t>(plan.edges.size());
        plan.edges.push_back({run_from, end});
        for (const std::uint32_t s : run_segments) edge_of_segment[s] = id;
        run_segments.clear();
      };
      while (!kept[current]) {
        walked[current] = 1;
        const int back = neighbour_segment[current][0] == segment ? 0 : 1;
        const std::uint32_t next = neighbour[current][static_cast<std::size_t>(1 - back)];
        const std::uint32_t next_segment = neighbour_segment[current][static_cast<std::size_t>(1 - back)];
        const gp_XYZ offset = at[next] - at[run_from];
        const double along = offset.Dot(direction);
        const bool straight = along > reach && (offset - direction * along).Modulus() <= 0.5 * tolerance;
        if (straight) {
          reach = along;
        } else {
          kept[current] = 1;
          close_run(current);
          run_from = current;
          direction = unit(at[next] - at[current]);
          reach = (at[next] - at[current]).Dot(direction);
        }
        run_segments.push_back(next_segment);
        current = next;
        segment = next_segment;
      }
      close_run(current);
    };
    for (std::uint32_t v = 0; v < at.size(); ++v) {
      if (!kept[v]) continue;
      if (!ticks.step()) return false;
      for (int side = 0; side < std::min<int>(2, static_cast<int>(degree[v])); ++side) {
        const std::uint32_t s = neighbour_segment[v][static_cast<std::size_t>(side)];
        if (edge_of_segment[s] == kNone) walk(v, side);
      }
    }
    // Loops of corners that all lie inside runs: the first of each starts its edges. Corners with more
    // than two segments keep their segments beyond the first two as edges of their own.
    for (std::uint32_t v = 0; v < at.size(); ++v) {
      if (degree[v] != 2 || kept[v] || walked[v]) continue;
      kept[v] = 1;
      for (int side = 0; side < 2; ++side)
        if (edge_of_segment[neighbour_segment[v][static_cast<std::size_t>(side)]] == kNone) walk(v, side);
    }
    for (std::size_t h = 0; h < 3 * count; ++h) {
      const std::uint32_t s = segment_of[h];
      if (!segment_bounds[s] || edge_of_segment[s] != kNone) continue;
      kept[corner(h)] = kept[corner_after(h)] = 1;
      edge_of_segment[s] = static_cast<std::uint32_t>(plan.edges.size());
      plan.edges.push_back({corner(h), corner_after(h)});
    }
  }

  // The loops of each face: its boundary sides sorted by face and first corner, followed corner to
  // corner; where a corner starts more than one, the one turning furthest right keeps the face on the
  // left. Sides of one edge are then one use of it.
  std::vector<std::array<std::uint32_t, 3>> sides;  // face, first corner, side
  for (std::size_t h = 0; h < 3 * count; ++h)
    if (bounds(h)) sides.push_back({group[h / 3], from_of(h), static_cast<std::uint32_t>(h)});
  std::sort(sides.begin(), sides.end());
  std::vector<std::uint8_t> used(sides.size(), 0);
  std::vector<std::uint32_t> loop_sides;
  std::size_t begin = 0;
  std::vector<std::pair<std::size_t, std::size_t>> range_of_group(group_piece.size(), {0, 0});
  while (begin < sides.size()) {
    std::size_t end = begin;
    while (end < sides.size() && sides[end][0] == sides[begin][0]) ++end;
    range_of_group[sides[begin][0]] = {begin, end};
    begin = end;
  }
  // The faces come piece by piece (each was grown within its piece), so each shell takes a run of them.
  for (std::uint32_t g = 0; g < group_piece.size(); ++g) {
    if (!ticks.step()) return false;
    const auto [first, last] = range_of_group[g];
    MeshPlan::Face face;
    face.first_loop = static_cast<std::uint32_t>(plan.loops.size());
    face.origin = group_origin[g];
    face.normal = group_normal[g];
    const gp_XYZ& n = face.normal;
    const gp_XYZ e1 = unit(std::abs(n.X()) < 0.9 ? gp_XYZ(1, 0, 0).Crossed(n) : gp_XYZ(0, 1, 0).Crossed(n));
    const gp_XYZ e2 = n.Crossed(e1);
    const auto angle_of = [&](const gp_XYZ& d) { return std::atan2(d.Dot(e2), d.Dot(e1)); };
    bool whole = true;
    for (std::size_t s = first; s < last; ++s) {
      if (used[s]) continue;
      loop_sides.clear();
      const std::uint32_t start = sides[s][1];
      std::size_t current = s;
      for (;;) {
        used[current] = 1;
        const std::uint32_t h = sides[current][2];
        loop_sides.push_back(h);
        const std::uint32_t v = to_of(h);
        if (v == start) break;
        const auto lower = std::lower_bound(sides.begin() + static_cast<std::ptrdiff_t>(first),
                                            sides.begin() + static_cast<std::ptrdiff_t>(last),
                                            std::array<std::uint32_t, 3>{g, v, 0});
        std::size_t chosen = kNone;
        double best = 10.0;
        const double back = angle_of(at[from_of(h)] - at[v]);
        for (auto it = lower; it != sides.begin() + static_cast<std::ptrdiff_t>(last) && (*it)[1] == v; ++it) {
          const auto index = static_cast<std::size_t>(it - sides.begin());
          if (used[index]) continue;
          // Clockwise from the way back.
          double turn = back - angle_of(at[to_of((*it)[2])] - at[v]);
          while (turn <= 0.0) turn += 2.0 * std::numbers::pi;
          if (turn < best) {
            best = turn;
            chosen = index;
          }
        }
        if (chosen == kNone) {
          // An open chain (a mesh that cannot agree with itself): the face's boundary is not whole.
          whole = false;
          break;
        }
        current = chosen;
      }
      // Start at a kept corner, then one use per run of sides of the same edge.
      std::size_t offset = 0;
      while (offset < loop_sides.size() && !kept[from_of(loop_sides[offset])]) ++offset;
      if (offset == loop_sides.size()) offset = 0;
      MeshPlan::Loop loop;
      loop.first_use = static_cast<std::uint32_t>(plan.uses.size());
      std::uint32_t last_edge = kNone;
      for (std::size_t k = 0; k < loop_sides.size(); ++k) {
        const std::uint32_t h = loop_sides[(offset + k) % loop_sides.size()];
        const std::uint32_t e = edge_of_segment[segment_of[h]];
        if (e == last_edge && !kept[from_of(h)]) continue;
        plan.uses.push_back({e, plan.edges[e].from == from_of(h)});
        last_edge = e;
      }
      loop.uses = static_cast<std::uint32_t>(plan.uses.size()) - loop.first_use;
      plan.loops.push_back(loop);
    }
    face.loops = static_cast<std::uint32_t>(plan.loops.size()) - face.first_loop;
    const std::uint32_t p = group_piece[g];
    if (!whole || face.loops == 0) {
      // Left out, and its piece open.
      plan.loops.resize(face.first_loop);
      piece_closed[p] = 0;
      continue;
    }
    plan.faces.push_back(face);
    if (plan.shells.size() <= p) plan.shells.resize(p + 1);
    MeshPlan::Shell& shell = plan.shells[p];
    if (shell.faces == 0) shell.first_face = static_cast<std::uint32_t>(plan.faces.size() - 1);
    ++shell.faces;
  }
  for (std::size_t p = 0; p < plan.shells.size(); ++p) plan.shells[p].closed = piece_closed[p] != 0;
  plan.shells.erase(std::remove_if(plan.shells.begin(), plan.shells.end(),
                                   [](const MeshPlan::Shell& s) { return s.faces == 0; }),
                    plan.shells.end());
  return true;
}

}  // namespace vx::kernel::exchange
