#pragma once
// Faces tinted over the part view while a dialog shows its effect before it is applied: a Combine's target
// and tool bodies, the faces a face deletion cannot remove. The triangles of the installed display mesh
// whose face has a colour are laid over the drawn model as one translucent mesh, without a depth test, so
// that a tinted face behind others shows through them.
#include <optional>
#include <vector>

#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "gui/kit/cap_fill.hpp"
#include "pennox/core/geometry.hpp"

namespace vx::tessellate {
struct DisplayMesh;
}
namespace vx::render {
struct OrbitCamera;
}

namespace vx::gui::dialogs {

// One entry per face of the display mesh: its tint, or none.
using FaceColours = std::vector<std::optional<pennox::Color>>;

// Every channel, alpha too, times `opacity`, rounded half up: a premultiplied translucent colour.
pennox::Color translucent(pennox::Color colour, float opacity);

// While a Combine's dialog is open in the part workspace: its target in the accent at 0.18, its tools at
// 0.30 in the operation's colour (red for a cut, amber for an intersection, else green); empty otherwise.
FaceColours combine_face_colours(const app::AppState& app);
// While a face deletion's dialog is open: the faces named in its error, in the danger colour at 0.45.
FaceColours failing_face_colours(const app::AppState& app);

// The coloured triangles projected into `view` with the camera.
kit::FillMesh face_tint_mesh(const tessellate::DisplayMesh& mesh, const render::OrbitCamera& camera,
                             const pennox::Rect& view, const FaceColours& colours);

// The cut preview's shapes as one fill mesh: its triangles, then its outline strokes.
kit::FillMesh cut_preview_mesh(const app::ShapeList& shapes);

// Both tints over the part view, clipped to it: `paint_face_tints` of feature_panel.hpp.

}  // namespace vx::gui::dialogs
