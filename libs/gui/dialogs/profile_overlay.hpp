#pragma once
// What the open dialog's profile choice takes and what a click would take, over the part view: the
// closed profiles of its sketches tinted (chosen ones in the highlight, the others dimmed, the one under
// the pointer brighter) and its chosen curves drawn thick, the curve under the pointer lighter.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "features/profile_chains.hpp"
#include "gui/kit/cap_fill.hpp"
#include "pennox/core/geometry.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::app {
struct AppState;
}
namespace vx::render {
struct OrbitCamera;
}
namespace vx::pennox {
class Ui;
}

namespace vx::gui::dialogs {

inline constexpr pennox::Color kProfileHighlight = kit::kPickOrange;

struct ProfileOverlayColours {
  pennox::Color highlight = kProfileHighlight;
  pennox::Color muted;  // the theme's muted text
  bool operator==(const ProfileOverlayColours&) const = default;
};

// The regions of one sketch as one mesh, region by region its outlines (1.5 points) then its even-odd
// fill: with no seed every region is chosen; `hovered` is the index of the region under the pointer.
kit::FillMesh closed_profiles_mesh(const std::vector<features::ProfileRegion>& regions,
                                   const features::SketchFrame& frame, const render::OrbitCamera& camera,
                                   const pennox::Rect& view, const std::vector<doc::Vec2>& seeds,
                                   std::optional<std::size_t> hovered, const ProfileOverlayColours& colours);

// The meshes of the open dialog's slots in slot order: a closed-profile slot's from the one-entry cache
// when nothing it depends on changed, the curves anew. `pointer` is none when it is not over the view.
std::vector<std::shared_ptr<const kit::FillMesh>> profile_choice_overlay(const app::AppState& app,
                                                                         const pennox::Rect& view,
                                                                         std::optional<pennox::Vec2> pointer,
                                                                         const ProfileOverlayColours& colours);

// Over the model, clipped to the view; changes nothing in the document.
void paint_profile_choice_overlay(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view);

}  // namespace vx::gui::dialogs
