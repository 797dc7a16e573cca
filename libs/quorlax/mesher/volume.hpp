#pragma once
// The volume stage: fills the closed surface mesh of one solid with tetrahedra. Delaunay
// tetrahedralisation of the surface points, conformity rounds until every surface triangle is a
// face, inside/outside classification, refinement by the size field, and the output renumbering.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <vector>

#include "quorlax/mesher/cancel.hpp"
#include "quorlax/mesher/delaunay.hpp"
#include "quorlax/mesher/size_field.hpp"
#include "quorlax/mesher/surface.hpp"
#include "quorlax/mesher/trace.hpp"

namespace vx::quorlax {

struct VolumeMesh {
  std::vector<Point> points;  // the surface points first, in surface order, then interior points
  std::vector<std::array<std::uint32_t, 4>> tets;  // positively oriented
  SurfaceMesh skin;  // the final surface, after the Steiner points of recovery
  std::uint64_t steiner_points = 0;
};

struct VolumeError {
  enum class Kind : std::uint8_t { RecoveryFailed = 0, InsertionFailed = 1, SkinNotClosed = 2, Cancelled = 3, Broken = 4 };
  Kind kind = Kind::InsertionFailed;
  std::uint64_t missing = 0;  // RecoveryFailed: triangles still missing
  Point near{};               // RecoveryFailed: a point near one of them
  std::uint32_t face = kNone;  // RecoveryFailed: the B-rep face of that triangle
  bool operator==(const VolumeError&) const = default;
};

// One attempt on the given surface.
std::expected<VolumeMesh, VolumeError> mesh_volume_once(const SurfaceMesh& skin, const SkinProjector& geometry,
                                                        const SizeField& size, const CancelFn& cancel);
std::expected<VolumeMesh, VolumeError> mesh_volume(const SurfaceMesh& skin, const SkinProjector& geometry,
                                                   const SizeField& size, const CancelFn& cancel);

// Rounds of skin flips, face recovery and Steiner points until every live surface triangle is a face
// of the mesh (surface point i is vertex i + 4). `stage_start`: the volume stage's start, from which
// the rounds' trace lines count, as its later lines do.
std::expected<void, VolumeError> make_conforming(DelaunayMesh& mesh, WorkingSurface& skin, const SkinProjector& geometry,
                                                 std::uint64_t budget, const CancelFn& cancel,
                                                 std::uint64_t& steiner, trace::Clock::time_point stage_start);

}  // namespace vx::quorlax
