// The 3D sketch of a feature solved on the part as the features before it left it.
#include "features/body_helpers.hpp"
#include "features/feature_context.hpp"
#include "features/kind_hooks.hpp"
#include "features/sketch3d/part_link_model.hpp"
#include "features/sketch3d/solve3d.hpp"

namespace vx::features {

Outcome<SharedSketch3d> solve_sketch3d(const doc::Sketch3dFeature& r, const FeatureContext& context) {
  const ReferenceContext references = context.references();
  const PartLinkModel model(references, context.snapshot.get());
  const auto anchor_position = [&](const doc::Point3d& p) -> Outcome<Point3> {
    return resolve_point(references, *p.anchor);
  };
  // A point on an edge slides along it; other anchors hold their points.
  const auto anchor_polyline = [&](const doc::Point3d& p) -> std::optional<std::vector<Point3>> {
    const auto* on_edge = std::get_if<doc::point_ref::OnEdge>(&*p.anchor);
    if (!on_edge) return std::nullopt;
    return outcome_to_option(edge_polyline(references, on_edge->edge));
  };
  const auto links = [&](const doc::Sketch3dFeature& sketch, const doc::LinkOp3d& op) {
    return evaluate_link(sketch, op, model);
  };
  auto solved = solve_sketch3d(r, anchor_position, anchor_polyline, links);
  if (!solved) return std::unexpected(std::move(solved.error()));
  return std::make_shared<const SolvedSketch3d>(std::move(*solved));
}

}  // namespace vx::features
