#pragma once
// The viewport widget's input logic without a toolkit: one frame's pointer, wheel, touch and click
// state turned into camera moves, the hover pick and selection changes. The toolkit side gathers the
// input, calls `viewport_input` and paints.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/projection.hpp"

namespace vx::render {

struct TouchGesture {
  Point2f translation{};  // points
  float zoom = 1.0f;      // pinch factor
};

struct LayerTransform {
  float scale = 1.0f;
  Point2f translation{};
};

struct ViewportInput {
  // Provided, so that each frame's input is not first cleared as a whole block (a string store, dearer
  // on every move than the few fields set here).
  ViewportInput() {}
  ScreenRect rect;  // the allocation: the whole available room
  bool hovered = false;
  bool clicked = false;
  bool dragged = false;
  bool pressed_here = false;  // the pointer went down on the widget and is still down
  std::optional<Point2f> pointer;
  std::optional<Point2f> press_origin;
  bool primary_down = false;
  bool secondary_or_middle_down = false;
  bool any_down = false;
  bool shift = false;
  bool ctrl = false;
  bool multi_select = false;  // the additive selection mode is on
  float scroll = 0.0f;        // vertical, points
  std::optional<TouchGesture> gesture;
  std::optional<Point2f> hover_position;
  std::optional<Point2f> click_position;
  std::optional<LayerTransform> layer;
};

struct ViewportInputResult {
  bool shown = false;        // false: the room is below 8 points and nothing was touched
  bool repaint_soon = false;  // ask for a repaint after 100 ms: the hover waits for a still view
};

inline constexpr float kMinViewSize = 8.0f;
inline constexpr float kDragThreshold = 3.0f;
inline constexpr float kOrbitPerPoint = 0.008f;
inline constexpr float kZoomPerPoint = 0.0015f;
inline constexpr float kMinDistance = 0.05f;
inline constexpr float kMaxDistance = 1'000'000.0f;

ViewportInputResult viewport_input(Viewport& viewport, const ViewportInput& input);

// A click's pick applied to the selection: it replaces the selection, or with `additive` toggles in it;
// no pick clears the selection unless `additive`.
void select_pick(SelectionSet& selection, std::optional<ModelPick> pick, bool additive);

// For a picker that takes faces only, after the view's click: the click takes an edge within reach over
// the face it landed on, so an edge it added to the selection (not in `before`) becomes the face of the
// click's hit, or goes when that face is picked already or the click hit none.
void clicked_edge_to_face(Viewport& viewport, const std::vector<ModelPick>& before);

// The hover cache's key in `kept`: the pointer, the size, the matrix, the generation, the list lengths,
// the mode, the pick switches and the section plane, as 27 or 31 words. Written in place; true when it
// differs from the key kept before (or there was none of that length).
// `matrix`: the view-projection's 16 floats.
bool keep_hover_key(std::vector<std::uint32_t>& kept, const Viewport& viewport, const float* matrix, Point2f point,
                    float width, float height);

}  // namespace vx::render
