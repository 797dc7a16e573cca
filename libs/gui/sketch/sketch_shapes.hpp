#pragma once
// What the sketch passes draw, as data in screen points: segments, open and closed paths, circles and
// discs, filled triangles and texts. Tests read the lists; one adapter paints them into ImGui.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "pennox/core/geometry.hpp"
#include "pennox/core/shapes.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::pennox {
class Ui;
}

namespace vx::gui::sketch {

using pennox::Color;
using pennox::FontId;
using pennox::Vec2;

enum class ShapeKind : std::uint8_t { Segment, Path, Circle, Disc, Triangles, Text, Rect };

// A shape's points, two of them held in place: segments, rectangles, circles, discs, texts and the
// path of a line, most shapes of a frame, take no allocation of their own, which a drag of a large
// sketch paid for every shape of every frame. More go on the heap.
class ShapePoints {
 public:
  ShapePoints() = default;
  ShapePoints(std::initializer_list<Vec2> points) { assign(points.begin(), points.end()); }
  ShapePoints(std::vector<Vec2> points) {
    if (points.size() > kHeld) {
      heap_ = std::move(points);
      on_heap_ = true;
    } else {
      assign(points.begin(), points.end());
    }
  }

  std::size_t size() const { return on_heap_ ? heap_.size() : held_size_; }
  bool empty() const { return size() == 0; }
  const Vec2* data() const { return on_heap_ ? heap_.data() : held_.data(); }
  Vec2* data() { return on_heap_ ? heap_.data() : held_.data(); }
  const Vec2* begin() const { return data(); }
  const Vec2* end() const { return data() + size(); }
  const Vec2& operator[](std::size_t i) const { return data()[i]; }
  Vec2& operator[](std::size_t i) { return data()[i]; }
  const Vec2& front() const { return data()[0]; }
  const Vec2& back() const { return data()[size() - 1]; }
  operator std::span<const Vec2>() const { return {data(), size()}; }

