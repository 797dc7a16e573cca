#include "features/combine.hpp"

#include <algorithm>

#include "features/evaluation_stop.hpp"
#include "features/naming.hpp"
#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/measurement.hpp"

namespace vx::features {

bool boxes_overlap(const ShapeHandle& a, const ShapeHandle& b) {
  const kernel::adapter::BoundingBox p = kernel::adapter::bounding_box(a);
  const kernel::adapter::BoundingBox q = kernel::adapter::bounding_box(b);
  const double g = std::max({p.max.x - p.min.x, p.max.y - p.min.y, p.max.z - p.min.z, q.max.x - q.min.x,
                             q.max.y - q.min.y, q.max.z - q.min.z, 1.0});
  const double t = 1e-6 * g;
  return p.min.x <= q.max.x + t && q.min.x <= p.max.x + t && p.min.y <= q.max.y + t && q.min.y <= p.max.y + t &&
         p.min.z <= q.max.z + t && q.min.z <= p.max.z + t;
}

bool cut_removed_material(const SharedBody& before, const SharedBody& after) {
  if (!before || !after) return true;  // a body taken whole, or nothing to judge against
  if (after == before) return false;   // the tool missed the body's box
  const double was = kernel::adapter::shape_volume(before->shape);
  if (!(was > 0)) return true;  // no volume to compare: not for this test to refuse
  // The kernel refuses a cut whose result lost less than a millionth of its operands' volume while they
  // overlap; a loss under a tenth of that is the same body, split along a touching face or edge.
  const double is = kernel::adapter::shape_volume(after->shape);
  return was - is > 1e-7 * was;
}

Outcome<SharedBody> combine_with_target(doc::FeatureId feature, const SharedBody& target, SharedBody tool,
                                        doc::BooleanOp op) {
  if (op == doc::BooleanOp::NewBody) return tool;
  if (!target) {
    if (op == doc::BooleanOp::Union) return tool;
    return failure(no_body_to_modify_text());
  }
  if (op == doc::BooleanOp::Difference && !boxes_overlap(target->shape, tool->shape)) return target;
  const auto kind = op == doc::BooleanOp::Union        ? kernel::adapter::BooleanOp::Union
                    : op == doc::BooleanOp::Difference ? kernel::adapter::BooleanOp::Difference
                                                       : kernel::adapter::BooleanOp::Intersection;
  // The window's Stop and a cancelled call reach into the kernel's boolean, which a large one needs.
  auto result = kernel::adapter::boolean_op(target->shape, tool->shape, kind, evaluation_stop_flag());
  if (!result && result.error().kind == BuildErrorKind::Cancelled) return failure(evaluation_stopped_text());
  if (!result) return failure(result.error());
  auto body = make_named_body(feature, std::move(*result), naming::TwoInputs{target->topology.names, tool->topology.names});
  if (!body) return std::unexpected(std::move(body.error()));
  return share(std::move(*body));
}

}  // namespace vx::features
