#pragma once
// The floating View band at the bottom centre of a 3D view: orbit or pan for the left button, the
// standard views and Fit, the display mode, the projection, the grid and the object visibility menu.
// Mode, grid and drag are written in place; what moves the camera comes back as a command.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/view/view_commands.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::chrome {

struct ViewBandInputs {
  bool orthographic = false;  // read only: a change comes back as SetOrthographic
  render::DisplayMode* display_mode = nullptr;
  bool* grid = nullptr;
  bool* drag_pans = nullptr;
  std::vector<std::pair<std::uint8_t, bool>> kinds;  // (object kind, shown) for the visibility menu
  std::uint8_t measure = 2;  // 0 off, 1 on, 2 no such tool
  std::string_view measure_hover;  // the fourth button's hover text where it is not the measure tool's
  std::uint8_t section = 2;
  // 0 in full; 1 the display modes in a drop-down; 2 also the projection as one button; 3 as 2 in two
  // rows, the display controls under the camera's; 4 as 3 in four rows, the standard views broken after
  // Top and the grid's row under the display mode's. The floating band chooses it from the view's width.
  std::uint8_t compact = 0;
  // Set by the floating band for its rows: called at the end of each row but the last, it gives the next.
  std::function<pennox::Ui&()> next_row;
  pennox::Rect shown{};  // written by the floating band: where it was drawn (empty before its first pass)
};

// The row; at most one command a frame.
std::optional<app::ViewCommand> view_band_contents(pennox::Ui& ui, ViewBandInputs& in);

// The band in its floating frame at the bottom centre of `room`, the area "view-tools-{name}", compacted
// to fit the room's width (its left end kept inside when nothing fits).
std::optional<app::ViewCommand> floating_view_band(pennox::Ui& view, pennox::Rect room, std::string_view name,
                                                  ViewBandInputs& in);
// The band just drawn over `room` noted for this frame: Home, Fit and a first model frame the view's model
// clear of it.
void note_view_band(app::AppState& app, pennox::Rect room, const ViewBandInputs& in);
// The band over the part view's `room`; its commands applied.
void part_view_band(app::AppState& app, pennox::Ui& view, pennox::Rect room);

}  // namespace vx::gui::chrome
