/*
 * Translates surface requests held in variants into numeric calls for the kernel, runs them and
 * maps the history to face origins. A visitor per variant picks the operation's code and lays out
 * indices and numbers in the order the bound call reads them, so that order is a contract with the
 * kernel side. Encoding happens first and can refuse a request before the kernel is involved. The
 * request's variant position picks the failure text, while the code picks the kernel operation;
 * the two numberings differ and must not be mixed.
 */
#include "kernel/adapter/adapter_surfaces.hpp"

#include <numbers>

#include "kernel/adapter/bound_ops_surfaces.hpp"
#include "kernel/adapter/kernel_lock.hpp"
#include "kernel/adapter/messages.hpp"
#include "kernel/adapter/streams.hpp"

namespace vx::kernel::adapter {

namespace bridge = kernel::bridge;
namespace k = surface_edit_kind;
namespace sk = surface_kind;

namespace {

namespace edit_text {
// Indexed by the position of the alternative in SurfaceEdit, not by the code CallOf gives. A new
// alternative needs its text at the same position, or later edits report the wrong failure and the
// last one reads past the end.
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
// Indexed by the position in SurfaceFromCurves. The sweep text appears twice because the 2D and 3D
// path sweeps are separate alternatives, though both become kind 2.
inline constexpr Message surface_failed[] = {
    {"extrusion surfacique impossible", "surface extrude failed"},
    {"revolution surfacique impossible", "surface revolve failed"},
    {"balayage surfacique impossible", "surface sweep failed"},
    {"balayage surfacique impossible", "surface sweep failed"},
    {"lissage surfacique impossible", "surface loft failed"},
    {"piece impossible", "patch failed"},
};
inline constexpr Message loft_needs_two_sections{"le lissage demande au moins deux sections",
                                                 "a loft needs at least two sections"};
inline constexpr Message empty_form{"forme vide", "empty form"};
inline constexpr Message incomplete_patch{"carreau incomplet", "incomplete patch"};
inline constexpr Message form_failed{"conversion de la forme impossible", "form conversion failed"};
}  // namespace edit_text

void push_point(std::vector<double>& numbers, const Point3& p) { numbers.insert(numbers.end(), {p.x, p.y, p.z}); }

double orientation_flag(SweepOrientation orientation) {
  return orientation == SweepOrientation::Parallel ? 1.0 : 0.0;
}

// Builds the kind, the first and second curve streams and the loose numbers of a surface call. An
// error from an encoder is passed on unchanged, so its own message reaches the caller.
struct SurfaceCallOf {
  Built<SurfaceCall> operator()(const sk::Extrude& r) const {
    auto stream = encode_path_2d(r.path.curves, r.path.placement);
    if (!stream) return std::unexpected(std::move(stream.error()));
    SurfaceCall call{0, std::move(*stream), {}, {}};
    // Five numbers: the placement's normal as extrusion direction, then start and end.
    push_point(call.numbers, placement_normal(r.path.placement));
    call.numbers.insert(call.numbers.end(), {r.start, r.end});
    return call;
  }
  Built<SurfaceCall> operator()(const sk::Revolve& r) const {
    auto stream = encode_path_2d(r.path.curves, r.path.placement);
    if (!stream) return std::unexpected(std::move(stream.error()));
    SurfaceCall call{1, std::move(*stream), {}, {}};
    // The axis is given relative to the path's placement and is placed in space here, the point
    // and the direction by different functions. The angle follows unconverted, unlike the degrees
    // in Ruled.
    push_point(call.numbers, place_point(r.path.placement, r.axis_point));
    push_point(call.numbers, place_vector(r.path.placement, r.axis_direction));
    call.numbers.push_back(r.angle);
    return call;
  }
  Built<SurfaceCall> operator()(const sk::SweepAlongPath2d& r) const {
    auto profile = encode_path_2d(r.profile.curves, r.profile.placement);
    if (!profile) return std::unexpected(std::move(profile.error()));
    auto path = encode_path_2d(r.path.curves, r.path.placement);
    if (!path) return std::unexpected(std::move(path.error()));
    // The profile goes first and the path second. The 3D variant below uses the same kind and
    // order, with only the path's encoder differing.
    return SurfaceCall{2, std::move(*profile), std::move(*path), {orientation_flag(r.orientation)}};
  }
  Built<SurfaceCall> operator()(const sk::SweepAlongPath3d& r) const {
    auto profile = encode_path_2d(r.profile.curves, r.profile.placement);
    if (!profile) return std::unexpected(std::move(profile.error()));
    auto path = encode_path_3d(r.path);
    if (!path) return std::unexpected(std::move(path.error()));
    return SurfaceCall{2, std::move(*profile), std::move(*path), {orientation_flag(r.orientation)}};
  }
  Built<SurfaceCall> operator()(const sk::Loft& r) const {
    if (r.sections.size() < 2) return std::unexpected(failed(edit_text::loft_needs_two_sections));
    // The first stream opens with the number of sections, followed by the sections' streams end to
    // end. The numbers are the ruled and closed flags, in that order.
    SurfaceCall call{3, {static_cast<double>(r.sections.size())}, {}, {r.ruled ? 1.0 : 0.0, r.closed ? 1.0 : 0.0}};
    for (const sk::Path2d& section : r.sections) {
      auto stream = encode_path_2d(section.curves, section.placement);
      if (!stream) return std::unexpected(std::move(stream.error()));
      call.first.insert(call.first.end(), stream->begin(), stream->end());
    }
    return call;
  }
  Built<SurfaceCall> operator()(const sk::Patch& r) const {
    auto stream = encode_regions(r.profile.regions, r.profile.placement);
    if (!stream) return std::unexpected(std::move(stream.error()));
    return SurfaceCall{4, std::move(*stream), {}, {}};
  }
};

std::vector<std::int32_t> signed_indices(const k::Indices& indices) {
  return {indices.begin(), indices.end()};
}

// Appends six numbers: the origin, then the normal as the cross product of the axes. For x (1, 0,
// 0) and y (0, 1, 0) the normal is (0, 0, 1).
void push_plane(std::vector<double>& numbers, const kernel::traits::Placement& plane) {
  const Point3 x = plane.x_axis;
  const Point3 y = plane.y_axis;
  numbers.insert(numbers.end(), {plane.origin.x, plane.origin.y, plane.origin.z, x.y * y.z - x.z * y.y,
                                 x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x});
}

// The codes follow neither the order of these overloads nor that of the failure texts: Extract is
// 13, for instance. surface_edit_origin tests some of these codes, so renumbering one means
// changing it there too.
struct CallOf {
  SurfaceEditCall operator()(const k::PatchFromEdges& r) const { return {0, signed_indices(r.edges), {}}; }
  SurfaceEditCall operator()(const k::Ruled& r) const {
    return {1, signed_indices(r.edges),
            {r.length, r.angle_degrees * std::numbers::pi / 180.0, r.tangent ? 1.0 : 0.0}};
  }
  SurfaceEditCall operator()(const k::Offset& r) const { return {2, signed_indices(r.faces), {r.distance}}; }
  SurfaceEditCall operator()(const k::Extract& r) const { return {13, signed_indices(r.faces), {}}; }
  SurfaceEditCall operator()(const k::TrimByPlane& r) const {
    // No indices are sent; the plane's six numbers and the side make seven.
    SurfaceEditCall call{3, {}, {}};
    push_plane(call.numbers, r.plane);
    constexpr double sides[] = {0.0, 1.0, 2.0};
    // The enumerator's value is the table index, so the sides must stay numbered 0 to 2 and a new
    // one needs an entry.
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
  // One request serves two codes, 9 when solids are wanted and 10 otherwise, yet both share a
  // single failure text.
  SurfaceEditCall operator()(const k::ClosedShells& r) const { return {r.as_solids ? 9u : 10u, {}, {}}; }
  SurfaceEditCall operator()(const k::ReverseNormal& r) const { return {8, signed_indices(r.faces), {}}; }
};

}  // namespace

Built<SurfaceCall> surface_call(const SurfaceFromCurves& request) { return std::visit(SurfaceCallOf{}, request); }

// Curves are encoded before the lock is taken, so a bad path is refused without waiting. The
// kernel call and the conversion of its result then run under one hold of the lock.
Built<ShapeWithOrigins> surface_from_curves(const SurfaceFromCurves& request) {
  auto call = surface_call(request);
  if (!call) return std::unexpected(std::move(call.error()));
  const Message& failure = edit_text::surface_failed[request.index()];
  return with_kernel_lock([&] {
    return convert_result(bound_ops::surface(call->kind, call->first, call->second, call->numbers),
                          OriginRule::SolidSweep, failure);
  });
}

SurfaceEditCall surface_edit_call(const SurfaceEdit& request) { return std::visit(CallOf{}, request); }

// Maps one history pair to an origin. A negative index or a kind other than 0 and 2 gives the
// default origin; kind 0 is a face of the body whatever the code.
FaceOrigin surface_edit_origin(std::uint32_t code, bridge::HistoryPair pair) {
  if (pair.index < 0) return {};
  const auto index = static_cast<std::uint64_t>(pair.index);
  if (pair.kind == 0) return {FaceOriginTag::FromBody, index};
  if (pair.kind != 2) return {};
  // For kind 2 the code decides what the index counts: edges for the ruled surface (1), offset
  // faces for offset and extract (2 and 13), and profile parts for the rest. With code 13, the
  // pair of kind 2 and index 4 becomes FromOffset 4.
  if (code == 1) return {FaceOriginTag::FromEdge, index};
  if (code == 2 || code == 13) return {FaceOriginTag::FromOffset, index};
  return {FaceOriginTag::FromProfile, index};
}

Built<EditedSurface> surface_edit(const ShapeHandle& body, const SurfaceEdit& request) {
  if (is_empty_shape(body)) return std::unexpected(BuildError::empty_solid());
  const SurfaceEditCall call = surface_edit_call(request);
  const Message& failure = edit_text::edit_failed[request.index()];
  // Only the kernel call is under the lock; the history is mapped afterwards from the result held
  // here.
  auto result =
      with_kernel_lock([&] { return bound_ops::trim_faces(call.code, body, call.indices, call.numbers); });
  if (!result) return std::unexpected(failed(failure));
  // A call can succeed and still leave an empty shape, which is reported like an empty input and
  // not with the operation's text.
  if (is_empty_shape(result->result.shape)) return std::unexpected(BuildError::empty_solid());
  EditedSurface out{{std::move(result->result.shape), {}}, result->flag};
  // Each pair gives one origin, default ones included, so origins keep the positions of the
  // history.
  out.result.origins.reserve(result->result.history.size());
  for (const bridge::HistoryPair& pair : result->result.history)
    out.result.origins.push_back(surface_edit_origin(call.code, pair));
  return out;
}

// Writes the number of grids, then for each its rows, columns and points. One grid of 2 by 3 needs
// 6 points and gives 1 + 2 + 18 = 21 numbers.
Built<CurveStream> encode_patches(std::span<const kernel::traits::PatchGrid> grids) {
  if (grids.empty()) return std::unexpected(failed(edit_text::empty_form));
  CurveStream stream{static_cast<double>(grids.size())};
  for (const kernel::traits::PatchGrid& grid : grids) {
    // The product is formed in 64 bits, so large dimensions do not wrap to a small number that
    // happens to match. A mismatch must be refused, because the stream carries rows and columns
    // but no point count.
    if (grid.points.size() != std::uint64_t{grid.rows} * grid.columns) {
      return std::unexpected(failed(edit_text::incomplete_patch));
    }
    stream.insert(stream.end(), {static_cast<double>(grid.rows), static_cast<double>(grid.columns)});
    for (const Point3& p : grid.points) push_point(stream, p);
  }
  return stream;
}

// Unlike surface_edit it takes no kernel lock here, and its origins come from the ProfileOnly
// rule, not from surface_edit_origin. The flag of the result is handed on as it came.
Built<EditedSurface> form_to_solid(std::span<const kernel::traits::PatchGrid> grids, double tolerance) {
  auto stream = encode_patches(grids);
  if (!stream) return std::unexpected(std::move(stream.error()));
  auto result = bound_ops::form_solid(*stream, tolerance);
  if (!result) return std::unexpected(failed(edit_text::form_failed));
  if (is_empty_shape(result->result.shape)) return std::unexpected(BuildError::empty_solid());
  EditedSurface out{{std::move(result->result.shape), {}}, result->flag};
  out.result.origins = map_origins(OriginRule::ProfileOnly, result->result.history);
  return out;
}

}  // namespace vx::kernel::adapter
