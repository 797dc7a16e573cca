#pragma once
// The construction geometry over the part view, as shapes in screen points: each plane a translucent
// orange quadrilateral with its outline and its name, each axis a dashed line cut 32 points outside the
// view, each point a small disc with its name, each coordinate system its triad, and the selected path
// construction's path in orange.
#include <functional>
#include <string_view>
#include <vector>

#include "app/interaction/construction_overlay.hpp"
#include "gui/kit/cap_fill.hpp"
#include "pennox/core/shapes.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::app {
struct AppState;
}
namespace vx::pennox {
class Ui;
}

namespace vx::gui::dialogs {

inline constexpr pennox::Color kConstructionOrange = kit::kPickOrange;

struct ConstructionLook {
  pennox::Color selected;  // an item selected in the tree
  pennox::Color plain;     // the others
  pennox::FontId font;     // names, 11 points
  std::function<pennox::Vec2(pennox::FontId, std::string_view)> measure;
  double frame_axis = 7.2;  // a coordinate system's axis length in the model
};

struct ConstructionShapes {
  kit::FillMesh fills;  // the planes' insides, painted first
  std::vector<pennox::Shape> shapes;
};

// A plane with a corner on or behind the eye is left out: its quadrilateral would show mirrored.
ConstructionShapes construction_overlay_shapes(const app::ConstructionScene& scene, const render::OrbitCamera& camera,
                                               const render::ScreenRect& view, const ConstructionLook& look);

// Over the part view every frame, in the part workspace.
void paint_construction_overlay(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view);
// The same over any view of the part, through that view's camera (the Form view's).
void paint_construction_geometry(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view,
                                 const render::OrbitCamera& camera);

}  // namespace vx::gui::dialogs
