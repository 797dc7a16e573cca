/*
 * Each function here unwraps handles and slices, calls one operation of the modelling unit and
 * turns its answer into a result, an empty optional or a BindingError. Operations that report face
 * history share one pattern: a success flag and a history list are filled by the unit and passed
 * to wrap_shape_with_history, which decides between result and error. Reading an empty handle on
 * the way is fatal and is not reported as an error.
 */
#include "kernel/bridge/modelling.hpp"

#include "kernel/model/solid/boolean_ops.hpp"
#include "kernel/model/solid/unify_faces.hpp"
#include "kernel/model/measure/measure.hpp"
#include "kernel/model/solid/press_pull.hpp"
#include "kernel/model/profile/profile_sweep.hpp"
#include "kernel/model/base/shape_transform.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::bridge {

std::expected<ShapeHandle, BindingError> transform(const ShapeHandle& shape, F64Slice matrix) {
  // Starts false, so the call counts as failed unless the unit sets it.
  bool ok = false;
  model::Shape result = model::vextrel_transform(shape.read(), matrix.span(), ok);
  // Both signs are needed: a cleared flag or an empty shape each means failure, so a returned
  // handle is full.
  if (!ok || !result) return std::unexpected(BindingError::OperationFailed);
  return ShapeHandle(std::move(result));
}

std::optional<ShapeHandle> place(const ShapeHandle& shape, F64Slice matrix) {
  bool ok = false;
  model::Shape result = model::vextrel_place(shape.read(), matrix.span(), ok);
  // The same test as in transform, but the reason is dropped: the caller only learns that there is
  // no placed shape.
  if (!ok || !result) return std::nullopt;
  return ShapeHandle(std::move(result));
}

bool compound_add_placed(CompoundHandle& compound, const ShapeHandle& shape, F64Slice matrix) {
  return model::vextrel_add_placed(compound.write(), shape.read(), matrix.span());
}

std::expected<ShapeWithHistory, BindingError> press_pull(const ShapeHandle& body, I32Slice faces,
                                                         double distance) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape result = model::vextrel_press_pull(body.read(), faces.span(), distance, history, ok);
  // The history is moved along whatever the outcome; on failure it is discarded with the shape.
  return wrap_shape_with_history(std::move(result), ok, std::move(history));
}

std::expected<ShapeWithHistory, BindingError> boolean(const ShapeHandle& body, const ShapeHandle& tool,
                                                      std::int32_t kind, const std::atomic<bool>* stop) {
  bool ok = false;
  model::FaceHistory history;
  // The stop flag is handed on as a pointer and may be null. If the unit reports a stopped run as
  // not ok, the caller gets the same OperationFailed as for bad input and must look at its own
  // flag to tell them apart.
  model::Shape result = model::boolean_with_history(body.read(), tool.read(), kind, history, ok, stop);
  return wrap_shape_with_history(std::move(result), ok, std::move(history));
}

std::expected<ShapeWithHistory, BindingError> unify_faces(const ShapeHandle& shape, I32Slice kept_edges,
                                                          I32Slice face_rank) {
  bool ok = false;
  model::FaceHistory history;
  // Both lists are numbered by the shape's own edge and face maps, so they must be made for this
  // very shape and not for a copy whose maps run differently.
  model::Shape result = model::unify_same_domain_faces(shape.read(), kept_edges.span(), face_rank.span(), history, ok);
  return wrap_shape_with_history(std::move(result), ok, std::move(history));
}

std::expected<ShapeWithHistory, BindingError> extrude(F64Slice regions, Point3 direction) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape result =
      model::extrude_profile(regions.span(), direction.x, direction.y, direction.z, history, ok);
  return wrap_shape_with_history(std::move(result), ok, std::move(history));
}

std::expected<ShapeWithHistory, BindingError> revolve(F64Slice regions, Point3 axis_point, Point3 axis_direction,
                                                      double angle) {
  bool ok = false;
  model::FaceHistory history;
  // Point and direction go over as six separate doubles in a row; swapping the two groups would
  // still compile.
  model::Shape result = model::revolve_profile(regions.span(), axis_point.x, axis_point.y, axis_point.z,
                                               axis_direction.x, axis_direction.y, axis_direction.z, angle,
                                               history, ok);
  return wrap_shape_with_history(std::move(result), ok, std::move(history));
}

std::expected<std::vector<double>, BindingError> mass(const ShapeHandle& shape, double reference, std::int32_t mode) {
  std::vector<double> out;
  // Only mode 1 asks for the volume; any other number, not just 0, is treated as mode 0 and is not
  // refused.
  if (!model::compute_mass_properties(shape.read(), reference, mode == 1, out)) {
    return std::unexpected(BindingError::OperationFailed);
  }
  return out;
}

std::optional<double> measured_volume(const ShapeHandle& shape) {
  if (!shape.read()) return std::nullopt;
  model::ShapeMeasures& measures = shape.read()->measures;
  // The flag and the volume belong together, so both are read under the one lock. A box query sets
  // only has_box, so it does not make a volume available here.
  const std::lock_guard lock(measures.mutex);
  if (!measures.has_box_and_volume) return std::nullopt;
  return measures.volume;
}

std::expected<std::vector<double>, BindingError> distance(const ShapeHandle& shape, std::int32_t first_kind,
                                                          std::int32_t first_index, std::int32_t second_kind,
                                                          std::int32_t second_index) {
  // The unit reads any kind other than edge and vertex as a face; only the three known kinds pass.
  const auto known = [](std::int32_t kind) { return kind >= 0 && kind <= 2; };
  // Tested before the handle is read, so an unknown kind such as 3 comes back as an error even
  // where the handle is empty and reading it would be fatal.
  if (!known(first_kind) || !known(second_kind)) return std::unexpected(BindingError::OperationFailed);
  std::vector<double> out;
  // The indices are not checked here; a false answer from the unit is what becomes
  // OperationFailed.
  if (!model::subshape_distance(shape.read(), first_kind, first_index, second_kind, second_index, out)) {
    return std::unexpected(BindingError::OperationFailed);
  }
  return out;
}

}  // namespace vx::kernel::bridge
