#pragma once
// What joints and probe modes offer to the pointer in the assembly view: the edges, their end points
// and the construction geometry of the drawn instances (with the overlay lines the view strokes), the
// element under a screen point, the picks kept for a mate and the probed point.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/assembly_scene/assembly_state.hpp"
#include "render/camera_ops.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

// The seven datums of one frame (point, X/Y/Z axes, XY/XZ/YZ planes) of size `size`, appended.
void push_frame_datums(std::vector<FrameDatum>& out, std::optional<std::size_t> instance,
                       const std::vector<doc::ComponentId>& path, const std::array<double, 4>& rotation,
                       const std::array<double, 3>& translation, double size);

// Rebuilds the pickable edges, vertices and datums of the shown scene and hands the edges to the view
// as its overlay lines.
void assembly_draw_list(AppState& app);
// The draw list again when the scene changed since it was made, in joints or probe mode or while the
// frames are shown.
void refresh_assembly_draw_list(AppState& app);
// Empties the pickable lists and the view's overlay lines.
void clear_assembly_draw_list(AppState& app);

// The element under `pointer` in the view rectangle: vertices within 8 px not hidden behind the mesh,
// point and segment datums, edges, faces, then datum planes. Over a face, outside probe mode, a vertex
// or point datum needs the pointer within 5 px (on its marker). None over nothing.
std::optional<MatePick> pick_assembly_element(const AppState& app, const render::ScreenRect& rect,
                                              render::Point2f pointer);

// Keeps at most one pick per component path and at most the two newest.
void add_mate_pick(std::vector<MatePick>& picks, MatePick pick);

// Probe mode on or off: joints mode and a move end first, the probed point and the view's selection
// are dropped; the pickable lists are rebuilt on entry and emptied on exit.
void toggle_probe_mode(AppState& app);

// The assembly-coordinates point a pick gives to the probe (a vertex, a circle's centre, a sphere's
// centre, a construction point or frame origin), with what it is; none for other elements.
std::optional<ProbePoint> probe_point_of(const AppState& app, const MatePick& pick);
// A probe click: the probed point, or none with the warning on the status line.
void probe_click(AppState& app, const std::optional<MatePick>& pick);

// "C1:1 / Bracket:2": the names along an instance path of the active assembly.
std::string component_path_label(const AppState& app, const std::vector<doc::ComponentId>& path);
// The same for scene instance `instance` (empty past the last), made for all the instances at once and
// kept until the tree may have changed.
const std::string& instance_label(const AppState& app, std::size_t instance);

}  // namespace vx::app
