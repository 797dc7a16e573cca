#include "kernel-occt/adapter_surfaces.hpp"

#include <numbers>

#include "kernel-occt/kernel_lock.hpp"
#include "kernel-occt/messages.hpp"
#include "kernel/model/surface_edit.hpp"

namespace vx::kernel_occt {

namespace bridge = kernel::bridge;
namespace k = surface_edit_kind;

namespace {

namespace edit_text {
inline constexpr Message edit_failed[] = {
    {"piece sur aretes impossible", "patch from edges failed"},
    {"surface reglee impossible", "ruled surface failed"},
    {"decalage de surface impossible", "offset surface failed"},
    {"extraction de surface impossible", "surface extraction failed"},
    {"ajustement impossible", "trim failed"},
    {"desajustement impossible", "untrim failed"},
    {"prolongement impossible", "extend failed"},
    {"couture impossible", "stitch failed"},
    {"decousure impossible", "unstitch failed"},
    {"scission impossible", "split failed"},
    {"retrait de surface impossible", "surface removal failed"},
    {"separation des coques fermees impossible", "closed shells failed"},
    {"inversion de normale impossible", "reverse normal failed"},
};
}  // namespace edit_text

std::vector<std::int32_t> signed_indices(const k::Indices& indices) {
  return {indices.begin(), indices.end()};
}

void push_plane(std::vector<double>& numbers, const kernel_traits::Placement& plane) {
  const Point3 x = plane.x_axis;
  const Point3 y = plane.y_axis;
  numbers.insert(numbers.end(), {plane.origin.x, plane.origin.y, plane.origin.z, x.y * y.z - x.z * y.y,
                                 x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x});
}

struct CallOf {
  SurfaceEditCall operator()(const k::PatchFromEdges& r) const { return {0, signed_indices(r.edges), {}}; }
  SurfaceEditCall operator()(const k::Ruled& r) const {
    return {1, signed_indices(r.edges),
            {r.length, r.angle_degrees * std::numbers::pi / 180.0, r.tangent ? 1.0 : 0.0}};
  }
  SurfaceEditCall operator()(const k::Offset& r) const { return {2, signed_indices(r.faces), {r.distance}}; }
  SurfaceEditCall operator()(const k::Extract& r) const { return {13, signed_indices(r.faces), {}}; }
  SurfaceEditCall operator()(const k::TrimByPlane& r) const {
    SurfaceEditCall call{3, {}, {}};
    push_plane(call.numbers, r.plane);
    constexpr double sides[] = {0.0, 1.0, 2.0};
    call.numbers.push_back(sides[static_cast<std::size_t>(r.side)]);
    return call;
  }
  SurfaceEditCall operator()(const k::Untrim& r) const { return {4, signed_indices(r.faces), {}}; }
  SurfaceEditCall operator()(const k::Extend& r) const { return {5, signed_indices(r.faces), {r.length}}; }
  SurfaceEditCall operator()(const k::Stitch& r) const { return {6, signed_indices(r.faces), {r.tolerance}}; }
  SurfaceEditCall operator()(const k::Unstitch& r) const { return {7, signed_indices(r.faces), {}}; }
  SurfaceEditCall operator()(const k::SplitByPlane& r) const {
    SurfaceEditCall call{11, signed_indices(r.faces), {}};
    push_plane(call.numbers, r.plane);
    return call;
  }
  SurfaceEditCall operator()(const k::Remove& r) const { return {12, signed_indices(r.faces), {}}; }
  SurfaceEditCall operator()(const k::ClosedShells& r) const { return {r.as_solids ? 9u : 10u, {}, {}}; }
  SurfaceEditCall operator()(const k::ReverseNormal& r) const { return {8, signed_indices(r.faces), {}}; }
};

}  // namespace

SurfaceEditCall surface_edit_call(const SurfaceEdit& request) { return std::visit(CallOf{}, request); }

FaceOrigin surface_edit_origin(std::uint32_t code, bridge::HistoryPair pair) {
  if (pair.index < 0) return {};
  const auto index = static_cast<std::uint64_t>(pair.index);
  if (pair.kind == 0) return {FaceOriginTag::FromBody, index};
  if (pair.kind != 2) return {};
  if (code == 1) return {FaceOriginTag::FromEdge, index};
  if (code == 2 || code == 13) return {FaceOriginTag::FromOffset, index};
  return {FaceOriginTag::FromProfile, index};
}

Built<EditedSurface> surface_edit(const ShapeHandle& body, const SurfaceEdit& request) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  const SurfaceEditCall call = surface_edit_call(request);
  const Message& failure = edit_text::edit_failed[request.index()];
  std::uint8_t flag = 0;
  auto result = with_kernel_lock([&] {
    bool ok = false;
    kernel::model::FaceHistory history;
    kernel::model::Shape shape =
        kernel::model::vextrel_trim_faces(call.code, body.read(), call.indices, call.numbers, history, flag, ok);
    return bridge::wrap_shape_with_history(std::move(shape), ok, std::move(history));
  });
  if (!result) return std::unexpected(failed(failure));
  if (is_empty_shape(result->shape)) return std::unexpected(BuildError::empty_solid());
  EditedSurface out{{std::move(result->shape), {}}, flag != 0};
  out.result.origins.reserve(result->history.size());
  for (const bridge::HistoryPair& pair : result->history)
    out.result.origins.push_back(surface_edit_origin(call.code, pair));
  return out;
}

}  // namespace vx::kernel_occt
