#pragma once
// Surface edits of sheet bodies through the adapter, run one at a time under the kernel lock.
#include <cstdint>
#include <variant>
#include <vector>

#include "kernel-occt/adapter.hpp"
#include "kernel-traits/profile_input.hpp"

namespace vx::kernel_occt {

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
  kernel_traits::Placement plane;
  KeepSide side = KeepSide::Both;
  bool operator==(const TrimByPlane&) const = default;
};
struct Untrim { Indices faces; bool operator==(const Untrim&) const = default; };
struct Extend { Indices faces; double length = 0; bool operator==(const Extend&) const = default; };
struct Stitch { Indices faces; double tolerance = 0; bool operator==(const Stitch&) const = default; };
struct Unstitch { Indices faces; bool operator==(const Unstitch&) const = default; };
struct SplitByPlane {
  Indices faces;
  kernel_traits::Placement plane;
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

}  // namespace vx::kernel_occt
