/*
 * Paints a sheet's dimensions into a cache and hands back references to the kept shapes and hit
 * outlines, repainting only when a compared input differs. Two caches live in the drawing state:
 * the highlighted one, and inside it a plain one whose key leaves out hover and selection. The
 * references serve until the same cache is repainted, which clears and refills both lists.
 */
#include "app/drawing/painted_dimensions.hpp"

#include <atomic>

#include "app/drawing/sheet_painters.hpp"
#include "app/state/app_state.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

// Stamps are unique in the process: a cache made afresh (another document) never repeats an earlier one.
std::atomic<std::uint64_t> next_stamp{1};

// Hover on a view or an annotation counts as none here, so it causes no repaint.
std::optional<std::uint32_t> hovered_dimension(const DrawingUiState& state) {
  if (!state.hovered || state.hovered->kind != SheetElementKind::Dimension) return std::nullopt;
  return state.hovered->id;
}

PaintedDimensions painted(const AppState& app, const PaintTarget& given, bool lit) {
  const DrawingUiState& state = *app.drawing;
  if (!state.dimension_paint) state.dimension_paint = std::make_unique<DimensionPaintCache>();
  std::unique_ptr<DimensionPaintCache>& unlit = state.dimension_paint->unlit;
  if (!lit && !unlit) unlit = std::make_unique<DimensionPaintCache>();
  DimensionPaintCache& cache = lit ? *state.dimension_paint : *unlit;
  PaintTarget target = given;
  if (!lit) target.plain = true;
  const doc::Sheet& sheet = *target.sheet;
  // Highlights are not painted plain: the hover and selection then change nothing.
  const std::optional<std::uint32_t> hovered = target.plain ? std::nullopt : hovered_dimension(state);
  const std::optional<std::uint32_t> selected = target.plain ? std::nullopt : state.selection.dimension;
  const bool english = i18n::ui_english();
  // `filled` comes first because a fresh cache's default inputs could equal the current ones and
  // pass for painted. Anything new that `paint_dimensions` reads must be compared here and stored
  // below, or stale shapes are returned.
  const bool same = cache.filled && cache.plain == target.plain && cache.english == english &&
                    cache.hovered == hovered && cache.selected == selected && cache.standard == target.drawing->standard &&
                    cache.model_centre == state.model_centre && cache.dimensions == sheet.dimensions &&
                    cache.views == sheet.views && cache.annotations == sheet.annotations &&
                    cache.projections == state.projections && cache.reference_geometry == state.reference_geometry;
  if (!same) {
    cache.filled = true;
    cache.plain = target.plain;
    cache.english = english;
    cache.hovered = hovered;
    cache.selected = selected;
    cache.standard = target.drawing->standard;
    cache.model_centre = state.model_centre;
    cache.dimensions = sheet.dimensions;
    cache.views = sheet.views;
    cache.annotations = sheet.annotations;
    cache.projections = state.projections;
    cache.reference_geometry = state.reference_geometry;
    // Painting appends, so the old shapes and hits go first.
    cache.shapes.items.clear();
    cache.hits.clear();
    paint_dimensions(app, target, cache.shapes, &cache.hits);
    // Relaxed order is enough: the counter only has to give distinct numbers, and no other data is
    // published through it.
    cache.stamp = next_stamp.fetch_add(1, std::memory_order_relaxed);
  }
  return {cache.shapes, cache.stamp, cache.hits};
}

}  // namespace

PaintedDimensions painted_dimensions(const AppState& app, const PaintTarget& target) { return painted(app, target, true); }

PaintedDimensions unlit_dimensions(const AppState& app, const PaintTarget& target) { return painted(app, target, false); }

}  // namespace vx::app
