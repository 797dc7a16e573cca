#pragma once
// Installing a mesh without summing its face areas, for a view that never reads them (the results skin,
// made again for every solve). Apart from viewport.hpp, which most of the program includes.
#include <memory>

#include "render/viewport.hpp"

namespace vx::render {

enum class FaceAreas { Summed, Skipped };

// `set_scene_mesh` and `set_scene_mesh_fitted`, the face areas left empty when skipped.
void set_scene_mesh(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh, FaceAreas areas);
void set_scene_mesh_fitted(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh, FaceAreas areas);

}  // namespace vx::render
