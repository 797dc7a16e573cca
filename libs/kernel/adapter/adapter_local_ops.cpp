/*
 * Runs the kernel's local operations on an existing body and turns each outcome into a shape with
 * origins, a list of flags or a BuildError. The building operations share one path: an empty body
 * is refused, then lists and values that can be judged without the kernel, then the bound call
 * runs and convert_result maps its result under an OriginRule chosen per operation. In the locked
 * operations these checks come before the lock is taken, so a refused request does not wait for
 * it. smooth_edges has no error path and answers false instead.
 */
#include "kernel/adapter/adapter_local_ops.hpp"

#include <cmath>
#include <numbers>
#include <optional>

#include "kernel/adapter/bound_ops.hpp"
#include "kernel/adapter/kernel_lock.hpp"
#include "kernel/adapter/streams.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {
namespace {

// A BlendRequest translated for bound::fillet. `kind` is the bound numbering, which differs from
// the request's tags, and `operation` points at a namespace-scope message, so it stays valid after
// bound_blend returns.
struct BoundBlend {
  std::uint32_t kind;
  double second;
  const Message* operation;
};

// The bound kind and second value of a request, or none when its values are refused.
std::optional<BoundBlend> bound_blend(const BlendRequest& r) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
  // `r.size <= 0` would let NaN through.
  if (!(r.size > 0)) return std::nullopt;
  switch (r.tag) {
    case 0:
      return BoundBlend{0, 0, &msg::fillet_failed};
    case 1:
      if (!(r.second_size > 0)) return std::nullopt;
      // Tags and kinds cross here: tag 1 becomes kind 2 while tag 2 becomes kind 1. Passing the
      // tag straight on would swap a two-radius fillet with an equal-distance chamfer.
      return BoundBlend{2, r.second_size, &msg::fillet_failed};
    case 2:
      return BoundBlend{1, 0, &msg::chamfer_failed};
    case 3:
      if (!(r.second_size > 0)) return std::nullopt;
      return BoundBlend{3, r.second_size, &msg::chamfer_failed};
    case 4: {
      // Here the second size is an angle in degrees and leaves in radians: 45 gives about 0.785.
      // The open interval refuses 0 and 90 degrees, and NaN fails it too.
      const double angle = r.second_size * std::numbers::pi / 180.0;
      if (!(angle > 0 && angle < std::numbers::pi / 2)) return std::nullopt;
      return BoundBlend{4, angle, &msg::chamfer_failed};
    }
    default:
      return std::nullopt;
  }
}

// The callable runs inside the lock together with the conversion of its result, so arguments must
// be passed as a callable and not as a finished result, which would have been computed before the
// lock was taken.
Built<ShapeWithOrigins> under_lock(auto&& call, OriginRule rule, const Message& failure) {
  return with_kernel_lock([&] { return convert_result(call(), rule, failure); });
}

}  // namespace

// Names the edge only when the list has several and the position is known; otherwise the general
// text is used. The position becomes 1-based for the reader: failing 2 of 5 edges reads "on edge 3
// of 5".
std::string blend_failure_text(const Message& operation, std::int32_t failing, std::size_t edges) {
  const bool english = i18n::model_english();
  std::string text(english ? operation.en : operation.fr);
  if (edges > 1 && failing >= 0) {
    // Widened to 64 bits before adding 1, so the largest 32-bit position cannot overflow.
    const std::string at = std::to_string(std::int64_t{failing} + 1);
    const std::string of = std::to_string(edges);
    if (english) return text + " on edge " + at + " of " + of + ". (value too large for its neighbouring faces?)";
    return text + " sur l'arete " + at + " sur " + of + " (valeur trop grande pour ses faces voisines ?)";
  }
  return text + (english ? ". (value too large for the neighbouring faces?)"
                         : " (valeur trop grande pour les faces voisines ?)");
}

Built<ShapeWithOrigins> blend_edges(const ShapeHandle& body, std::span<const std::int32_t> edges,
                                    const BlendRequest& request, const std::atomic<bool>* stop) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  if (edges.empty()) return std::unexpected(failed(msg::no_edge));
  const std::optional<BoundBlend> blend = bound_blend(request);
  if (!blend) return std::unexpected(failed(msg::invalid_blend_value));
  return with_kernel_lock([&]() -> Built<ShapeWithOrigins> {
    auto result = bound::fillet(body, edges, blend->kind, request.size, blend->second, stop);
    // The flag is looked at only after a failure: a blend that finished is kept even if `stop` was
    // set meanwhile. This test must come before the failure text, or a cancelled run would be
    // reported as a value too large for its faces.
    if (!result && stop && stop->load()) return std::unexpected(BuildError::cancelled());
    if (!result) {
      // -1 stands for an edge the kernel did not name and selects the general wording in
      // blend_failure_text.
      const std::int32_t failing = result.error().edge.value_or(-1);
      return std::unexpected(BuildError::failed(blend_failure_text(*blend->operation, failing, edges.size())));
    }
    return convert_result(std::move(*result), OriginRule::Blend, *blend->operation);
  });
}

