#include <cmath>

#include "kernel/adapter/messages.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "kernel/adapter/streams.hpp"
#include "kernel/bridge/modelling.hpp"

namespace vx::kernel::adapter {

Built<ShapeWithOrigins> extrude(const kernel::traits::ProfileInput& profile, double start, double end) {
  if (std::abs(end - start) < 1e-9) return std::unexpected(failed(msg::zero_depth));
  const Point3 n = placement_normal(profile.placement);
  kernel::traits::Placement moved = profile.placement;
  moved.origin = {moved.origin.x + start * n.x, moved.origin.y + start * n.y, moved.origin.z + start * n.z};
  auto stream = encode_regions(profile.regions, moved);
  if (!stream) return std::unexpected(std::move(stream.error()));
  const double depth = end - start;
  return convert_result(kernel::bridge::extrude(*stream, {depth * n.x, depth * n.y, depth * n.z}),
                        OriginRule::SolidSweep, msg::extrude_failed);
}

Built<ShapeWithOrigins> revolve(const kernel::traits::ProfileInput& profile, kernel::traits::Point2 axis_point,
                                kernel::traits::Point2 axis_direction, double angle) {
  if (std::abs(angle) < 1e-9) return std::unexpected(failed(msg::zero_angle));
  auto stream = encode_regions(profile.regions, profile.placement);
  if (!stream) return std::unexpected(std::move(stream.error()));
  return convert_result(kernel::bridge::revolve(*stream, place_point(profile.placement, axis_point),
                                                place_vector(profile.placement, axis_direction), angle),
                        OriginRule::SolidSweep, msg::revolve_failed);
}

}  // namespace vx::kernel::adapter
