#pragma once
// The arrows of the selected feature in the part view, one per value that can be pulled (extrusion
// depths, press-pull, offset and edge-extension distances, fillet and chamfer sizes, scale factors,
// positions along a path, move translations, coordinate-system offsets), and the
// section plane's arrow. A drag changes the value in rounded steps; each frame's value is committed at
// once, merged into one undo step per drag, so the model rebuilds live. The section arrow moves the cut
// without an undo step.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

using ScreenPoint = std::array<float, 2>;
using HandleVec = std::array<double, 3>;

enum class HandleKind : std::uint8_t {
  ExtrudeDepth,
  ExtrudeDepth2,
  OffsetDistance,
  EdgeSize,
  EdgeSize2,
  ScaleFactor,
  PathRatio,
  AxisOffset,
  SectionOffset
};

struct DragHandle {
  std::optional<std::pair<double, double>> range;
  HandleKind kind = HandleKind::ExtrudeDepth;
  std::uint32_t sub = 0;  // the axis of an AxisOffset
  HandleVec anchor{};     // where the value sits now (mm)
  HandleVec direction{};  // of growing value: unit, or zero
  double value = 0;
  double scale = 1;       // millimetres moved per unit of value
  std::int64_t feature = -1;  // -1: the section arrow
  bool positive_only = false;
  bool captures_side = false;  // pulling past zero turns the extrusion to the other side
};

struct HandleDrag {
  std::optional<std::pair<double, double>> range;
  HandleKind kind = HandleKind::ExtrudeDepth;
  std::uint32_t sub = 0;
  ScreenPoint press{};
  double start = 0;
  ScreenPoint screen_direction{};
  std::int64_t feature = -1;
  float pixels_per_unit = 1;
  bool positive_only = false;
  std::uint8_t side = 255;  // the extrusion's extent at the press; 255 when none was taken
  // A moved body's arrow follows where the pointer's ray passes the arrow's line, not the screen distance:
  // the line through `origin` along the axis `sub`, in the view `rect` of the press.
  bool along_ray = false;
  HandleVec origin{};
  render::ScreenRect rect{};
};

struct ProjectedHandle {
  ScreenPoint anchor{}, tip{}, direction{};
  float pixels_per_unit = 0;
};

// Whether an expression drives the feature's field `key`: then it gets no arrow.
bool is_field_bound(const AppState& app, doc::FeatureId feature, std::string_view key);
// The model's extent along the section plane's normal, (min, max) from its edges' points.
std::optional<std::pair<double, double>> section_extent(const AppState& app);

// The selected feature's arrows, then the section's; none outside the part workspace or while a sketch
// plane is awaited, the section's alone while the section plane is.
std::vector<DragHandle> feature_handles(const AppState& app);
// None when the arrow looks shorter than 2 points (it points at the eye) or its anchor is off the screen.
std::optional<ProjectedHandle> project_handle(const AppState& app, const DragHandle& handle, const render::ScreenRect& rect);
// The arrow within 9 points of the pointer (18 after touch), the nearest, the earlier on a tie.
std::optional<std::size_t> hit_test_handles(const AppState& app, const std::vector<DragHandle>& handles,
                                            const render::ScreenRect& rect, ScreenPoint pointer);

// The drag step for an arrow showing `pixels_per_unit` points per unit: 1, 2 or 5 times a power of ten
// near 4 points' worth.
double handle_step(double pixels_per_unit);

// The ring of a free move that turns about a main axis: round that axis where it passes the moved body,
// 60 points across its radius on screen.
struct MoveRing {
  std::int64_t feature = -1;
  int axis = 0;  // 0 X, 1 Y, 2 Z
  HandleVec centre{};
  double radius = 0;  // mm
  double angle = 0;   // the move's turn now, in degrees
};
struct RingDrag {
  std::int64_t feature = -1;
  int axis = 0;
  HandleVec centre{};
  render::ScreenRect rect{};
  ScreenPoint press{};
  double start = 0;
};
// None without a selected free move about a main axis whose angle no expression drives, or without the
// moved body.
std::optional<MoveRing> move_ring(const AppState& app, const render::ScreenRect& rect);
// The ring on screen, closed (49 points); empty when part of it is behind the eye.
std::vector<ScreenPoint> ring_outline(const AppState& app, const MoveRing& ring, const render::ScreenRect& rect);
// The pointer within 9 points of the ring (18 after touch).
bool ring_hit(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer);
// A press on the ring starts turning the move (true): the angle of the pointer about the axis, from the
// press, added to the angle then, to the half degree; one undo step per drag.
bool start_ring_drag(AppState& app, const render::ScreenRect& rect, ScreenPoint press);
// False when the drag ended because its ring is gone.
bool drag_ring_to(AppState& app, ScreenPoint pointer);

// A press on an arrow starts its drag (true); the value follows the pointer from then on.
bool start_handle_drag(AppState& app, const render::ScreenRect& rect, ScreenPoint press);
// The value under the pointer, rounded to the step, clamped, written back. False when the drag ended
// because its arrow is gone.
bool drag_handle_to(AppState& app, ScreenPoint pointer);

}  // namespace vx::app
