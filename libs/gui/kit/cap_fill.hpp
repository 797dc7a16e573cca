#pragma once
// Filling a soup of screen segments without a window: even-odd trapezoids between the segments'
// heights, 45° hatch lines, and soft-edged thick strokes, gathered into one triangle mesh that is painted
// in a single pass. The section caps of the part view paint their outline this way.
#include <cstdint>
#include <optional>
#include <vector>

#include "pennox/core/geometry.hpp"

namespace vx::pennox {
class Ui;
}

namespace vx::kit {

using pennox::Vec2;

struct ScreenSegment {
  Vec2 a;
  Vec2 b;
  bool operator==(const ScreenSegment&) const = default;
};

struct Trapezoid {
  float top_left = 0, top_right = 0;
  float bottom_left = 0, bottom_right = 0;
  float top = 0, bottom = 0;
  bool operator==(const Trapezoid&) const = default;
};

// The even-odd fill of the segments, top to bottom: a nested loop leaves a hole, two overlapping ones
// cancel. With `rows` only the slabs within those heights are made (the same pixels there): a zoomed
// outline far larger than the view gives no more slabs than the view holds.
struct RowRange {
  float top = 0;
  float bottom = 0;
};
std::vector<Trapezoid> scanline_trapezoids(const std::vector<ScreenSegment>& segments,
                                           std::optional<RowRange> rows = std::nullopt);

// The hatching of the filled area: lines x + y = k·spacing·√2 (so `spacing` apart across them), each
// cut into the pieces inside the outline. With `view` only the lines crossing it are made.
std::vector<ScreenSegment> hatch_segments(const std::vector<ScreenSegment>& segments, double spacing,
                                          std::optional<pennox::Rect> view = std::nullopt);

// Triangles in screen points with ImGui's packed colours; each piece is its own small run of vertices,
// so a mesh of any size paints without overflowing 16-bit indices.
struct FillMesh {
  struct Vertex {
    float x = 0, y = 0;
    std::uint32_t colour = 0;
    bool operator==(const Vertex&) const = default;
  };
  struct Piece {
    std::uint32_t first_vertex = 0, vertex_count = 0;
    std::uint32_t first_index = 0, index_count = 0;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // relative to their piece's first vertex
  std::vector<Piece> pieces;
};

void add_trapezoid(FillMesh& mesh, const Trapezoid& t, pennox::Color colour);
// A stroke `width` wide with a one-point soft edge on both sides; nothing for a zero-length segment.
void add_thick_segment(FillMesh& mesh, Vec2 a, Vec2 b, float width, pennox::Color colour);

// Into the region's draw list, clipped to `clip`.
void paint_fill_mesh(pennox::Ui& ui, const FillMesh& mesh, pennox::Rect clip);

}  // namespace vx::kit
