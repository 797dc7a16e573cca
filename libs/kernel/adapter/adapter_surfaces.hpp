#pragma once
// Sheet bodies through the adapter: surfaces made from curves and the edits of a body's faces, run one
// at a time under the kernel lock, and Form patch grids turned into a body.
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/adapter_sweeps.hpp"
#include "kernel/traits/curves.hpp"
#include "kernel/traits/profile_input.hpp"

namespace vx::kernel::adapter {

namespace surface_kind {
// Curves of a sketch and the sketch's plane.
struct Path2d {
  std::vector<kernel::traits::ProfileCurve> curves;
  kernel::traits::Placement placement;
  bool operator==(const Path2d&) const = default;
};
// Swept along the plane's normal from `start` to `end` (distances along the normal as computed).
struct Extrude {
  Path2d path;
  double start = 0;
  double end = 0;
  bool operator==(const Extrude&) const = default;
};
// About the axis through the point along the direction, both in the sketch plane; the angle in radians.
struct Revolve {
  Path2d path;
  kernel::traits::Point2 axis_point;
  kernel::traits::Point2 axis_direction;
  double angle = 0;
  bool operator==(const Revolve&) const = default;
};
struct SweepAlongPath2d {
  Path2d profile;
  Path2d path;
  SweepOrientation orientation = SweepOrientation::Perpendicular;
  bool operator==(const SweepAlongPath2d&) const = default;
};
struct SweepAlongPath3d {
  Path2d profile;
  std::vector<kernel::traits::SpaceCurve> path;
  SweepOrientation orientation = SweepOrientation::Perpendicular;
  bool operator==(const SweepAlongPath3d&) const = default;
};
struct Loft {
  std::vector<Path2d> sections;
  bool ruled = false;
  bool closed = false;
  bool operator==(const Loft&) const = default;
};
// One face per region.
struct Patch {
  kernel::traits::ProfileInput profile;
  bool operator==(const Patch&) const = default;
};
}  // namespace surface_kind

using SurfaceFromCurves = std::variant<surface_kind::Extrude, surface_kind::Revolve, surface_kind::SweepAlongPath2d,
                                       surface_kind::SweepAlongPath3d, surface_kind::Loft, surface_kind::Patch>;

// The bound kind and the three lists a request is sent as.
struct SurfaceCall {
  std::int32_t kind = 0;
  CurveStream first;
  CurveStream second;
  std::vector<double> numbers;
  bool operator==(const SurfaceCall&) const = default;
};
Built<SurfaceCall> surface_call(const SurfaceFromCurves& request);

// Origins by the solid-sweep rule: faces from their curve (profile, section or region), caps.
Built<ShapeWithOrigins> surface_from_curves(const SurfaceFromCurves& request);

namespace surface_edit_kind {
using Indices = std::vector<std::uint32_t>;
struct PatchFromEdges { Indices edges; bool operator==(const PatchFromEdges&) const = default; };
struct Ruled {
  Indices edges;
  double length = 0;
  double angle_degrees = 0;
  bool tangent = false;
  bool operator==(const Ruled&) const = default;
};
struct Offset { Indices faces; double distance = 0; bool operator==(const Offset&) const = default; };
struct Extract { Indices faces; bool operator==(const Extract&) const = default; };
enum class KeepSide : std::uint8_t { Both, NormalSide, OppositeSide };
struct TrimByPlane {
  kernel::traits::Placement plane;
  KeepSide side = KeepSide::Both;
  bool operator==(const TrimByPlane&) const = default;
};
struct Untrim { Indices faces; bool operator==(const Untrim&) const = default; };
struct Extend { Indices faces; double length = 0; bool operator==(const Extend&) const = default; };
struct Stitch { Indices faces; double tolerance = 0; bool operator==(const Stitch&) const = default; };
struct Unstitch { Indices faces; bool operator==(const Unstitch&) const = default; };
struct SplitByPlane {
  Indices faces;
  kernel::traits::Placement plane;
  bool operator==(const SplitByPlane&) const = default;
};
struct Remove { Indices faces; bool operator==(const Remove&) const = default; };
// `as_solids`: the closed shells made solids; otherwise the open shells and faces.
struct ClosedShells { bool as_solids = true; bool operator==(const ClosedShells&) const = default; };
struct ReverseNormal { Indices faces; bool operator==(const ReverseNormal&) const = default; };
}  // namespace surface_edit_kind

using SurfaceEdit =
    std::variant<surface_edit_kind::PatchFromEdges, surface_edit_kind::Ruled, surface_edit_kind::Offset,
                 surface_edit_kind::Extract, surface_edit_kind::TrimByPlane, surface_edit_kind::Untrim,
                 surface_edit_kind::Extend, surface_edit_kind::Stitch, surface_edit_kind::Unstitch,
                 surface_edit_kind::SplitByPlane, surface_edit_kind::Remove, surface_edit_kind::ClosedShells,
                 surface_edit_kind::ReverseNormal>;

struct EditedSurface {
  ShapeWithOrigins result;
  bool flag = false;  // a closed shell became a solid
};

// The bound code, indices and numbers a request is sent as.
struct SurfaceEditCall {
  std::uint32_t code = 0;
  std::vector<std::int32_t> indices;
  std::vector<double> numbers;
  bool operator==(const SurfaceEditCall&) const = default;
};
SurfaceEditCall surface_edit_call(const SurfaceEdit& request);
// History pair to origin: kind 0 the body face, kind 2 by the code, anything else none.
FaceOrigin surface_edit_origin(std::uint32_t code, kernel::bridge::HistoryPair pair);

Built<EditedSurface> surface_edit(const ShapeHandle& body, const SurfaceEdit& request);

// The patch stream of the grids: count, then per grid its rows, its columns and its points in order.
Built<CurveStream> encode_patches(std::span<const kernel::traits::PatchGrid> grids);

// Faces from their grid (`FromProfile`, the grid's position); the flag is set when a solid was made.
// Not under the kernel lock.
Built<EditedSurface> form_to_solid(std::span<const kernel::traits::PatchGrid> grids, double tolerance);

}  // namespace vx::kernel::adapter
