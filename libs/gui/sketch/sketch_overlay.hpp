#pragma once
// The sketches of the active part drawn over the part view: thin lines with dots at their points, thicker
// and orange when selected or hovered. A 2D sketch is tessellated once into triangles and kept, per
// feature, until its picture would change; 3D sketches are painted by the function the view hands in.
#include <functional>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/records/sketch3d_records.hpp"
#include "gui/sketch/sketch_shapes.hpp"
#include "pennox/core/ui.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::features {
struct SolvedSketch3d;
}

namespace vx::gui::sketch {

// The points of a sketch that get a dot, in point order: every point that a non-construction entity
// uses, and every point that nothing uses; never the far ends of the two axes.
std::vector<vx::sketch::DVec2> sketch_marker_points(const vx::sketch::Sketch& sketch);

struct OverlayStyle {
  pennox::Color colour;
  float width = 0.0f;  // 0 for a fully transparent colour
  bool operator==(const OverlayStyle&) const = default;
};
// Selected: orange 2.4 points; hovered: the same at 70 %; otherwise the palette's bright accent at 1.4.
OverlayStyle overlay_style(bool selected, bool hovered);

// A 3D sketch as the part view draws it without a painter of its own: its curves that are not
// construction and a dot at every point such a curve uses or no curve does, inside the view and, in
// perspective, ahead of the eye; orange when highlighted.
Shapes plain_sketch3d_shapes(const doc::Sketch3dFeature& stored, const features::SolvedSketch3d& sketch,
                             const render::OrbitCamera& camera, pennox::Rect rect, bool highlighted);

// Paints one evaluated 3D sketch in the view rectangle; highlighted when selected or hovered.
using Sketch3dPainter = std::function<void(pennox::Ui& view, pennox::Rect rect, const render::OrbitCamera& camera,
                                           const features::SolvedSketch3d& sketch, bool highlighted)>;

// The part's sketches in history order up to the roll-back marker, those shown or selected; nothing
// before the first evaluation. Entries of features that left the part are dropped from the cache.
void draw_sketch_overlays(app::AppState& app, pennox::Ui& view, pennox::Rect rect, const Sketch3dPainter& paint3d = {});
// The same through another view's camera (the Form view's).
void draw_sketch_overlays(app::AppState& app, pennox::Ui& view, pennox::Rect rect, const render::OrbitCamera& camera,
                          const Sketch3dPainter& paint3d = {});

// How many 2D sketches the cache holds and how many it built in the last call (for tests).
struct OverlayCacheCounts {
  std::size_t entries = 0;
  std::size_t built = 0;
};
OverlayCacheCounts overlay_cache_counts(pennox::Ui& view);

}  // namespace vx::gui::sketch
