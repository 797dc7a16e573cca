#pragma once
// While a Stitch dialog is open: the edges of the faces it joins over the part view, 2.5 points wide,
// the free ones in the danger red and those two of the faces already share in the success green.
#include <vector>

#include "app/dialogs/dialog_geometry.hpp"
#include "pennox/core/shapes.hpp"

namespace vx::features {
struct BodyTopology;
}
namespace vx::pennox {
class Ui;
}

namespace vx::gui::dialogs {

std::vector<pennox::Shape> stitch_edge_shapes(const features::BodyTopology& topology, const std::vector<app::StitchEdge>& edges,
                                              const render::OrbitCamera& camera, const render::ScreenRect& view,
                                              pennox::Color free, pennox::Color shared);

void stitch_edges_overlay(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view);

}  // namespace vx::gui::dialogs
