#include "kernel/adapter/messages.hpp"
#include "kernel/adapter/profile_ops.hpp"
#include "kernel/adapter/streams.hpp"
#include "kernel/bridge/modelling.hpp"

#include <cmath>

namespace vx::kernel::adapter {

Built<ShapeWithOrigins> extrude(const kernel::traits::ProfileInput& profile, double start, double end) {
  // A depth that is no number (an expression's NaN) is refused as no depth, before the kernel sees it.
  if (!(std::abs(end - start) >= 1e-9) || !std::isfinite(end - start)) {
    return std::unexpected(failed(msg::zero_depth));
  }
  const Point3 n = placement_normal(profile.placement);
  // A span that ends on the sketch plane is swept from there, backwards: the profile face, whose edges
  // carry no placement, then lies where the sketch usually meets a face of the body, and the copy the
  // sweep places at the far end meets nothing. A boolean on a placed copy's edges composes placements at
  // every turn.
  const bool backwards = end == 0 && start < 0;
  const double from = backwards ? end : start;
  kernel::traits::Placement moved = profile.placement;
  moved.origin = {moved.origin.x + from * n.x, moved.origin.y + from * n.y, moved.origin.z + from * n.z};
  auto stream = encode_regions(profile.regions, moved);
  if (!stream) return std::unexpected(std::move(stream.error()));
  const double depth = backwards ? start - end : end - start;
  auto made = convert_result(kernel::bridge::extrude(*stream, {depth * n.x, depth * n.y, depth * n.z}),
                             OriginRule::SolidSweep, msg::extrude_failed);
  if (made && backwards) {
    // The profile face is then the end cap and its copy the start cap.
    for (FaceOrigin& origin : made->origins) {
      if (origin.tag == FaceOriginTag::StartCap) origin = {FaceOriginTag::EndCap, 1};
      else if (origin.tag == FaceOriginTag::EndCap) origin = {FaceOriginTag::StartCap, 0};
    }
  }
  return made;
}

Built<ShapeWithOrigins> revolve(const kernel::traits::ProfileInput& profile, kernel::traits::Point2 axis_point,
                                kernel::traits::Point2 axis_direction, double angle) {
  if (!(std::abs(angle) >= 1e-9) || !std::isfinite(angle)) return std::unexpected(failed(msg::zero_angle));
  auto stream = encode_regions(profile.regions, profile.placement);
  if (!stream) return std::unexpected(std::move(stream.error()));
  return convert_result(kernel::bridge::revolve(*stream, place_point(profile.placement, axis_point),
                                                place_vector(profile.placement, axis_direction), angle),
                        OriginRule::SolidSweep, msg::revolve_failed);
}

}  // namespace vx::kernel::adapter
