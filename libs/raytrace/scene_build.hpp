#pragma once
// Building the trace scene from a display mesh: the visible triangles with their shading normals and
// materials, reordered by the hierarchy, and the scene's bounds and offsets.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "raytrace/trace_records.hpp"

namespace vx::raytrace {

// The viewport's display mesh as the renderers read it.
struct SceneMesh {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;  // per vertex; may be shorter than positions
  std::vector<std::uint32_t> indices;         // three per triangle
  std::vector<std::uint32_t> triangle_ids;    // one per triangle, or empty
};
using SharedSceneMesh = std::shared_ptr<const SceneMesh>;

// Hidden triangles have slot -1; ids beyond the slot map use slot 0; slots beyond the materials use the
// last one; an empty material list gives the default grey plastic. Degenerate and badly indexed
// triangles are left out.
TraceScene build_trace_scene(const SceneMesh& mesh, const std::vector<std::int32_t>& slot_map,
                             std::vector<RenderMaterial> materials, std::vector<SharedMapSet> map_sets);

}  // namespace vx::raytrace
