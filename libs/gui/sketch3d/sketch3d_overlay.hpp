#pragma once
// What the 3D sketch view paints over the part's image, as shapes in screen points: the work plane's
// grid, the axis guides and the triad of a chain, the construction planes, the sketch's curves and
// points in their states, the tool's rubber band to the cursor, what the pointer snaps to, the cursor
// and the rubber-band selection. Read from the edit's record only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sketch3d/sketch3d_view.hpp"
#include "gui/kit/cap_fill.hpp"
#include "pennox/core/shapes.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::gui::sketch3d {

inline constexpr pennox::Color kHighlight = kit::kPickOrange;
inline constexpr pennox::Color kPlaneFill{43, 25, 6, 46};       // a hovered plane's square
inline constexpr pennox::Color kLinkPlaneFill{29, 17, 4, 31};   // a plane chosen in the link window
inline constexpr pennox::Color kRubberBandFill{19, 11, 3, 20};   // the inside of a box selection

// The grid's spacing: the smallest of R, 2R, 5R and 10R (R = 10^floor(log10(S / 6))) not below S / 6,
// S = max(model size, 10).
double grid_step(double model_size);

struct OverlayText {
  pennox::FontId font;
  std::function<pennox::Vec2(std::string_view)> measure;  // the text's size in `font`
};

std::vector<pennox::Shape> sketch3d_overlay(const app::Sketch3dEditState& s, const render::OrbitCamera& camera,
                                            const app::ViewRect& rect, const OverlayText& text);

// The translucent insides of the planes' squares, painted under the overlay: the construction planes
// (the one the work-plane pick would take at 0.2 of its orange, the others at 0.06 of the muted text),
// the hovered plane and the link window's planes. A square reaching behind the eye in perspective is
// left out, as its outline is.
kit::FillMesh sketch3d_plane_fills(const app::Sketch3dEditState& s, const render::OrbitCamera& camera,
                                   const app::ViewRect& rect);

// A geometric relation's glyph, painted over the overlay: its two icon layers in one colour.
struct RelationIcon {
  pennox::Rect rect;
  std::string icon;
  std::string overlay;
  pennox::Color colour;
  bool operator==(const RelationIcon&) const = default;
};
// The relations without a label text (coincidences, tangencies, ...), each 14 square 10 above its anchor,
// in the colour its label box has; none farther than 40 out of the view.
std::vector<RelationIcon> sketch3d_relation_icons(const app::Sketch3dEditState& s, const render::OrbitCamera& camera,
                                                  const app::ViewRect& rect);

}  // namespace vx::gui::sketch3d
