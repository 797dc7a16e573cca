#include "features/made/paths.hpp"

#include "pennox/i18n/text.hpp"

namespace vx::features {

using i18n::model;

Profiled<ProfileChain> chain_sketch_curves(const sketch::Sketch& s, const SketchFrame& frame,
                                           const std::vector<std::string>& names) {
  return names.empty() ? sketch_chain(s, frame) : chosen_chain(s, frame, names);
}

namespace {

PathCurve3d edge_curve(const TopologyEdge& edge, const std::vector<Point3>& points) {
  namespace sp = kernel_traits::space;
  if (points.size() == 2) return sp::Line{points.front(), points.back()};
  if (edge.circle && points.size() >= 3) {
    if (distance(points.front(), points.back()) < 1e-6) {
      return sp::Circle{edge.circle->centre, normalize_or_zero(edge.circle->axis), edge.circle->radius};
    }
    return sp::Arc{points.front(), points[points.size() / 2], points.back()};
  }
  return sp::Spline{points};
}

}  // namespace

Outcome<std::vector<PathCurve3d>> edge_path(const SharedBody& snapshot, const std::vector<doc::EdgeRef>& edges) {
  if (!snapshot) return failure(std::string(model("aucun corps", "no body")));
  ReferenceContext refs;
  refs.topology = &snapshot->topology;
  std::vector<PathCurve3d> curves;
  for (const doc::EdgeRef& ref : edges) {
    auto points = edge_polyline(refs, ref);
    if (!points) return std::unexpected(std::move(points.error()));
    const auto index = find_edge(snapshot->topology, ref);
    if (!index) return failure(no_body_for_reference_text());
    curves.push_back(edge_curve(snapshot->topology.edges[*index], *points));
  }
  return chain_path_curves(std::move(curves));
}

std::vector<Point3> sweep_path_polyline(const SweepPath& path) {
  if (!path.plane) return path_polyline_3d(path.space);
  std::vector<Point3> out;
  for (const Point2 p : profile_polyline(path.plane->curves)) {
    const Point3 q = place_on_frame(path.plane->frame, p);
    if (out.empty() || distance(out.back(), q) >= 1e-6) out.push_back(q);
  }
  return out;
}

}  // namespace vx::features
