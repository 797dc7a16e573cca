#pragma once
// The shown sheet's dimensions painted once and kept: a steady frame asks for the same shapes again, and
// painting a thousand dimensions each frame costs more than drawing them.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/drawing/drawing_state.hpp"
#include "app/drawing/sheet_shapes.hpp"

namespace vx::app {

struct AppState;
struct PaintTarget;

// What a hit test needs of one painted dimension: its text's place on the sheet and, unless it is an
// orphan, its lines and arcs, in sheet millimetres.
struct DimensionHit {
  std::uint32_t id = 0;
  Vec2 text{};
  bool orphan = false;
  std::vector<std::vector<Vec2>> strokes;
  bool operator==(const DimensionHit&) const = default;
};

// What `paint_dimensions` reads, kept with the shapes painted from it: the drawing's standard, the
// sheet's views (placements, scales, breaks), dimensions and annotations (the marks they measure), the
// projections and the references' model geometry, the hovered and selected dimension, the language and `plain`.
struct DimensionPaintCache {
  bool filled = false;
  doc::DrawingStandard standard = doc::DrawingStandard::Iso;
  std::vector<doc::DrawingView> views;
  std::vector<doc::Dimension> dimensions;
  std::vector<doc::Annotation> annotations;
  std::optional<std::array<double, 3>> model_centre;
  std::map<std::array<std::int64_t, 11>, SharedProjection> projections;
  ReferenceGeometry reference_geometry;
  std::optional<std::uint32_t> hovered;
  std::optional<std::uint32_t> selected;
  bool plain = false;
  bool english = false;

  SheetShapes shapes;
  std::vector<DimensionHit> hits;  // one per painted dimension, in the sheet's order
  std::uint64_t stamp = 0;  // another at each repaint, never one given before
  // The same painted without the hover and selection highlights, which the hit test reads: a change of
  // hover does not paint them again.
  std::unique_ptr<DimensionPaintCache> unlit;
};

struct PaintedDimensions {
  const SheetShapes& shapes;
  std::uint64_t stamp;
  const std::vector<DimensionHit>& hits;
};
// The target's dimensions as `paint_dimensions` paints them, painted again only when an input changed.
PaintedDimensions painted_dimensions(const AppState& app, const PaintTarget& target);
// As painted without highlights, kept apart: a change of hover or selection does not paint them again.
PaintedDimensions unlit_dimensions(const AppState& app, const PaintTarget& target);

}  // namespace vx::app
