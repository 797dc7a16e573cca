#pragma once
// A region of the frame being laid out: items are placed one after the other along the layout's
// direction, centred or aligned across it; item spacing goes between two items, never next to a space.
// Everything is in points and absolute screen positions, inside one ImGui window.
#include <cstdint>
#include <string_view>

#include "pennox/core/context.hpp"

struct ImDrawList;
struct ImDrawListSplitter;

namespace vx::pennox {

enum class Direction : std::uint8_t { LeftToRight, RightToLeft, TopDown };
enum class Align : std::uint8_t { Min, Center, Max };

struct Layout {
  Direction direction = Direction::TopDown;
  Align cross = Align::Min;
  static constexpr Layout row(Align cross = Align::Center) { return {Direction::LeftToRight, cross}; }
  static constexpr Layout rtl(Align cross = Align::Center) { return {Direction::RightToLeft, cross}; }
  static constexpr Layout column(Align cross = Align::Min) { return {Direction::TopDown, cross}; }
  bool horizontal() const { return direction != Direction::TopDown; }
  bool operator==(const Layout&) const = default;
};

enum class Sense : std::uint8_t { Hover, Click, Drag };
enum class Edge : std::uint8_t { Top, Bottom, Left, Right };

class Ui {
 public:
  Ui(Context& ctx, ImGuiWindow* window, Id id, Rect max, Layout layout);

  Context& ctx() const { return *ctx_; }
  const Style& style() const { return ctx_->style(); }
  ImGuiWindow* window() const { return window_; }
  Id id() const { return id_; }
  const Layout& layout() const { return layout_; }
  // Right to left: a right-to-left row, or a column aligned to its right side.
  bool prefers_right_to_left() const {
    return layout_.direction == Direction::RightToLeft ||
           (layout_.direction == Direction::TopDown && layout_.cross == Align::Max);
  }

  Rect max_rect() const { return max_; }
  Rect min_rect() const { return min_; }
  Vec2 cursor() const { return cursor_; }
  // What is left from the cursor to the far side of the region.
  Rect available_rect() const;
  Vec2 available_size() const { return available_rect().size(); }
  Vec2 spacing() const { return spacing_; }
  void set_spacing(Vec2 s) { spacing_ = s; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }
  Rect clip() const { return clip_; }
  void set_clip(Rect r) { clip_ = r; }
  // ImGui's hidden first frame of an auto-sized window (a menu measuring its rows).
  bool sizing_pass() const;

  // A region of its own at `max` (the rest of this one by default), in the same window.
  Ui child(Rect max, Layout layout, Id salt = 0);
  Ui child(Layout layout) { return child(available_rect(), layout); }
  // Places a finished child: this region takes the child's used rectangle.
  void take(const Ui& child) { allocate_rect(child.min_rect()); }

  // Takes a strip of `size` along an edge of the region; the rest stays the region (panels carve the
  // window this way, in the order they are declared).
  Rect carve(Edge edge, float size);

  void add_space(float amount);
  // The rectangle for an item of `size`, placed by the layout.
  Rect allocate(Vec2 size);
  // Takes an explicit rectangle as the next item.
  void allocate_rect(Rect r);
  // Makes the used rectangle at least this large from its start (a row claiming the whole width).
  void expand_min(Vec2 size);

  Id next_auto_id() const;
  Id take_auto_id();
  // Interaction over `r` (cut to the clip rectangle) under `id`; recorded for the next frame.
  Response interact(Rect r, Id id, Sense sense);

  // Painting: recorded when the context records shapes, and painted through the adapter. Taken by
  // reference: a frame paints hundreds, and only a recording frame keeps them.
  void paint(const Shape& shape);
  void paint(Shape&& shape);
  // A text shape, its text copied only when shapes are recorded.
  void paint_text(Rect rect, std::string_view text, FontId font, Color color, float letter_spacing = 0.0f);
  ImDrawList& draw_list() const;
  // Two regions in the same state: the same place, cursor, spacing, clip, ids to come and items placed.
  bool operator==(const Ui&) const = default;

  // A place for shapes behind what is painted next (a frame's fill, known only after its content).
  class Behind {
   public:
    explicit Behind(Ui& ui);
    ~Behind();
    Behind(const Behind&) = delete;
    Behind& operator=(const Behind&) = delete;
    void paint(Shape shape);
    void close();

   private:
    Ui& ui_;
    ImDrawListSplitter* splitter_;
    std::size_t index_;
    std::size_t inserted_ = 0;
    bool open_ = true;
  };

  Vec2 text_size(FontId font, std::string_view text, float letter_spacing = 0.0f) const;
  // A one-line label; a sensing label (click) gets an interaction under `id` (automatic when 0).
  Response label(std::string_view text, FontId font, Color color, float letter_spacing = 0.0f,
                 Sense sense = Sense::Hover, Id id = 0);
  // An image (texture 0 paints nothing but takes its place).
  Response image(std::uintptr_t texture, Vec2 size, Color tint = kWhite, float radius = 0.0f,
                 Sense sense = Sense::Hover, Id id = 0);

 private:
  Context* ctx_;
  ImGuiWindow* window_;
  Id id_;
  Rect max_;
  Rect min_;
  Vec2 cursor_;
  Vec2 start_;
  Layout layout_;
  Vec2 spacing_;
  Rect clip_;
  // Paints a shape that reaches into the clip rectangle; whether shapes are recorded.
  bool paint_visible(const Shape& shape);
  // What allocate_rect does, inlined into allocate: a rectangle just built and passed by value went
  // through the stack there and stalled on its own stores.
  void place(const Rect& r);
  bool enabled_ = true;
  bool spacing_pending_ = false;
  bool placed_ = false;
  std::uint32_t auto_ = 0;
  std::uint32_t children_ = 0;
};

}  // namespace vx::pennox
