#pragma once
// The model faces and edges of the view selection as indices into the evaluated topology's lists.
#include <cstddef>
#include <span>
#include <vector>

#include "tessellate/model_pick.hpp"

namespace vx::app {

// The face picks whose index is below `face_count`, in selection order, a face picked twice given twice.
std::vector<std::size_t> picked_face_indices(std::span<const tessellate::ModelPick> picks, std::size_t face_count);
// The edge picks whose index is below `edge_count`, in selection order.
std::vector<std::size_t> picked_edge_indices(std::span<const tessellate::ModelPick> picks, std::size_t edge_count);

}  // namespace vx::app
