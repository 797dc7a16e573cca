#pragma once
// Turns the linear mesh into 10-node tetrahedra: one node at the middle of every element edge,
// shared around the edge, moved onto the B-rep edge or face it lies on; elements folded by that move
// get straight edges back.
#include <cstddef>
#include <expected>

#include "pennox/i18n/text.hpp"
#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/mesher/surface.hpp"

namespace vx::quorlax {

// The number of elements straightened, or the mesh's broken invariant (the mesh is then unchanged).
std::expected<std::size_t, i18n::TextPair> make_quadratic(FemMesh& mesh, const SurfaceMesh& surface,
                                                          const SkinProjector& projector);

}  // namespace vx::quorlax
