#pragma once
// The front door of the mesher: one solid of the kernel to a tetrahedral finite-element mesh of 4- or
// 10-node elements. Nothing is kept between calls; a call shares nothing with another, so the
// bodies of a study are meshed at the same time, one call per body.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/mesher/options.hpp"
#include "quorlax/mesher/skin.hpp"
#include "quorlax/mesher/volume.hpp"

namespace vx::quorlax {

struct MeshError {
  enum class Kind : std::uint8_t {
    UnrecoveredTriangles = 0,  // count, and a point near one of them
    DuplicateSkinPoint = 1,
    OpenSkin = 2,
    Cancelled = 3,
    TooLarge = 4,  // the size field asks for more elements than memory holds
    Internal = 5,  // a broken invariant of the mesher
  };
  Kind kind = Kind::Internal;
  std::size_t count = 0;
  Point point{};
  i18n::TextPair detail;  // TooLarge and Internal
  std::uint32_t face = kNone;  // UnrecoveredTriangles: the B-rep face the point lies on
  bool operator==(const MeshError&) const = default;
};

// The user's text: French only for the four kinds of the pipeline, a pair for the other two. Unrecovered
// triangles name the face they lie on when `face_names` has a name for it.
i18n::TextPair mesh_error_text(const MeshError& error, std::span<const std::string> face_names = {});

// The skin's volume by the divergence theorem (positive for an outward skin).
double skin_volume(const Skin& skin);
// Elements the size field would ask for inside the skin, by sampling it on a grid of the skin's box.
double estimated_element_count(const Skin& skin, const SizeField& size);

// Size field, surface, volume stage, FemMesh assembly and, when asked, second-order nodes.
std::expected<FemMesh, MeshError> run_pipeline(const Skin& skin, const MeshOptions& options, bool quadratic,
                                               const CancelFn& cancel);

// The linear deflection of the first tessellation (later tries are 4 and 16 times coarser).
double base_deflection(const MeshOptions& options, const std::optional<std::array<double, 6>>& bounds);

// The distinct end points of the solid's B-rep edges.
std::expected<std::vector<Point>, i18n::TextPair> shape_vertex_points(const kernel::bridge::ShapeHandle& shape);

// `face_names`: the user's names of the solid's faces by B-rep face index, for the error texts.
std::expected<FemMesh, i18n::TextPair> mesh_solid(const kernel::bridge::ShapeHandle& shape,
                                                  std::span<const Point> vertex_points, const MeshOptions& options,
                                                  bool quadratic, const CancelFn& cancel,
                                                  std::span<const std::string> face_names = {});

}  // namespace vx::quorlax
