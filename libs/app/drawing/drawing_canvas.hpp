#pragma once
// The drawing canvas without a window: the input of one frame (filled by the window, scripted by
// tests), the fit, zoom and pan of the sheet, the hit tests, the drags (one undo step each), the tools'
// clicks, the keys, the tool's preview and the status line's prompt.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/base/payloads.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/sheet_shapes.hpp"

namespace vx::app {

struct AppState;

using ScreenPoint = std::array<float, 2>;

// One drag of one button: `started` in its first frame, `delta` the pointer's move this frame (pixels),
// `stopped` in the frame the button went up after dragging.
struct CanvasDrag {
  bool started = false;
  bool active = false;
  bool stopped = false;
  ScreenPoint press{};
  ScreenPoint delta{};
};

struct CanvasInput {
  // The canvas rectangle in screen pixels: left, top, right, bottom, each rounded to 1/32.
  std::array<float, 4> rect{};
  std::optional<ScreenPoint> pointer;
  bool hovered = false;          // the pointer is over the canvas
  bool any_button_down = false;
  bool primary_click = false;    // pressed and released without dragging
  CanvasDrag primary;
  CanvasDrag pan;                // the secondary or middle button
  float scroll = 0.0f;           // pixels; positive zooms in
  bool escape = false;
  bool del = false;
  bool keyboard_free = true;     // no text field holds the keyboard
};

// 1/32 pixel steps, so a canvas that moves by rounding noise keeps its fit.
float round_to_32nd(float v);

// Screen from sheet and back, with the canvas corner `corner`.
ScreenPoint sheet_to_screen(const DrawingUiState& state, ScreenPoint corner, Vec2 p);
Vec2 screen_to_sheet(const DrawingUiState& state, ScreenPoint corner, ScreenPoint s);

// Fits the sheet (W × H mm) into a canvas of `size` unless it was fitted for this drawing, sheet and
// size; a resize keeps the sheet centred and the zoom.
void fit_canvas(DrawingUiState& state, std::uint64_t drawing, std::uint64_t sheet, Vec2 sheet_mm,
                std::array<float, 2> size);
// One scroll step around the pointer `q` (relative to the canvas corner).
void zoom_canvas(DrawingUiState& state, float scroll, ScreenPoint q);

// The view's frame on the sheet (lower-left, upper-right), 2 mm around its projection or a 30 × 20
// placeholder; none when the view cannot be placed.
std::optional<std::array<Vec2, 2>> view_frame_rect(const AppState& app, const doc::Drawing& drawing,
                                                   const doc::Sheet& sheet, std::uint32_t view);
// The section view a click at sheet point `p` adds for the tool's line: its kind (looking away from the
// side of `p`, or `look` when given), where it stands (lined up with its parent when near that line) and
// its scale. None when the parent cannot be placed.
struct SectionToAdd {
  doc::view_kind::Section kind;
  Vec2 at{};
  double scale = 1.0;
};
std::optional<SectionToAdd> section_to_add(const doc::Drawing& drawing, const doc::Sheet& sheet,
                                           const drawing_tool::Section& tool, Vec2 p,
                                           std::optional<std::int8_t> look = std::nullopt);
// The topmost view whose frame holds the sheet point, bounds included.
std::optional<std::uint32_t> hit_view(const AppState& app, Vec2 p);
std::optional<std::uint32_t> hit_parts_list(const AppState& app, Vec2 p);

// The side a click at `offset` from the parent's position picks: eight directions, y up.
std::array<std::int8_t, 2> projected_side(Vec2 offset);
// The first of the 1-2-5 series at least twice the scale.
double detail_scale_step(double scale);

// What a dimension click would pick in a view: the view's nearest model vertex within 1.5 mm on the
// paper, else its nearest straight or circular edge within 2.5 mm, of the part the drawing shows.
struct DimensionCandidate {
  DimensionPick pick;
  std::uint32_t view = 0;
};
std::optional<DimensionCandidate> dimension_candidate(const AppState& app, Vec2 p, bool locked, std::uint32_t view);
// The kind and references of a dimension of the picks placed at `q` (view coordinates); none when the
// elements cannot be dimensioned together.
std::optional<std::pair<doc::DimKind, std::vector<doc::DimRef>>> dimension_from_picks(
    const std::vector<DimensionPick>& picks, Vec2 q);

// The circle of a view's projected lines within 4 mm on the paper: view, centre, radius (view units).
struct ViewCircle {
  std::uint32_t view = 0;
  Vec2 centre{};
  double radius = 0.0;
};
std::optional<ViewCircle> pick_view_circle(const AppState& app, Vec2 p);
// The circle through a polyline's points 0, n/3 and 2n/3 when every point lies on it within 0.001 of its
// radius (plus 1e-6): a circle or an arc seen end-on. None for three points or fewer, or points in a line.
std::optional<std::pair<Vec2, double>> fit_circle(const std::vector<Vec2>& points);
// The projected edge within 3 mm of the sheet point in the topmost view holding it, with the drawn part.
std::optional<drawing_tool::BalloonTarget> pick_part_edge(const AppState& app, Vec2 p);

// The straight projected line nearest the sheet point within 3 mm on the paper, in the topmost view
// holding it, or in `view` alone when given.
std::optional<drawing_tool::StraightEdge> hit_straight_edge(const AppState& app, Vec2 p,
                                                            std::optional<std::uint32_t> view = std::nullopt);
// Midway between two parallel, distinct edges across the union of their extents; none otherwise.
std::optional<std::array<Vec2, 2>> center_line_between(const drawing_tool::StraightEdge& first,
                                                       const drawing_tool::StraightEdge& second);

// The point a note points at: the foot on the nearest projected segment within 2.5 mm of the view under
// the sheet point (or the point itself in that view), or the sheet point on the sheet (view 0).
drawing_tool::NoteTarget pick_annotation_target(const AppState& app, Vec2 p);

// The handle of a centre mark's arm or a centre line's end within 2 mm of the sheet point: views from the
// last, marks before lines, the first in order. Inside a view's frame only the handles within that frame
// count: the rest of the frame moves the view.
std::optional<DrawingHandle> hit_handle(const AppState& app, Vec2 p);
// One drag frame: the arm or end follows the sheet point, keeping 1 mm; `merge` after the first frame.
// An automatic mark or line keeps its stretch in its view's `mark_ends` or `axis_ends`, by key.
void stretch_center_handle(AppState& app, const DrawingHandle& handle, Vec2 p, bool merge);
// The ends of the projection's first automatic centre line with that key.
std::optional<std::array<Vec2, 2>> find_auto_center_line(const ViewProjection& projection,
                                                         std::array<std::int64_t, 2> key);
// The active sheet's annotation `annotation` becomes the centre line from `from` to `to`, as one step.
void set_center_line_ends(AppState& app, std::string label, bool merge, std::uint32_t annotation, Vec2 from,
                          Vec2 to);
// One end's extension of an automatic centre line of the view, appended for a key not stored yet.
void set_axis_end(AppState& app, std::string label, bool merge, std::uint32_t view, std::array<std::int64_t, 2> key,
                  std::uint64_t end, double value);

// Escape: no tool, no picks.
void end_drawing_tool(DrawingUiState& state);

// The running tool for a ribbon placement; none for the placements the canvas does not run.
std::optional<DrawingTool> tool_for_placement(const PlacementMode& mode);

// The ribbon's pending placement for the running tool (its picks left out where the ribbon has none).
PlacementMode placement_of(const DrawingTool& tool);

// One frame of the canvas: fit, zoom, pan, hover, drags, the click, the keys. False when there is no
// sheet to show (nothing was done).
bool drawing_canvas_frame(AppState& app, const CanvasInput& input);

// What the tool shows under the pointer, in sheet millimetres, painted over the sheet.
SheetShapes drawing_tool_preview(const AppState& app, const CanvasInput& input);
// The handle under the pointer while no tool is active and nothing is dragged: the one the marker shows
// and a press would stretch.
std::optional<DrawingHandle> hovered_handle(const AppState& app, const CanvasInput& input);

// The running tool's prompt; none without a tool.
std::optional<std::string> drawing_status_prompt(const AppState& app);

// The ribbon's drawing commands that the workspace runs (the exports open their save dialogs); false for
// the placements whose tools the canvas does not run yet.
bool run_drawing_workspace_command(AppState& app, const DrawingCommand& command);

// Removes one selected element (parts list, else dimension, else annotation, else view) as one step.
bool delete_drawing_selection(AppState& app);
// Removes the selected view, the views made from it and what is attached to them, as one step, whatever
// else is selected.
bool delete_selected_view(AppState& app);

}  // namespace vx::app