Built<ShapeWithOrigins> draft_faces(const ShapeHandle& body, std::span<const std::int32_t> faces, Point3 pull,
                                    Point3 neutral_point, double angle_degrees) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  if (faces.empty()) return std::unexpected(failed(msg::no_face));
  // An angle that is no number has no draft: refused before the kernel's draft sees it.
  if (!std::isfinite(angle_degrees)) return std::unexpected(failed(msg::draft_failed));
  const double angle = angle_degrees * std::numbers::pi / 180.0;
  return under_lock([&] { return bound::draft(body, faces, pull, neutral_point, angle); }, OriginRule::Body,
                    msg::draft_failed);
}

// Does not use under_lock because it has to read the cause and faces from the kernel's error
// before that error is replaced by the general message. An empty face list is passed on, unlike in
// draft_faces. `refusal` is written only when bound::shell itself refuses, so it keeps its
// previous content after an empty body or a failed conversion.
Built<ShapeWithOrigins> shell_body(const ShapeHandle& body, std::span<const std::int32_t> faces, double thickness,
                                   ShellRefusal* refusal) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  return with_kernel_lock([&]() -> Built<ShapeWithOrigins> {
    auto result = bound::shell(body, faces, thickness);
    if (!result) {
      if (refusal) {
        const std::uint8_t cause = result.error().cause;
        // The range test precedes the cast, so a cause above 3 becomes Unknown instead of an enum
        // value without a name.
        refusal->cause = cause <= 3 ? static_cast<ShellBlock>(cause) : ShellBlock::Unknown;
        refusal->faces = std::move(result.error().faces);
      }
      return std::unexpected(failed(msg::shell_failed));
    }
    return convert_result(std::move(*result), OriginRule::Shell, msg::shell_failed);
  });
}

Built<ShapeWithOrigins> thicken(const ShapeHandle& body, std::span<const std::int32_t> faces, double thickness,
                                std::int32_t mode) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  // Tests the magnitude, so negative thicknesses pass. The negated form also refuses NaN.
  if (!(std::abs(thickness) >= 1e-9)) return std::unexpected(failed(msg::zero_thickness));
  return under_lock([&] { return bound::thicken(body, faces, thickness, mode); }, OriginRule::ProfileOnly,
                    msg::thicken_failed);
}

Built<ShapeWithOrigins> delete_faces(const ShapeHandle& body, std::span<const std::int32_t> faces) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  if (faces.empty()) return std::unexpected(failed(msg::no_face));
  return under_lock([&] { return bound::delete_faces(body, faces); }, OriginRule::Body, msg::face_deletion_failed);
}

Built<ShapeWithOrigins> split_body(const ShapeHandle& body, const kernel::traits::Placement& plane, std::uint8_t side) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  // The bound call takes the plane as origin and normal, so the placement's normal decides which
  // pieces `side` 1 keeps.
  return convert_result(bound::split_plane(body, plane.origin, placement_normal(plane), side),
                        OriginRule::BodyAndProfile, msg::split_failed);
}

Built<ShapeWithOrigins> keep_solid_near(const ShapeHandle& body, Point3 point) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  return convert_result(bound::solid_near_point(body, point), OriginRule::Body, msg::no_solid);
}

// Three outcomes are told apart: a trimmed result is converted, a failed trim gives
// limit_trim_failed, and what remains is reported as a limit face that does not cut through. A new
// alternative in TrimOutcome would fall into that last message unless it gets its own branch.
Built<ShapeWithOrigins> cut_by_limit_face(const ShapeHandle& body, const ShapeHandle& limit, std::uint32_t limit_face,
                                          std::uint32_t start_face, std::int32_t end_face) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  bound::TrimOutcome outcome = bound::trim_to_face(body, limit, limit_face, start_face, end_face);
  if (auto* trimmed = std::get_if<bound::trim::Trimmed>(&outcome)) {
    return convert_result(std::move(trimmed->result), OriginRule::BodyAndProfile, msg::limit_trim_failed);
  }
  if (std::holds_alternative<bound::trim::TrimFailed>(outcome)) {
    return std::unexpected(failed(msg::limit_trim_failed));
  }
  return std::unexpected(failed(msg::limit_face_not_through));
}

std::vector<bool> smooth_edges(const ShapeHandle& body, std::span<const std::int32_t> edges, double angle) {
  if (is_empty_shape(body)) return std::vector<bool>(edges.size(), false);
  const std::vector<std::uint8_t> bytes = bound::smooth_edges(body, edges, angle);
  std::vector<bool> out;
  out.reserve(edges.size());
  // The answer has one flag per listed edge even when the kernel returns fewer bytes: three edges
  // with bytes {1, 0} give true, false, false.
  for (std::size_t i = 0; i < edges.size(); ++i) out.push_back(i < bytes.size() && bytes[i] != 0);
  return out;
}

}  // namespace vx::kernel::adapter