  void clear() {
    heap_.clear();
    on_heap_ = false;
    held_size_ = 0;
  }
  void reserve(std::size_t n) {
    if (n > kHeld && !on_heap_) to_heap(n);
    else if (on_heap_) heap_.reserve(n);
  }
  // New points are (0, 0).
  void resize(std::size_t n) {
    if (!on_heap_ && n <= kHeld) {
      for (std::size_t i = held_size_; i < n; ++i) held_[i] = {};
      held_size_ = static_cast<std::uint8_t>(n);
      return;
    }
    if (!on_heap_) to_heap(n);
    heap_.resize(n);
  }
  void push_back(Vec2 p) {
    if (!on_heap_ && held_size_ < kHeld) {
      held_[held_size_++] = p;
      return;
    }
    if (!on_heap_) to_heap(2 * kHeld);
    heap_.push_back(p);
  }
  template <class It>
  void assign(It first, It last) {
    clear();
    const auto n = static_cast<std::size_t>(std::distance(first, last));
    if (n > kHeld) {
      heap_.assign(first, last);
      on_heap_ = true;
      return;
    }
    std::copy(first, last, held_.begin());
    held_size_ = static_cast<std::uint8_t>(n);
  }
  bool operator==(const ShapePoints& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

 private:
  static constexpr std::size_t kHeld = 2;
  void to_heap(std::size_t capacity) {
    heap_.reserve(std::max(capacity, std::size_t{held_size_}));
    heap_.assign(held_.begin(), held_.begin() + held_size_);
    on_heap_ = true;
    held_size_ = 0;
  }
  std::array<Vec2, kHeld> held_{};
  std::vector<Vec2> heap_;
  std::uint8_t held_size_ = 0;
  bool on_heap_ = false;
};

struct SketchShape {
  ShapeKind kind = ShapeKind::Segment;
  ShapePoints points;  // Segment: 2; Path: the vertices; Circle/Disc/Text: the centre or top-left; Triangles: 3 each
  Color color;
  float width = 0.0f;  // strokes; Rect: the outline width (0 fills)
  float radius = 0.0f;  // Circle and Disc; Rect: corner radius
  bool closed = false;  // Path
  std::string text;
  FontId font;
  bool operator==(const SketchShape&) const = default;
};

// The selection orange, and a premultiplied colour at a fraction of its strength.
inline constexpr Color kOrange = kit::kPickOrange;
inline Color faded(Color c, float f) { return c.scaled(f); }

struct Shapes {
  std::vector<SketchShape> list;
  // Nothing for a width of 0 or less or a fully transparent colour.
  void segment(Vec2 a, Vec2 b, Color c, float width);
  void path(ShapePoints points, Color c, float width, bool closed = false);
  void circle(Vec2 centre, float radius, Color c, float width);
  void disc(Vec2 centre, float radius, Color c);
  void text(Vec2 top_left, std::string text, FontId font, Color c);
  void rect(pennox::Rect r, Color c, float width, float radius);
  void triangles(ShapePoints corners, Color c);
};

// Every curve pass's stroke: the polyline clipped to `clip` grown by 32 points, cut into dashes of
// `dash` with gaps of `gap` when both are positive, one path per run or dash. Nothing for a width of 0
// or less or a fully transparent colour.
void paint_sketch_path(Shapes& out, pennox::Rect clip, std::span<const Vec2> points, Color c, float width,
                       float dash = 0.0f, float gap = 0.0f);
inline void paint_sketch_path(Shapes& out, pennox::Rect clip, std::initializer_list<Vec2> points, Color c, float width,
                              float dash = 0.0f, float gap = 0.0f) {
  paint_sketch_path(out, clip, std::span<const Vec2>(points.begin(), points.size()), c, width, dash, gap);
}

// Shapes tessellated once by the draw list's own tessellator, at the region's pixels per point, to be
// painted again as they are. Empty when the shapes outgrow one draw list's 16-bit indices (then paint
// the shapes) or when no window takes them.
struct ShapeMesh {
  struct Vertex {
    float x = 0, y = 0, u = 0, v = 0;
    std::uint32_t colour = 0;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
};
ShapeMesh tessellate_shapes(pennox::Ui& ui, const Shapes& shapes);
// False when the mesh is empty or the region's draw list has no room left for it.
bool paint_mesh(pennox::Ui& ui, const ShapeMesh& mesh);

// What the draw list made of each shape the last time, by the shape's place in the list: a shape
// painted again as it was, as most of a sketch is from one frame of a drag to the next, has its
// vertices copied rather than tessellated again (a third of a large sketch's painting). The copies are
// ImGui's own output, kept only while every table and flag that output depends on stays as it was.
// Texts are always laid out anew.
struct ShapeCache {
  // One place of the list: the shape painted there and its vertices' and indices' range in the buffers,
  // which hold the places in order.
  struct Held {
    SketchShape shape;
    std::uint32_t vertex = 0, vertices = 0, index = 0, indices = 0;
    bool kept = false;
  };
  std::vector<Held> held;
  std::vector<ShapeMesh::Vertex> vertices;
  std::vector<std::uint16_t> indices;  // into `vertices`, modulo 2^16
  std::vector<std::uint32_t> state;  // the draw list's tessellation state the buffers were made in
  std::size_t reused = 0;  // shapes copied by the last paint
  // Per place, whether the last paint copied it, or where it tessellated it anew (list, first vertex
  // and index, counts, base).
  struct Fresh {
    const void* list = nullptr;
    std::uint32_t vertex = 0, vertices = 0, index = 0, indices = 0, base = 0;
    bool copied = false;
  };
  std::vector<Fresh> fresh;
};

// The adapter: the shapes into the region's draw list, clipped to the region's clip rectangle; with a
// cache, unchanged shapes as they were painted before.
void paint_shapes(pennox::Ui& ui, const Shapes& shapes, ShapeCache* cache = nullptr);

}  // namespace vx::gui::sketch
