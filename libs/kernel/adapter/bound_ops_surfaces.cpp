/*
 * Hands bound surface, section and projection requests to the modelling unit and turns its answer
 * into a value or an error. The unit reports through output arguments, so each function declares
 * them first, calls, and checks the success sign before it returns anything. Operations that yield
 * a shape with face history pass both, with the `ok` flag, through wrap_shape_with_history, which
 * settles between result and error. Nothing is kept between calls.
 */
#include "kernel/adapter/bound_ops_surfaces.hpp"

#include "kernel/model/surface/form_solid.hpp"
#include "kernel/model/mesh/hidden_line.hpp"
#include "kernel/model/measure/measure.hpp"
#include "kernel/model/surface/surface_body.hpp"
#include "kernel/model/surface/surface_edit.hpp"
#include "kernel/model/mesh/topology_export.hpp"

namespace vx::kernel::adapter::bound_ops {

namespace bridge = kernel::bridge;
namespace model = kernel::model;
using model::FaceHistory;

Numbers section(const ShapeHandle& body, kernel::traits::Point3 point, kernel::traits::Point3 normal,
                std::span<const std::int32_t> faces) {
  // Filled by the unit during the call; on failure the list is dropped with whatever it holds.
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

Numbers edges(const ShapeHandle& body) {
  std::vector<double> out;
  if (!kernel::model::export_edges(body.read(), out)) return std::unexpected(BindingError::OperationFailed);
  return out;
}

Numbers project(const ShapeHandle& body, const std::array<double, 9>& view, bool with_hidden, bool exact,
                double deflection) {
  std::vector<double> out;
  // Starts false, so a call that never sets it counts as a failure.
  bool ok = false;
  kernel::model::vextrel_project(body.read(), view, with_hidden, exact, deflection, out, ok);
  if (!ok) return std::unexpected(BindingError::OperationFailed);
  return out;
}

std::expected<ShapeWithHistory, BindingError> surface(std::int32_t kind, F64Slice first, F64Slice second,
                                                      F64Slice numbers) {
  FaceHistory history;
  bool ok = false;
  model::Shape shape = model::vextrel_surface(kind, first.span(), second.span(), numbers.span(), history, ok);
  // Shape and history are moved, not copied, and must not be used after this line.
  return bridge::wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

std::expected<FlaggedShape, BindingError> trim_faces(std::uint32_t code, const ShapeHandle& body, I32Slice indices,
                                                     F64Slice numbers) {
  FaceHistory history;
  std::uint8_t flag = 0;
  bool ok = false;
  model::Shape shape =
      model::vextrel_trim_faces(code, body.read(), indices.span(), numbers.span(), history, flag, ok);
  auto result = bridge::wrap_shape_with_history(std::move(shape), ok, std::move(history));
  // The error leaves before the flag is looked at: the flag has a meaning only beside a result.
  if (!result) return std::unexpected(result.error());
  return FlaggedShape{std::move(*result), flag != 0};
}

std::expected<FlaggedShape, BindingError> form_solid(F64Slice patches, double tolerance) {
  FaceHistory history;
  std::uint8_t flag = 0;
  bool ok = false;
  model::Shape shape = model::vextrel_form_solid(patches.span(), tolerance, history, flag, ok);
  auto result = bridge::wrap_shape_with_history(std::move(shape), ok, std::move(history));
  // Same order as in trim_faces: error first, then the byte becomes a bool, where any non-zero
  // value is true.
  if (!result) return std::unexpected(result.error());
  return FlaggedShape{std::move(*result), flag != 0};
}

std::expected<ShapeHandle, BindingError> compound_pair(const ShapeHandle& first, const ShapeHandle& second) {
  model::Shape shape = model::vextrel_compound_pair(first.read(), second.read());
  // There is no `ok` flag here; a null shape is the one sign of failure.
  if (!shape) return std::unexpected(BindingError::OperationFailed);
  return ShapeHandle(std::move(shape));
}

bool no_shared_vertex(const ShapeHandle& first, const ShapeHandle& second) {
  return model::vertices_disjoint(first.read(), second.read());
}

}  // namespace vx::kernel::adapter::bound_ops
