#pragma once
// The application side of the bound sweep-family and local-modification operations of the modelling
// unit: each takes its inputs from owned handles and views, calls the unit and turns its answer into a
// result or a BindingError (OperationFailed unless said otherwise). A body given as an empty handle is
// fatal.
#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include "kernel/bridge/shape.hpp"
#include "kernel/bridge/slice.hpp"

namespace vx::kernel::adapter::bound {

using kernel::bridge::BindingError;
using kernel::bridge::F64Slice;
using kernel::bridge::I32Slice;
using kernel::bridge::Point3;
using kernel::bridge::ShapeHandle;
using kernel::bridge::ShapeWithHistory;

using Result = std::expected<ShapeWithHistory, BindingError>;

// Orientation 1 parallel, any other value perpendicular.
Result sweep(F64Slice regions, F64Slice path, std::int32_t orientation);
Result loft(F64Slice sections, std::int32_t ruled, std::int32_t closed, std::int32_t solid);
Result pipe(F64Slice path, std::int32_t section, double size, double inner_size);
Result coil(Point3 origin, Point3 direction, double diameter, double pitch, double turns, double taper,
            std::int32_t section, double size, std::int32_t position, bool clockwise);
// A set `stop` breaks the work off: OperationFailed then.
Result thread(Point3 origin, Point3 direction, double radius, double pitch, double turns, F64Slice profile,
              std::int32_t left_hand, const std::atomic<bool>* stop = nullptr);

Result thicken(const ShapeHandle& body, I32Slice faces, double thickness, std::int32_t both_sides);
Result delete_faces(const ShapeHandle& body, I32Slice faces);
Result draft(const ShapeHandle& body, I32Slice faces, Point3 direction, Point3 neutral_point, double angle);
Result split_plane(const ShapeHandle& body, Point3 point, Point3 normal, std::int32_t side);
Result solid_near_point(const ShapeHandle& body, Point3 point);

// A refused blend, with the position in the edge list of the edge the kernel stopped on when known.
struct FilletFailure {
  std::optional<std::int32_t> edge;
  bool operator==(const FilletFailure&) const = default;
};

// A set `stop` breaks the work off between the kernel's blends: a failure without an edge then.
std::expected<ShapeWithHistory, FilletFailure> fillet(const ShapeHandle& body, I32Slice edges, std::uint32_t kind,
                                                      double size, double second_size,
                                                      const std::atomic<bool>* stop = nullptr);

// A refused shell: what stops it (0 unknown, 1 faces left holding to no wall once the openings are
// removed, 2 faces whose radius the thickness reaches, 3 the face whose wall stops it) and those faces
// (0-based in the body's face map).
struct ShellFailure {
  std::uint8_t cause = 0;
  std::vector<std::int32_t> faces;
  bool operator==(const ShellFailure&) const = default;
};

std::expected<ShapeWithHistory, ShellFailure> shell(const ShapeHandle& body, I32Slice faces, double thickness);

namespace trim {
struct Trimmed {
  ShapeWithHistory result;
};
struct OnePiece {};        // the limit face leaves the body in one piece
struct AmbiguousPiece {};  // no single piece qualifies as the kept one
struct TrimFailed {};
}  // namespace trim

using TrimOutcome = std::variant<trim::Trimmed, trim::OnePiece, trim::AmbiguousPiece, trim::TrimFailed>;

TrimOutcome trim_to_face(const ShapeHandle& body, const ShapeHandle& tool, std::uint32_t limit_face,
                         std::uint32_t start_face, std::int32_t end_face);

// One byte per given edge number (0-based in the body's edge map), 1 when the edge's two faces meet with
// normals at most `angle` radians apart along it; 0 for an edge that cannot be judged.
std::vector<std::uint8_t> smooth_edges(const ShapeHandle& body, I32Slice edges, double angle);

}  // namespace vx::kernel::adapter::bound
