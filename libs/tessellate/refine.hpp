#pragma once
// View-dependent refinement of a part's display mesh: faces that are visible and large on screen are
// re-meshed finer, faces that shrank go coarser or back to the base mesh, within triangle budgets.
// Each re-meshed face is a patch; every step composes a new mesh from the base mesh and the patches.
//
// Level L meshes at base_deflection x 0.5^L (angle 0.5 rad from level 0 up, 1.0 rad below); level 0 is
// the base mesh, which is where a face without a patch sits.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/adapter_display.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::tessellate {

// The bounds of refinement. The defaults are the program's; tests shrink them to reach each rule.
struct RefineBudgets {
  std::uint64_t part_triangles = 4'000'000;  // in a part's composed mesh
  std::uint64_t patch_triangles = 250'000;   // in one face's patch
  std::uint64_t step_triangles = 1'000'000;  // produced by one step
  std::size_t chunk = 64;                    // requests between two budget checks
};

// The kernel's meshing object for one shape: its faces numbered as the display mesh's triangle_faces,
// each meshable at any deflection. Owned by one refinement worker; never shared between threads.
class FaceRefiner {
 public:
  virtual ~FaceRefiner() = default;
  virtual std::uint64_t face_count() const = 0;
  // The listed faces, in that order, with one (vertices, triangles, edges, silhouettes) count record
  // per face; `angle` in radians.
  virtual std::expected<kernel::adapter::RefinedArrays, BindingError> mesh_faces(std::span<const std::int32_t> faces,
                                                                           double deflection, double angle) = 0;
  // A refiner over the first `kept` faces of this one followed by every face of `added`.
  virtual std::expected<std::unique_ptr<FaceRefiner>, BindingError> combine(std::uint64_t kept,
                                                                          const FaceRefiner* added) const = 0;
};

using RefinerPtr = std::unique_ptr<FaceRefiner>;

// A refiner over the kernel's shape; OperationFailed when the kernel cannot build one.
std::expected<RefinerPtr, BindingError> kernel_refiner(const kernel::adapter::ShapeHandle& shape);

struct FreshSeed {
  RefinerPtr refiner;
  double deflection = 0.0;
};
// The shape changed only after its first `kept_faces` faces, which `added`'s faces now follow.
struct UpdateSeed {
  RefinerPtr added;  // may be null
  std::uint64_t kept_faces = 0;
};
using RefineSeed = std::variant<FreshSeed, UpdateSeed>;

struct RefineView {
  std::array<std::array<float, 4>, 4> view_projection{};  // four columns; visible: -w <= x, y <= w, 0 <= z <= w
  std::array<float, 3> eye{};
  float fov_y = 0.0f;  // full vertical angle, radians
  float height = 0.0f; // viewport height, pixels
  float near = 0.0f;   // smallest distance used for the pixel size
  std::uint32_t projection = 0;  // 1 orthographic, anything else perspective
  float ortho_pixel = 0.0f;      // model units per pixel in an orthographic view
  bool operator==(const RefineView&) const = default;
};

struct FaceSpan {
  std::uint64_t vertex_start = 0, vertex_end = 0;
  std::uint64_t triangle_start = 0, triangle_end = 0;
  std::uint64_t edge_start = 0, edge_end = 0;
  std::uint64_t silhouette_start = 0, silhouette_end = 0;
  std::array<float, 3> box_min{}, box_max{};
  bool operator==(const FaceSpan&) const = default;
};

struct FacePatch {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::uint32_t> triangles;  // vertex indices local to the patch
  std::vector<std::array<std::uint32_t, 2>> edges;
  std::vector<std::array<std::uint32_t, 4>> silhouettes;
  std::int8_t level = 0;
  bool operator==(const FacePatch&) const = default;
};

struct RefineState {
  std::vector<std::array<std::uint32_t, 2>> edges_by_face;
  std::vector<std::array<std::uint32_t, 4>> silhouettes_by_face;
  std::vector<FaceSpan> faces;
  SharedDisplayMesh mesh;
  std::map<std::uint64_t, FacePatch> patches;
  std::map<std::uint64_t, std::int8_t> caps;  // the highest level a face may be meshed at
  RefinerPtr refiner;
  double base_deflection = 0.0;
};

// A refiner for the shape and the deflection its display mesh is made at.
std::expected<RefineSeed, BindingError> prepare_display_mesh(const kernel::adapter::ShapeHandle& shape);

RefineState new_refine_state(RefinerPtr refiner, double base_deflection, SharedDisplayMesh mesh);

struct RebuiltState {
  RefineState state;
  std::optional<SharedDisplayMesh> mesh;  // composed when patches survived
};
// Consumes the old state. None when an update's refiner cannot be built; the caller then waits for a
// fresh seed.
std::optional<RebuiltState> rebuild_refine_state(RefineState old, RefineSeed seed, SharedDisplayMesh mesh);

// The base mesh changed, its faces did not; composed when patches exist.
std::optional<SharedDisplayMesh> set_refine_mesh(RefineState& state, SharedDisplayMesh mesh);

struct RefineStep {
  SharedDisplayMesh mesh;
  bool more = false;  // the step stopped at its budget; another call goes on
};
std::optional<RefineStep> refine_step(RefineState& state, std::span<const RefineView> views,
                                      const RefineBudgets& budgets = {});

DisplayMesh compose_refined_mesh(const RefineState& state);

// The level at which a face's deflection is at most half a pixel of size `pixel`, within -3 .. 12.
int view_level(double base_deflection, double pixel);
// The highest level that keeps a face of `base_triangles` triangles under the patch limit.
int triangle_level_cap(std::uint64_t base_triangles, std::uint64_t patch_limit = RefineBudgets{}.patch_triangles);

}  // namespace vx::tessellate
