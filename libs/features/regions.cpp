/*
 * Joins sketch curves end to end into closed loops, measures each loop as a polygon of sample
 * points and sorts the loops by nesting depth into regions with holes. closed_regions works in a
 * fixed order: count the edges at each joint, set aside or reject open groups, walk the loops,
 * measure them, then nest them. Its loops, polygons and areas share one index and must stay in
 * step. regions_at_points filters that outcome by picked points.
 */
#include "features/regions.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vx::features {

// The polygon is closed implicitly: its users wrap from the last point to the first. A joint
// sampled by two neighbouring curves may appear twice, which adds nothing to the area and never
// flips the containment test.
std::vector<Point2> loop_polygon(const std::vector<NamedCurve>& loop) {
  std::vector<Point2> polygon;
  for (const NamedCurve& c : loop) {
    const auto samples = sample_profile_curve(c.curve);
    polygon.insert(polygon.end(), samples.begin(), samples.end());
  }
  return polygon;
}

// Shoelace sum, positive for a counter-clockwise polygon and 0 for an empty one. The corners
// (0,0), (2,0), (2,1), (0,1) give 0 + 2 + 2 + 0 = 4, halved to 2.
double polygon_area(const std::vector<Point2>& polygon) {
  double twice = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return 0.5 * twice;
}

