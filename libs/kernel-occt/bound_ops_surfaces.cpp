#include "kernel-occt/bound_ops_surfaces.hpp"

#include "kernel/model/hidden_line.hpp"
#include "kernel/model/measure.hpp"
#include "kernel/model/topology_export.hpp"

namespace vx::kernel_occt::bound_ops {

Numbers section(const ShapeHandle& body, kernel_traits::Point3 point, kernel_traits::Point3 normal,
                std::span<const std::int32_t> faces) {
  std::vector<double> out;
  if (!kernel::model::section_by_plane(body.read(), {point.x, point.y, point.z}, {normal.x, normal.y, normal.z},
                                       faces, out)) {
    return std::unexpected(BindingError::OperationFailed);
  }
  return out;
}

Numbers topology(const ShapeHandle& body) {
  std::vector<double> out;
  if (!kernel::model::export_topology(body.read(), out)) return std::unexpected(BindingError::OperationFailed);
  return out;
}

Numbers project(const ShapeHandle& body, const std::array<double, 9>& view, bool with_hidden, bool exact,
                double deflection) {
  std::vector<double> out;
  bool ok = false;
  kernel::model::vextrel_project(body.read(), view, with_hidden, exact, deflection, out, ok);
  if (!ok) return std::unexpected(BindingError::OperationFailed);
  return out;
}

}  // namespace vx::kernel_occt::bound_ops
