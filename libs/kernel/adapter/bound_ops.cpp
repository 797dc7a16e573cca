/*
 * Passes each bound operation to its modelling function and packs what comes back into one result
 * type. Most functions follow one pattern: an `ok` flag and a face history go in by reference, the
 * model fills them while returning the shape, and `wrap_shape_with_history` combines the three.
 * `shell`, `fillet` and `trim_to_face` add their own failure details, and `smooth_edges` returns
 * plain bytes. No lock is taken here, so holding it is up to the caller, as the sweep adapter
 * does.
 */
#include "kernel/adapter/bound_ops.hpp"

#include "kernel/model/measure/smoothness.hpp"
#include "kernel/model/sweep/coil.hpp"
#include "kernel/model/solid/draft.hpp"
#include "kernel/model/solid/face_delete.hpp"
#include "kernel/model/sweep/loft.hpp"
#include "kernel/model/sweep/pipe.hpp"
#include "kernel/model/solid/shell.hpp"
#include "kernel/model/solid/split_trim.hpp"
#include "kernel/model/sweep/sweep.hpp"
#include "kernel/model/solid/thicken.hpp"
#include "kernel/model/sweep/thread.hpp"
#include "kernel/model/solid/blend.hpp"

namespace vx::kernel::adapter::bound {

using kernel::bridge::wrap_shape_with_history;
namespace model = kernel::model;

Result sweep(F64Slice regions, F64Slice path, std::int32_t orientation) {
  // `ok` starts false, so a model function that returns without setting it counts as a failure.
  // The same holds in the functions below.
  bool ok = false;
  model::FaceHistory history;
  model::Shape shape = model::vextrel_sweep(regions.span(), path.span(), orientation, history, ok);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

// The three integers act as flags, and any nonzero value means true. The loft adapter sends 1 for
// `solid`.
Result loft(F64Slice sections, std::int32_t ruled, std::int32_t closed, std::int32_t solid) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape shape = model::vextrel_loft(sections.span(), ruled != 0, closed != 0, solid != 0, history, ok);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

// An `inner_size` of 0 is what the pipe adapter sends for a section that is not hollow.
Result pipe(F64Slice path, std::int32_t section, double size, double inner_size) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape shape = model::vextrel_pipe(path.span(), section, size, inner_size, history, ok);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

// `taper` is expected in radians; the coil adapter converts it from degrees before calling. The
// section and position codes pass through unchecked.
Result coil(Point3 origin, Point3 direction, double diameter, double pitch, double turns, double taper,
            std::int32_t section, double size, std::int32_t position, bool clockwise) {
  bool ok = false;
  model::FaceHistory history;
  // Points are spread into x, y, z. With so many doubles in a row, the compiler would not notice
  // two swapped arguments, so keep this order in step with the model's declaration.
  model::Shape shape = model::vextrel_coil(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z,
                                           diameter, pitch, turns, taper, section, size, position, clockwise,
                                           history, ok);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

// `profile` is a flat list of radial and axial values in turn, so three points arrive as six
// numbers. `stop` may be null, which is the thread adapter's default.
Result thread(Point3 origin, Point3 direction, double radius, double pitch, double turns, F64Slice profile,
              std::int32_t left_hand, const std::atomic<bool>* stop) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape shape = model::vextrel_thread(origin.x, origin.y, origin.z, direction.x, direction.y, direction.z,
                                             radius, pitch, turns, profile.span(), left_hand != 0, history, ok, stop);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

// The body is taken by const reference and the thickened shape comes back as a separate result,
// with the history linking its faces to earlier ones.
Result thicken(const ShapeHandle& body, I32Slice faces, double thickness, std::int32_t both_sides) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape shape = model::vextrel_thicken(body.read(), faces.span(), thickness, both_sides != 0, history, ok);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

Result delete_faces(const ShapeHandle& body, I32Slice faces) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape shape = model::vextrel_delete_faces(body.read(), faces.span(), history, ok);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

// `angle` goes to the model without any conversion, so the caller must supply it in the model's
// unit.
Result draft(const ShapeHandle& body, I32Slice faces, Point3 direction, Point3 neutral_point, double angle) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape shape =
      model::vextrel_draft(body.read(), faces.span(), direction.x, direction.y, direction.z, neutral_point.x,
                           neutral_point.y, neutral_point.z, angle, history, ok);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

// The usual result type cannot say which faces caused trouble, so this one returns a failure
// holding a cause and a face list.
std::expected<ShapeWithHistory, ShellFailure> shell(const ShapeHandle& body, I32Slice faces, double thickness) {
  bool ok = false;
  model::FaceHistory history;
  model::ShellFailure failure;
  model::Shape shape = model::make_shell(body.read(), faces.span(), thickness, history, ok, failure);
  auto wrapped = wrap_shape_with_history(std::move(shape), ok, std::move(history));
  // On success `failure` is ignored. The value is moved out because the two expected types have
  // different error types.
  if (wrapped) return std::move(*wrapped);
  // The error held in `wrapped` is dropped in favour of the model's cause, narrowed to one byte,
  // and its faces.
  return std::unexpected(ShellFailure{static_cast<std::uint8_t>(failure.cause), std::move(failure.faces)});
}

Result split_plane(const ShapeHandle& body, Point3 point, Point3 normal, std::int32_t side) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape shape = model::vextrel_split_plane(body.read(), point.x, point.y, point.z, normal.x, normal.y,
                                                  normal.z, side, history, ok);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

Result solid_near_point(const ShapeHandle& body, Point3 point) {
  bool ok = false;
  model::FaceHistory history;
  model::Shape shape = model::vextrel_solid_near_point(body.read(), point.x, point.y, point.z, history, ok);
  return wrap_shape_with_history(std::move(shape), ok, std::move(history));
}

std::expected<ShapeWithHistory, FilletFailure> fillet(const ShapeHandle& body, I32Slice edges, std::uint32_t kind,
                                                      double size, double second_size,
                                                      const std::atomic<bool>* stop) {
  bool ok = false;
  model::FaceHistory history;
  // Minus one stands for no particular edge, since 0 is a valid index. If the model leaves it at
  // -1, the failure is returned without an edge; if it sets 3, the failure names edge 3.
  std::int32_t failing_edge = -1;
  model::Shape shape = model::blend_edges(body.read(), edges.span(), static_cast<std::int32_t>(kind), size,
                                          second_size, history, failing_edge, ok, stop);
  auto wrapped = wrap_shape_with_history(std::move(shape), ok, std::move(history));
  if (wrapped) return std::move(*wrapped);
  if (failing_edge >= 0) return std::unexpected(FilletFailure{failing_edge});
  return std::unexpected(FilletFailure{});
}

TrimOutcome trim_to_face(const ShapeHandle& body, const ShapeHandle& tool, std::uint32_t limit_face,
                         std::uint32_t start_face, std::int32_t end_face) {
  // The status starts as failed for the same reason `ok` starts false elsewhere. It replaces `ok`
  // because there are several ways not to get a trimmed body.
  std::int32_t status = model::kTrimFailed;
  model::FaceHistory history;
  // Indices beyond the signed range read as negative and are refused by the unit.
  model::Shape shape = model::vextrel_trim_to_face(body.read(), tool.read(), static_cast<std::int32_t>(limit_face),
                                                   static_cast<std::int32_t>(start_face), end_face, history, status);
  switch (status) {
    case model::kTrimDone: {
      // The status already reports success, hence the literal true. Wrapping can still fail, and
      // that is reported as a plain trim failure.
      auto wrapped = wrap_shape_with_history(std::move(shape), true, std::move(history));
      if (!wrapped) return trim::TrimFailed{};
      return trim::Trimmed{std::move(*wrapped)};
    }
    // For this status and the ambiguous one, the returned shape and history are discarded and only
    // the reason reaches the caller.
    case model::kTrimOnePiece:
      return trim::OnePiece{};
    case model::kTrimAmbiguous:
      return trim::AmbiguousPiece{};
    // Covers the failed status as well as any code not listed above.
    default:
      return trim::TrimFailed{};
  }
}

// Builds no shape, so there is no history and no `ok` flag: the model's bytes are returned as they
// are, and a failure has no separate channel here.
std::vector<std::uint8_t> smooth_edges(const ShapeHandle& body, I32Slice edges, double angle) {
  return model::classify_smooth_edges(body.read(), edges.span(), angle);
}

}  // namespace vx::kernel::adapter::bound