// Even-odd test that counts the edges crossed by a ray from p towards +x. An edge counts when
// exactly one of its ends lies above p.y, so a vertex on the ray is not counted twice and a
// horizontal edge is skipped before the division by b.y - a.y.
bool polygon_contains(const std::vector<Point2>& polygon, Point2 p) {
  bool inside = false;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    if ((p.y < a.y) != (p.y < b.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

namespace {

// Both the order and each curve are turned round, so that the ends still meet head to tail and the
// sign of the area flips.
std::vector<NamedCurve> reversed(std::vector<NamedCurve> loop) {
  std::reverse(loop.begin(), loop.end());
  for (NamedCurve& c : loop) c.curve = kernel::traits::reverse_profile_curve(c.curve);
  return loop;
}

}  // namespace

Profiled<SketchRegions> closed_regions(const sketch::Sketch& s, const SketchFrame& frame, bool allow_open) {
  Joints joints;
  SketchGraph graph = collect_sketch_edges(s, joints, false);
  // An edge that starts and ends on the same joint adds 2 here, so it passes as a closed loop of
  // its own.
  std::vector<std::size_t> degree(joints.size(), 0);
  for (const SketchEdge& e : graph.edges) {
    ++degree[e.start];
    ++degree[e.end];
  }
  std::vector<bool> taken(graph.edges.size(), false);
  if (allow_open) {
    // Components of joints linked by edges; an open one has a joint of degree other than 2.
    std::vector<std::size_t> parent(joints.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    // Finds the lowest joint index of a component, shortening the path as it climbs.
    const auto root = [&](std::size_t i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    for (const SketchEdge& e : graph.edges) {
      const std::size_t a = root(e.start), b = root(e.end);
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
    std::vector<bool> open(joints.size(), false);
    for (std::size_t j = 0; j < joints.size(); ++j) {
      if (degree[j] != 2) open[root(j)] = true;
    }
    // Marking the edges of open components as taken hides them from the walk below.
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
      if (open[root(graph.edges[i].start)]) taken[i] = true;
    }
  } else {
    // Branching is tested first, so a sketch that both branches and has a loose end reports
    // BranchingProfile.
    if (std::any_of(degree.begin(), degree.end(), [](std::size_t d) { return d > 2; }))
      return std::unexpected(ProfileError::BranchingProfile);
    if (std::any_of(degree.begin(), degree.end(), [](std::size_t d) { return d == 1; }))
      return std::unexpected(ProfileError::OpenProfile);
  }
  std::vector<std::vector<NamedCurve>> loops = std::move(graph.closed_loops);
  for (std::size_t i = 0; i < graph.edges.size(); ++i) {
    if (taken[i]) continue;
    taken[i] = true;
    const std::size_t origin = graph.edges[i].start;
    std::size_t current = graph.edges[i].end;
    std::vector<NamedCurve> loop{{graph.edges[i].curve.name,
                                  snap_curve_ends(graph.edges[i].curve.curve, joints[origin], joints[current])}};
    // The joints still in play have two edge ends each, so there is one way on from each joint
    // until the walk is back at the origin.
    while (current != origin) {
      std::size_t found = graph.edges.size();
      for (std::size_t k = 0; k < graph.edges.size(); ++k) {
        if (!taken[k] && (graph.edges[k].start == current || graph.edges[k].end == current)) {
          found = k;
          break;
        }
      }
      if (found == graph.edges.size()) return std::unexpected(ProfileError::OpenProfile);
      taken[found] = true;
      const SketchEdge& e = graph.edges[found];
      // An edge met at its end is walked backwards, so its curve is reversed to keep the loop
      // running one way.
      if (e.end == current) {
        loop.push_back({e.curve.name, snap_curve_ends(kernel::traits::reverse_profile_curve(e.curve.curve),
                                                      joints[e.end], joints[e.start])});
        current = e.start;
      } else {
        loop.push_back({e.curve.name, snap_curve_ends(e.curve.curve, joints[e.start], joints[e.end])});
        current = e.end;
      }
    }
    loops.push_back(std::move(loop));
  }
  std::vector<std::vector<Point2>> polygons;
  std::vector<double> areas;
  const auto measure = [&] {
    polygons.clear();
    areas.clear();
    for (const auto& loop : loops) {
      polygons.push_back(loop_polygon(loop));
      areas.push_back(polygon_area(polygons.back()));
    }
  };
  measure();
  if (allow_open) {
    std::vector<std::vector<NamedCurve>> kept;
    for (std::size_t i = 0; i < loops.size(); ++i) {
      if (!(std::abs(areas[i]) < 1e-12)) kept.push_back(std::move(loops[i]));
    }
    // Dropping loops shifts the indices, so polygons and areas are measured again.
    loops = std::move(kept);
    measure();
  }
  if (loops.empty()) return std::unexpected(ProfileError::NoClosedProfile);
  if (std::any_of(areas.begin(), areas.end(), [](double a) { return std::abs(a) < 1e-12; }))
    return std::unexpected(ProfileError::DegenerateProfile);

  const std::size_t n = loops.size();
  std::vector<std::vector<std::size_t>> containers(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < n; ++k) {
      // One point stands for the whole loop, which presumes loops that do not cross. The polygon
      // has a first point because an empty one has zero area and was dropped or refused above.
      if (k != i && polygon_contains(polygons[k], polygons[i].front())) containers[i].push_back(k);
    }
  }
  SketchRegions result{{}, frame};
  // The value n means that the loop opened no region.
  std::vector<std::size_t> region_of(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    // Even depth bounds material, odd depth a hole. Of three nested squares, the outermost (0)
    // opens a region, the middle (1) is its hole and the innermost (2) opens a second region.
    if (containers[i].size() % 2 != 0) continue;
    region_of[i] = result.regions.size();
    result.regions.push_back(ProfileRegion{areas[i] > 0 ? loops[i] : reversed(loops[i]), {}});
  }
  // A second pass, because a hole's parent may come later in the list than the hole.
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t d = containers[i].size();
    if (d % 2 == 0) continue;
    std::size_t parent = n;
    for (const std::size_t k : containers[i]) {
      if (containers[k].size() != d - 1) continue;
      // Among containers exactly one level up, the smallest is the direct parent.
      if (parent == n || std::abs(areas[k]) < std::abs(areas[parent])) parent = k;
    }
    if (parent == n || region_of[parent] == n) continue;
    result.regions[region_of[parent]].holes.push_back(areas[i] < 0 ? loops[i] : reversed(loops[i]));
  }
  return result;
}

bool region_contains_any(const ProfileRegion& region, const std::vector<Point2>& points) {
  if (points.empty()) return false;
  const std::vector<Point2> outer = loop_polygon(region.outer);
  if (outer.size() < 2) return false;
  std::vector<std::vector<Point2>> holes;
  for (const auto& hole : region.holes) holes.push_back(loop_polygon(hole));
  for (const Point2 p : points) {
    if (!polygon_contains(outer, p)) continue;
    if (std::none_of(holes.begin(), holes.end(), [&](const auto& h) { return polygon_contains(h, p); })) return true;
  }
  return false;
}

Profiled<SketchRegions> regions_at_points(const sketch::Sketch& s, const SketchFrame& frame,
                                          const std::vector<Point2>& points) {
  auto regions = closed_regions(s, frame, true);
  // A sketch without a usable closed loop leaves here with NoClosedProfile, even when points were
  // picked.
  if (!regions) return regions;
  if (!points.empty()) {
    std::erase_if(regions->regions, [&](const ProfileRegion& r) { return !region_contains_any(r, points); });
    if (regions->regions.empty()) return std::unexpected(ProfileError::NoProfileAtPoint);
    return regions;
  }
  if (!regions->regions.empty()) return regions;
  return closed_regions(s, frame, false);
}

Profiled<SketchRegions> choose_profiles(const sketch::Sketch& s, const SketchFrame& frame,
                                        const std::vector<doc::Vec2>& picks) {
  // Picks are taken as sketch-plane x and y; the frame is not applied to them.
  std::vector<Point2> points;
  points.reserve(picks.size());
  for (const doc::Vec2& p : picks) points.push_back({p[0], p[1]});
  return regions_at_points(s, frame, points);
}

}  // namespace vx::features
