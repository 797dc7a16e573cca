#pragma once
// The shown sheet's dimensions painted once and kept: a steady frame asks for the same shapes again, and
// painting a thousand dimensions each frame costs more than drawing them.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app/drawing/drawing_state.hpp"
#include "app/drawing/sheet_shapes.hpp"

namespace vx::app {

struct AppState;
struct PaintTarget;

// What `paint_dimensions` reads, kept with the shapes painted from it: the drawing's standard, the
// sheet's views (placements, scales, breaks), dimensions and annotations (the marks they measure), the
// projections and resolved references, the hovered and selected dimension, the language and `plain`.
struct DimensionPaintCache {
  bool filled = false;
  doc::DrawingStandard standard = doc::DrawingStandard::Iso;
  std::vector<doc::DrawingView> views;
  std::vector<doc::Dimension> dimensions;
  std::vector<doc::Annotation> annotations;
  std::optional<std::array<double, 3>> model_centre;
  std::map<std::array<std::int64_t, 11>, SharedProjection> projections;
  ResolvedRefs resolved;
  std::optional<std::uint32_t> hovered;
  std::optional<std::uint32_t> selected;
  bool plain = false;
  bool english = false;

  SheetShapes shapes;
  std::uint64_t stamp = 0;  // another at each repaint, never one given before
};

struct PaintedDimensions {
  const SheetShapes& shapes;
  std::uint64_t stamp;
};
// The target's dimensions as `paint_dimensions` paints them, painted again only when an input changed.
PaintedDimensions painted_dimensions(const AppState& app, const PaintTarget& target);

}  // namespace vx::app
