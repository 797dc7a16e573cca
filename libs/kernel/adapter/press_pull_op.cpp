/*
 * Checks its input, then has the bridge offset the faces and labels the result by the body rule,
 * where only kind 0 names a source.
 */
#include "kernel/adapter/messages.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "kernel/bridge/modelling.hpp"

namespace vx::kernel::adapter {

Built<ShapeWithOrigins> press_pull(const ShapeHandle& body, std::span<const std::int32_t> faces, double distance) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  // Tested after the body, so an empty body with no faces reports the empty solid.
  if (faces.empty()) return std::unexpected(failed(msg::no_face));
  return convert_result(kernel::bridge::press_pull(body, faces, distance), OriginRule::Body,
                        msg::press_pull_failed);
}

}  // namespace vx::kernel::adapter
