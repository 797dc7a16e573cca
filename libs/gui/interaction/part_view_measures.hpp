#pragma once
// The measure tool's share of the part view's frame: the selection and picked references from before
// the view handled the pointer, the click handed to the measure tool, the dimension and pinned measures
// drawn over the view. The tool's window is the frame's to open, over the View band.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/interaction/interaction_state.hpp"
#include "app/interaction/part_overlays.hpp"
#include "app/interaction/point_snap.hpp"
#include "app/interaction/reference_overlay.hpp"
#include "gui/interaction/measure_overlay.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::interaction {

struct BeforeViewClick {
  std::vector<tessellate::ModelPick> selection;
  std::vector<app::ElementRef> references;
};
// Also tells the viewport what it may hover this frame, and keeps its own hover outline off while a
// sketch, construction feature or base plane is lit.
BeforeViewClick before_view_click(app::AppState& app);

// The snap marker: a ring and a dot in orange at the snapped point, a faint line to it from the
// pointer, its label above right.
std::vector<pennox::Shape> snap_marker_shapes(const app::SnapTarget& snap, app::ScreenPoint pointer, pennox::FontId font,
                                              const MeasureText& measure);

// The marker of a point being placed: a ring and a cross in orange, the label above right.
std::vector<pennox::Shape> point_marker_shapes(app::ScreenPoint at, const std::string& label, pennox::FontId font,
                                               const MeasureText& measure);

// The drawn threads' circles as thin lines in the secondary text colour, each segment cut at the eye.
std::vector<pennox::Shape> thread_shapes(const render::OrbitCamera& camera, const render::ScreenRect& rect,
                                         std::span<const app::ThreadCircle> circles);

// An origin axis lit for the open dialog: its 18 units from the origin, wide, in the accent darkened.
std::vector<pennox::Shape> origin_axis_shapes(const render::OrbitCamera& camera, const render::ScreenRect& rect,
                                              std::uint8_t axis);

// The marked references: picked ones in the pick orange, the hovered one at 60 %; a point a disc of 4.5 ringed
// in the panel colour, a line or curve an open polyline 3 wide.
std::vector<pennox::Shape> reference_mark_shapes(const std::vector<app::ReferenceMark>& marks);

// The current measure over the part view, while its overlay is shown: the chosen frame's triad on the
// Inspect tab, the picked circles' centres while the Inspect tab or the measure tool is open, the dimension.
// Where the dimension's value and the centres' tags were drawn, for the pinned labels to keep clear of.
std::vector<pennox::Rect> draw_measurement_overlay(app::AppState& app, pennox::Ui& view,
                                                   const render::ScreenRect& screen, const OverlayFonts& fonts,
                                                   const MeasureText& measure);

// After the view's widget: `clicked` is a click (not a drag) in it this frame. The drag arrows and the
// plane's grips take it first, then `dialog_click` (the open dialog's own pickers, true when one took
// it), then the view's pickers. The hover follows the pointer while no button is held; the hovered item
// is lit over the view.
void after_part_view(app::AppState& app, pennox::Ui& view, const BeforeViewClick& before, pennox::Rect rect,
                     bool clicked, const std::function<bool()>& dialog_click = {});

}  // namespace vx::gui::interaction
