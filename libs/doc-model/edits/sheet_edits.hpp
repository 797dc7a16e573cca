#pragma once
// Record-level edits of a drawing sheet: adding views and annotations, the four standard views and
// their layout, deleting a view with what depends on it, the next free letters, and scale texts.
#include <array>
#include <cstdint>
#include <string>

#include "doc-model/records/drawing_records.hpp"

namespace vx::doc {

// Width and height in millimetres after the portrait swap.
Vec2 sheet_size(const Sheet& sheet);

std::uint32_t add_sheet_view(Sheet& sheet, ViewKind kind, Vec2 at, double scale);

struct StandardViews {
  std::uint32_t front = 0;
  std::uint32_t side = 0;
  std::uint32_t top = 0;
  std::uint32_t iso = 0;
  bool operator==(const StandardViews&) const = default;
};
StandardViews place_standard_views(Sheet& sheet, bool third_angle);
// Extents (width, height) at scale 1 in model millimetres, in the order front, side, top, iso.
void arrange_standard_views(Sheet& sheet, bool third_angle, const StandardViews& ids,
                            const std::array<Vec2, 4>& extents);

std::uint32_t add_sheet_annotation(Sheet& sheet, std::uint32_t view, AnnotationKind kind);
// Removes the view, every view derived from it, and their annotations and dimensions.
void delete_drawing_view(Sheet& sheet, std::uint32_t id);

// Empty when every candidate is taken.
std::string next_view_letter(const Sheet& sheet);
std::string next_datum_letter(const Sheet& sheet);

// "2:1", "1:2.5", "1:inf".
std::string format_scale(double factor);

}  // namespace vx::doc
