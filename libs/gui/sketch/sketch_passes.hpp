#pragma once
// The sketch viewport's drawing passes over the editor, in screen points: the underlay (grid, profile
// shading, origin), the entities in their status colours, the dimensions with their labels, the
// constraint glyph chips, the pointer feedback (snap marker, hovered item, rubber bands), the header
// and the box selection. The dimension and glyph passes rebuild the editor's label rectangles, which
// the hit tests read; every pass also lists what the window's registry shows.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sketch/projection.hpp"
#include "app/sketch/sketch_view.hpp"
#include "gui/sketch/sketch_shapes.hpp"

namespace vx::gui::sketch {

struct PassFonts {
  FontId mono11{0, 11.0f};
  FontId mono9{0, 9.5f};
  FontId semibold10{0, 10.0f};
  FontId proportional11{0, 11.0f};
  FontId semibold12{0, 12.0f};
};

// A registry entry of the frame: what it is, its name, where it is.
struct Registered {
  std::string_view role;  // a literal
  std::string label;
  pennox::Rect rect;
  bool selected = false;
};

struct Painter {
  pennox::Rect rect;  // the sketch viewport
  PassFonts fonts;
  std::function<Vec2(FontId, std::string_view)> measure;
  Shapes shapes;
  ShapeCache painted;  // what the last frames' shapes tessellated to, kept across clears
  std::vector<Registered> registry;
  mutable std::optional<app::SketchScreenMap> map;  // the passes' sketch-to-screen mapping, made once per view
  // What stands over the view (the view cube, the floating options): labels move aside from it.
  std::vector<pennox::Rect> keep_clear;
  app::ViewRect view() const { return {rect.x0, rect.y0, rect.x1, rect.y1}; }
  // Empties the lists for the next frame, keeping their room: a view that keeps its painter from frame
  // to frame fills them without moving thousands of shapes as they grow.
  void clear() {
    shapes.list.clear();
    registry.clear();
    map.reset();
  }
};

// Screen polygons filled together by the even-odd rule, as triangles (two per trapezoid of the
// decomposition between the vertices' heights).
std::vector<Vec2> even_odd_triangles(const std::vector<std::vector<Vec2>>& polygons);

// What of the model the sketch may take, under everything else: the earlier sketches' curves (while
// Others are shown), the construction elements and model points while Project or Intersect is the
// tool, and what the pointer is over (`hovered`, that tool's pick) in the selection orange.
void model_underlay_pass(const app::SketchEditor& editor, Painter& painter, const app::SketchModelPick& hovered);
void underlay_pass(const app::SketchEditor& editor, Painter& painter);
void entity_pass(const app::SketchEditor& editor, Painter& painter);

// "L" + the value with one decimal ("Ø" for diameters, "A…°" for angles, "D" for the other kinds).
std::string dimension_label_text(const vx::sketch::Constraint& c, double value);

// Both empty the label rectangles first, whatever the layers shown, so that hidden or stale labels are
// never hit; each then appends its own when its layer is shown.
void dimension_pass(app::SketchEditor& editor, Painter& painter);
void glyph_pass(app::SketchEditor& editor, Painter& painter);

// The snapped pointer, its marker, the hovered item and the rubber bands of the drawing tools.
void feedback_pass(const app::SketchEditor& editor, Painter& painter, std::optional<app::ScreenPoint> pointer,
                   bool ctrl);

void header_pass(const app::SketchEditor& editor, Painter& painter);
// The Move / copy gizmo with the ghost of the moved selection and its readout while dragged, and the
// Offset tool's ghost while its press is under way, and the Scale tool's from its base to the pointer.
void transform_overlay_pass(const app::SketchEditor& editor, Painter& painter, std::optional<app::ScreenPoint> pointer);
// The pending drawing import's curves, dashed where the insert would put them.
void import_preview_pass(const app::SketchEditor& editor, Painter& painter);
void box_pass(const app::SketchEditor& editor, Painter& painter, std::optional<app::ScreenPoint> pointer);

}  // namespace vx::gui::sketch
