/*
 * Arranges sketch curves into what profile features consume: regions for the kernel, and chains of
 * curves joined end to end. Chains are found on a graph whose edges refer to joints by index, so a
 * graph is only meaningful with the joint list filled alongside it. take_next_edge marks each edge
 * it uses, which keeps a curve from appearing twice. sketch_chain, chosen_chain and
 * chain_from_curves all finish in chain_from_graph, which accepts a single unbranched run, whereas
 * chain_profile_curves cuts the graph at its branch points and returns every piece.
 */
#include "features/profile_chains.hpp"

#include <algorithm>
#include <cmath>

namespace vx::features {

namespace profile = kernel::traits::profile;

// The curves lose their names here but keep their order: region by region, the outer loop first,
// then the holes. profile_curve_names lists the names in the same order, so a position in one
// matches the same position in the other; change both together.
kernel::traits::ProfileInput profile_input(const SketchRegions& regions) {
  kernel::traits::ProfileInput input;
  input.placement = regions.frame;
  input.regions.reserve(regions.regions.size());
  const auto bare = [](const std::vector<NamedCurve>& loop) {
    std::vector<ProfileCurve> curves;
    curves.reserve(loop.size());
    for (const NamedCurve& c : loop) curves.push_back(c.curve);
    return curves;
  };
  for (const ProfileRegion& r : regions.regions) {
    kernel::traits::ProfileRegion region;
    region.outer = bare(r.outer);
    for (const auto& hole : r.holes) region.holes.push_back(bare(hole));
    input.regions.push_back(std::move(region));
  }
  return input;
}

std::vector<std::string> profile_curve_names(const SketchRegions& regions) {
  std::vector<std::string> names;
  for (const ProfileRegion& r : regions.regions) {
    for (const NamedCurve& c : r.outer) names.push_back(c.name);
    for (const auto& hole : r.holes) {
      for (const NamedCurve& c : hole) names.push_back(c.name);
    }
  }
  return names;
}

namespace {

// An edge that starts and ends at the same joint counts twice there. Degree 1 is a free end, 2 a
// plain passage and 3 or more a branch. Every edge must hold indices below `joints`.
std::vector<std::size_t> joint_degrees(const SketchGraph& graph, std::size_t joints) {
  std::vector<std::size_t> degree(joints, 0);
  for (const SketchEdge& e : graph.edges) {
    ++degree[e.start];
    ++degree[e.end];
  }
  return degree;
}

// Takes the first edge not yet taken at `current`, forward or reversed, appends its curve and moves
// `current` to its other end; false when none is left there.
bool take_next_edge(const SketchGraph& graph, const Joints& joints, std::vector<bool>& taken, std::size_t& current,
                    std::vector<NamedCurve>& out) {
  // The edge count stands for "none found". Where several edges leave a joint the lowest index
  // wins, so the route depends on the order of the edges.
  std::size_t found = graph.edges.size();
  for (std::size_t i = 0; i < graph.edges.size(); ++i) {
    if (!taken[i] && (graph.edges[i].start == current || graph.edges[i].end == current)) {
      found = i;
      break;
    }
  }
  if (found == graph.edges.size()) return false;
  taken[found] = true;
  const SketchEdge& e = graph.edges[found];
  if (e.start == current) {
    // Both ends are snapped to the joint positions, because drawn ends that share a joint may
    // differ slightly and neighbouring curves have to meet.
    out.push_back({e.curve.name, snap_curve_ends(e.curve.curve, joints[e.start], joints[e.end])});
    current = e.end;
  } else {
    // The joints are swapped along with the curve: once reversed, it starts at e.end.
    out.push_back({e.curve.name, snap_curve_ends(kernel::traits::reverse_profile_curve(e.curve.curve),
                                                 joints[e.end], joints[e.start])});
    current = e.start;
  }
  return true;
}

// The edges walked from `current`, each taken forward or reversed; marks the taken ones.
void walk(const SketchGraph& graph, const Joints& joints, std::vector<bool>& taken, std::size_t current,
          std::vector<NamedCurve>& out) {
  while (take_next_edge(graph, joints, taken, current, out)) {
  }
}

// Shoelace sum, positive for a counter-clockwise polygon: (0,0), (2,0), (2,1), (0,1) gives 2. The
// last point is joined back to the first, and a point listed twice in a row adds nothing.
double signed_area(const std::vector<Point2>& polygon) {
  double twice = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return 0.5 * twice;
}

}  // namespace

Profiled<ProfileChain> chain_from_graph(SketchGraph graph, const Joints& joints, const SketchFrame& frame) {
  if (graph.edges.empty()) {
    if (graph.closed_loops.empty()) return std::unexpected(ProfileError::NoClosedProfile);
    // Only the first loop is used. chosen_chain and chain_from_curves reject several loops, or
    // loops mixed with edges, before they call this; sketch_chain passes its graph on unfiltered.
    return ProfileChain{std::move(graph.closed_loops.front()), frame};
  }
  const std::vector<std::size_t> degree = joint_degrees(graph, joints.size());
  if (std::any_of(degree.begin(), degree.end(), [](std::size_t d) { return d > 2; }))
    return std::unexpected(ProfileError::BranchingProfile);
  // An open chain has to be walked from a free end, since a walk begun in the middle would reach
  // only one side and leave edges over. A ring has no free end, so its first edge's start serves.
  std::size_t start = graph.edges.front().start;
  for (std::size_t j = 0; j < degree.size(); ++j) {
    if (degree[j] == 1) {
      start = j;
      break;
    }
  }
  std::vector<bool> taken(graph.edges.size(), false);
  ProfileChain chain{{}, frame};
  walk(graph, joints, taken, start, chain.curves);
  // The degree test does not notice separate pieces: two segments that do not touch pass it, but
  // the walk takes only one, and the other is found here.
  if (std::find(taken.begin(), taken.end(), false) != taken.end())
    return std::unexpected(ProfileError::BranchingProfile);
  return chain;
}

Profiled<ProfileChain> sketch_chain(const sketch::Sketch& s, const SketchFrame& frame) {
  Joints joints;
  SketchGraph graph = collect_sketch_edges(s, joints, false);
  return chain_from_graph(std::move(graph), joints, frame);
}

Profiled<ProfileChain> chosen_chain(const sketch::Sketch& s, const SketchFrame& frame,
                                    const std::vector<std::string>& names) {
  Joints joints;
  // The flag that chain_profile_curves calls keep_construction is set here, unlike in
  // sketch_chain, so a chosen name can also pick a construction curve.
  SketchGraph graph = collect_sketch_edges(s, joints, true);
  const auto chosen = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  // Only edges are removed, never joints, so the remaining indices still fit; joints left without
  // edges have degree 0 and are passed over. Names that match nothing are ignored.
  std::erase_if(graph.edges, [&](const SketchEdge& e) { return !chosen(e.curve.name); });
  std::erase_if(graph.closed_loops, [&](const auto& loop) { return loop.empty() || !chosen(loop.front().name); });
  if (!graph.edges.empty() && !graph.closed_loops.empty()) return std::unexpected(ProfileError::BranchingProfile);
  if (graph.edges.empty() && graph.closed_loops.size() >= 2) return std::unexpected(ProfileError::BranchingProfile);
  if (graph.edges.empty() && graph.closed_loops.empty()) return std::unexpected(ProfileError::NoClosedProfile);
  return chain_from_graph(std::move(graph), joints, frame);
}

Profiled<ProfileChain> chain_from_curves(const std::vector<NamedCurve>& curves, const SketchFrame& frame) {
  Joints joints;
  SketchGraph graph;
  // Returns the first joint within 1e-4 of the point, or adds one. The joint keeps the position of
  // the point that created it: (1,0) followed by (1.00005,0) yields one joint at (1,0).
  const auto joint = [&](Point2 p) {
    for (std::size_t i = 0; i < joints.size(); ++i) {
      if (distance(joints[i], p) < 1e-4) return i;
    }
    joints.push_back(p);
    return joints.size() - 1;
  };
  for (const NamedCurve& c : curves) {
    const bool without_ends = std::holds_alternative<profile::Circle>(c.curve) ||
                              std::holds_alternative<profile::Ellipse>(c.curve);
    const auto a = without_ends ? std::nullopt : curve_start_point(c.curve);
    const auto b = without_ends ? std::nullopt : curve_end_point(c.curve);
    if (!without_ends && (!a || !b)) continue;  // an empty point list
    // A curve whose ends meet is a whole profile by itself, so it is kept as a loop and creates no
    // joints.
    if (without_ends || distance(*a, *b) < 1e-4) {
      graph.closed_loops.push_back({c});
      continue;
    }
    const std::size_t start = joint(*a);
    const std::size_t end = joint(*b);
    graph.edges.push_back(SketchEdge{c, start, end});
  }
  if ((graph.edges.empty() && graph.closed_loops.size() >= 2) || (!graph.edges.empty() && !graph.closed_loops.empty()))
    return std::unexpected(ProfileError::BranchingProfile);
  return chain_from_graph(std::move(graph), joints, frame);
}

// The curves must already run head to tail in order: only the gap between the last end and the
// first start is measured, not those between neighbours.
Profiled<SketchRegions> closed_outline(std::vector<NamedCurve> curves, const SketchFrame& frame) {
  if (curves.empty()) return std::unexpected(ProfileError::NoClosedProfile);
  const auto start = curve_start_point(curves.front().curve);
  const auto end = curve_end_point(curves.back().curve);
  if (!start || !end) return std::unexpected(ProfileError::NoClosedProfile);
  if (distance(*start, *end) > 1e-4) return std::unexpected(ProfileError::OpenProfile);
  std::vector<Point2> polygon;
  for (const NamedCurve& c : curves) {
    const auto samples = sample_profile_curve(c.curve);
    polygon.insert(polygon.end(), samples.begin(), samples.end());
  }
  // A clockwise outline is turned counter-clockwise. The list and each curve must both be reversed
  // to stay connected: ab, bc, ca becomes ac, cb, ba.
  if (!polygon.empty() && signed_area(polygon) < 0) {
    std::reverse(curves.begin(), curves.end());
    for (NamedCurve& c : curves) c.curve = kernel::traits::reverse_profile_curve(c.curve);
  }
  return SketchRegions{{ProfileRegion{std::move(curves), {}}}, frame};
}

// The curves keep their own direction and the order in which they were collected, edges before
// loops; they are not chained.
std::vector<NamedCurve> sketch_named_curves(const sketch::Sketch& s) {
  Joints joints;
  SketchGraph graph = collect_sketch_edges(s, joints, false);
  std::vector<NamedCurve> curves;
  for (SketchEdge& e : graph.edges)
    curves.push_back({std::move(e.curve.name), snap_curve_ends(e.curve.curve, joints[e.start], joints[e.end])});
  for (auto& loop : graph.closed_loops) {
    for (NamedCurve& c : loop) curves.push_back(std::move(c));
  }
  return curves;
}

// Uses the same flag as chosen_chain and likewise names a loop after its first curve, so the names
// returned here can be passed to it.
std::vector<std::string> sketch_curve_names(const sketch::Sketch& s) {
  Joints joints;
  const SketchGraph graph = collect_sketch_edges(s, joints, true);
  std::vector<std::string> names;
  for (const SketchEdge& e : graph.edges) names.push_back(e.curve.name);
  for (const auto& loop : graph.closed_loops) {
    if (!loop.empty()) names.push_back(loop.front().name);
  }
  // Names beginning with T are withheld from this list only; chosen_chain does not filter them.
  std::erase_if(names, [](const std::string& n) { return !n.empty() && n.front() == 'T'; });
  return names;
}

std::vector<std::vector<NamedCurve>> chain_profile_curves(const sketch::Sketch& s, bool keep_construction) {
  Joints joints;
  const SketchGraph graph = collect_sketch_edges(s, joints, keep_construction);
  const std::vector<std::size_t> degree = joint_degrees(graph, joints.size());
  std::vector<bool> taken(graph.edges.size(), false);
  std::vector<std::vector<NamedCurve>> chains;
  // Open chains from their free ends first, stopping at branch points; then the remaining loops.
  const auto walk_from = [&](std::size_t current) {
    std::vector<NamedCurve> chain;
    // The call moves `current` before its degree is read, so the test concerns the joint just
    // reached. The walk goes on through plain passages and ends at a free end or a branch.
    while (take_next_edge(graph, joints, taken, current, chain) && degree[current] == 2) {
    }
    if (!chain.empty()) chains.push_back(std::move(chain));
  };
  for (std::size_t j = 0; j < joints.size(); ++j) {
    if (degree[j] == 2) continue;
    // One attempt for each edge end at the joint. Edges already taken from their other end leave
    // an empty chain, which walk_from discards. Three arms meeting at one joint thus give three
    // chains.
    for (std::size_t k = 0; k < degree[j]; ++k) walk_from(j);
  }
  for (std::size_t i = 0; i < graph.edges.size(); ++i) {
    // What is left consists of rings whose joints all have degree 2, so any edge will do as a
    // start and the walk ends when it has come round.
    if (!taken[i]) walk_from(graph.edges[i].start);
  }
  for (const auto& loop : graph.closed_loops) chains.push_back(loop);
  return chains;
}

}  // namespace vx::features
