/*
 * Places items one after another along a layout direction, tracks the rectangle they use, and
 * passes their shapes to the context's painter and their interaction to ImGui. Items go through
 * place(), which moves the cursor, grows the used rectangle and notes that a gap is due; the gap
 * is added when the next item is allocated. A child region runs its own cursor and affects its
 * parent once the parent takes its used rectangle. Painting has two separate outputs, the window's
 * draw list and the context's shape log, and Behind inserts into both at a point passed earlier. A
 * null window still allows layout and recording.
 */
#include "pennox/core/ui.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace vx::pennox {

Ui::Ui(Context& ctx, ImGuiWindow* window, Id id, Rect max, Layout layout)
    : ctx_(&ctx), window_(window), id_(id), max_(max), layout_(layout), spacing_(ctx.style().spacing.item_spacing),
      clip_(max) {
  // A right-to-left row starts at the top right corner and its cursor x falls from there; the
  // other directions start at the top left.
  cursor_ = layout.direction == Direction::RightToLeft ? Vec2{max.x1, max.y0} : max.min();
  start_ = cursor_;
  // The used rectangle begins as a point at the cursor, so a region with nothing in it has a
  // position but no size.
  min_ = {cursor_.x, cursor_.y, cursor_.x, cursor_.y};
  if (window_ != nullptr) {
    const ImRect c = window_->ClipRect;
    clip_ = {c.Min.x, c.Min.y, c.Max.x, c.Max.y};
  }
}

bool Ui::sizing_pass() const {
  return window_ != nullptr && (window_->HiddenFramesCannotSkipItems > 0 || window_->HiddenFramesCanSkipItems > 0);
}

Rect Ui::available_rect() const {
  // The gap owed to the next item is left out here too, so the result begins where allocate()
  // would: with the cursor at 100 and a spacing of 8, the free part starts at 108.
  const float sx = spacing_pending_ ? spacing_.x : 0.0f;
  const float sy = spacing_pending_ ? spacing_.y : 0.0f;
  switch (layout_.direction) {
    // The far side never falls before the near one: with the cursor at 210 in a region that ends
    // at 200, the width is 0 and not -10.
    case Direction::LeftToRight: return {cursor_.x + sx, max_.y0, std::max(max_.x1, cursor_.x + sx), max_.y1};
    case Direction::RightToLeft: return {std::min(max_.x0, cursor_.x - sx), max_.y0, cursor_.x - sx, max_.y1};
    case Direction::TopDown: break;
  }
  return {max_.x0, cursor_.y + sy, max_.x1, std::max(max_.y1, cursor_.y + sy)};
}

Ui Ui::child(Rect max, Layout layout, Id salt) {
  // A nonzero salt is hashed as it stands and leaves the child counter alone, so that child's id
  // does not depend on how many were made before it. The counter is shifted to the upper half,
  // which keeps it apart from the small numbers hashed by take_auto_id().
  Ui c(*ctx_, window_, hash_id(id_, salt != 0 ? std::uint64_t{salt} : std::uint64_t{++children_} << 32), max,
       layout);
  // The constructor took the window's clip rectangle; the parent's replaces it, since set_clip()
  // may have narrowed it. These are copies, so later changes on either side do not reach the
  // other.
  c.spacing_ = spacing_;
  c.enabled_ = enabled_;
  c.clip_ = clip_;
  return c;
}

Rect Ui::carve(Edge edge, float size) {
  // The strip is cut to what is left: from a height of 0 to 100, a top strip of 30 leaves 30 to
  // 100, and a further 80 gets 30 to 100 and leaves an empty region at 100.
  Rect strip = max_;
  switch (edge) {
    case Edge::Top: strip.y1 = std::min(max_.y1, max_.y0 + size), max_.y0 = strip.y1; break;
    case Edge::Bottom: strip.y0 = std::max(max_.y0, max_.y1 - size), max_.y1 = strip.y0; break;
    case Edge::Left: strip.x1 = std::min(max_.x1, max_.x0 + size), max_.x0 = strip.x1; break;
    case Edge::Right: strip.x0 = std::max(max_.x0, max_.x1 - size), max_.x1 = strip.x0; break;
  }
  // The rest starts over as a new region. Carve before placing items: the used rectangle of
  // earlier ones is forgotten here.
  cursor_ = layout_.direction == Direction::RightToLeft ? Vec2{max_.x1, max_.y0} : max_.min();
  start_ = cursor_;
  min_ = {cursor_.x, cursor_.y, cursor_.x, cursor_.y};
  placed_ = false;
  spacing_pending_ = false;
  return strip;
}

void Ui::add_space(float amount) {
  switch (layout_.direction) {
    case Direction::LeftToRight: cursor_.x += amount; break;
    case Direction::RightToLeft: cursor_.x -= amount; break;
    case Direction::TopDown: cursor_.y += amount; break;
  }
  // A space counts as used, from where the region starts.
  min_ = min_.unite({cursor_.x, cursor_.y, cursor_.x, cursor_.y});
  placed_ = true;
  // The pending gap is dropped, so the space stands in for it: a space of 20 with a spacing of 8
  // puts the two items 20 apart.
  spacing_pending_ = false;
}

[[gnu::always_inline]] inline void Ui::place(const Rect& r) {
  // The first item alone makes the used rectangle: a child placed at the far end of its region (right to
  // left content in a column) must not reach back to the region's start.
  min_ = placed_ ? min_.unite(r) : r;
  placed_ = true;
  switch (layout_.direction) {
    // The cursor never moves back: an explicit rectangle that ends before it counts as used but
    // does not pull later items over earlier ones.
    case Direction::LeftToRight: cursor_.x = std::max(cursor_.x, r.x1); break;
    case Direction::RightToLeft: cursor_.x = std::min(cursor_.x, r.x0); break;
    case Direction::TopDown: cursor_.y = std::max(cursor_.y, r.y1); break;
  }
  spacing_pending_ = true;
  if (window_ != nullptr) {
    // ImGui derives a window's content size from this maximum. Without it, auto-sized windows and
    // scroll ranges would not know of items placed here.
    window_->DC.CursorMaxPos.x = std::max(window_->DC.CursorMaxPos.x, r.x1);
    window_->DC.CursorMaxPos.y = std::max(window_->DC.CursorMaxPos.y, r.y1);
  }
}

Rect Ui::allocate(Vec2 size) {
  Rect r;
  const float w = size.x, h = size.y;
  if (layout_.horizontal()) {
    float y0 = max_.y0;
    // An item taller than the row is pinned to the top: a row of 0 to 20 and a height of 30 give
    // -5, raised to 0. The row may have grown for an earlier item, so later ones are centred on
    // the taller row while those already placed stay put.
    if (layout_.cross == Align::Center) y0 = std::max(max_.y0, max_.center().y - h * 0.5f);
    if (layout_.cross == Align::Max) y0 = max_.y1 - h;
    if (layout_.direction == Direction::LeftToRight) {
      const float x0 = cursor_.x + (spacing_pending_ ? spacing_.x : 0.0f);
      r = {x0, y0, x0 + w, y0 + h};
    } else {
      const float x1 = cursor_.x - (spacing_pending_ ? spacing_.x : 0.0f);
      r = {x1 - w, y0, x1, y0 + h};
    }
    // A taller item makes the row taller downwards.
    max_.y1 = std::max(max_.y1, r.y1);
  } else {
    const float y0 = cursor_.y + (spacing_pending_ ? spacing_.y : 0.0f);
    float x0 = max_.x0;
    if (layout_.cross == Align::Center) x0 = max_.center().x - w * 0.5f;
    if (layout_.cross == Align::Max) x0 = max_.x1 - w;
    r = {x0, y0, x0 + w, y0 + h};
  }
  place(r);
  return r;
}

void Ui::allocate_rect(Rect r) { place(r); }

void Ui::expand_min(Vec2 size) {
  // From where the region starts, whatever has been placed.
  const Rect want = layout_.direction == Direction::RightToLeft
                        ? Rect{start_.x - size.x, start_.y, start_.x, start_.y + size.y}
                        : Rect{start_.x, start_.y, start_.x + size.x, start_.y + size.y};
  min_ = placed_ ? min_.unite(want) : want;
  // The cursor and the pending gap are left alone, so the next item lands where it would have
  // without this call.
  placed_ = true;
  if (window_ != nullptr) {
    window_->DC.CursorMaxPos.x = std::max(window_->DC.CursorMaxPos.x, min_.x1);
    window_->DC.CursorMaxPos.y = std::max(window_->DC.CursorMaxPos.y, min_.y1);
  }
}

Id Ui::next_auto_id() const { return hash_id(id_, std::uint64_t{auto_ + 1}); }
// The id depends on how many were taken before it in this region. An item that comes and goes
// shifts the ids after it, and ImGui then loses track of those widgets; give such an item an
// explicit id.
Id Ui::take_auto_id() { return hash_id(id_, std::uint64_t{++auto_}); }

Response Ui::interact(Rect r, Id id, Sense sense) {
  Response resp;
  resp.id = id;
  resp.rect = r;
  resp.enabled = enabled_;
  // The visible part alone reacts, while the response keeps the whole rectangle. An item cut away
  // entirely never reaches ImGui, yet its response is still recorded below.
  const Rect cut = r.intersect(clip_);
  if (window_ != nullptr && !cut.empty()) {
    const ImRect bb(cut.x0, cut.y0, cut.x1, cut.y1);
    // Pushed before ItemAdd, which reads the flag, and popped outside its branch, so that the
    // stack stays balanced when ItemAdd turns the item down.
    if (!enabled_) ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
    if (ImGui::ItemAdd(bb, id)) {
      if (sense == Sense::Hover) {
        resp.hovered = ImGui::ItemHoverable(bb, id);
      } else {
        bool hovered = false, held = false;
        const ImGuiButtonFlags flags = sense == Sense::Drag ? ImGuiButtonFlags_PressedOnClick : 0;
        const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held, flags);
        resp.hovered = hovered;
        resp.held = held;
        // A drag fires on the press, not on the release, so its press is not passed on as a click;
        // its state is read from held.
        resp.clicked = sense == Sense::Click && pressed;
      }
      // ImGui 1.86 loses a press made in the first of two passes otherwise: the active widget must be
      // marked alive in the pass that ends the frame.
      if (GImGui->ActiveId == id) GImGui->ActiveIdIsAlive = id;
    }
    if (!enabled_) ImGui::PopItemFlag();
  }
  ctx_->memory().record(resp);
  return resp;
}

ImDrawList& Ui::draw_list() const { return *window_->DrawList; }

void Ui::paint_text(Rect rect, std::string_view text, FontId font, Color color, float letter_spacing) {
  // A recorded shape must own its text, so one is built and paint() both draws and logs it.
  // Otherwise the view goes straight to the painter and no string is allocated.
  if (ctx_->record_shapes()) {
    Shape s;
    s.kind = ShapeKind::Text;
    s.rect = rect;
    s.color = color;
    s.text = std::string(text);
    s.font = font;
    s.letter_spacing = letter_spacing;
    paint(std::move(s));
    return;
  }
  const bool visible = rect.x1 >= clip_.x0 && rect.x0 <= clip_.x1 && rect.y1 >= clip_.y0 && rect.y0 <= clip_.y1;
  if (window_ != nullptr && visible && !ctx_->painting_discarded())
    ctx_->paints().paint_text(*window_->DrawList, rect, text, font, color, letter_spacing, ctx_->fonts());
}

bool Ui::paint_visible(const Shape& shape) {
  // What lies wholly outside the clip rectangle is recorded but not painted.
  const Rect bounds = shape.kind == ShapeKind::Line
                          ? Rect{std::min(shape.rect.x0, shape.rect.x1), std::min(shape.rect.y0, shape.rect.y1),
                                 std::max(shape.rect.x0, shape.rect.x1) + shape.width,
                                 std::max(shape.rect.y0, shape.rect.y1) + shape.width}
                          : shape.rect;
  const bool visible = bounds.x1 >= clip_.x0 && bounds.x0 <= clip_.x1 && bounds.y1 >= clip_.y0 && bounds.y0 <= clip_.y1;
  // A pass that will not be drawn records its shapes (the last pass's replace them) and paints none.
  if (window_ != nullptr && visible && !ctx_->painting_discarded())
    ctx_->paints().paint(*window_->DrawList, shape, ctx_->fonts());
  return ctx_->record_shapes();
}

void Ui::paint(const Shape& shape) {
  if (paint_visible(shape)) ctx_->shape_log().push_back(shape);
}

void Ui::paint(Shape&& shape) {
  // The shape is painted before it is moved into the log, since paint_visible() still reads it.
  if (paint_visible(shape)) ctx_->shape_log().push_back(std::move(shape));
}

// Notes the length of the shape log and splits the draw list in two: what follows is drawn on
// channel 1, while channel 0 waits for shapes that must lie underneath.
Ui::Behind::Behind(Ui& ui) : ui_(ui), splitter_(nullptr), index_(ui.ctx().shape_log().size()) {
  if (ui_.window_ != nullptr) {
    splitter_ = ui_.ctx().take_splitter();
    splitter_->Split(ui_.window_->DrawList, 2);
    splitter_->SetCurrentChannel(ui_.window_->DrawList, 1);
  }
}

Ui::Behind::~Behind() { close(); }

void Ui::Behind::paint(Shape shape) {
  if (!open_) return;
  if (splitter_ != nullptr && !ui_.ctx().painting_discarded()) {
    ImDrawList* list = ui_.window_->DrawList;
    splitter_->SetCurrentChannel(list, 0);
    ui_.ctx().paints().paint(*list, shape, ui_.ctx().fonts());
    splitter_->SetCurrentChannel(list, 1);
  }
  auto& log = ui_.ctx().shape_log();
  if (ui_.ctx().record_shapes()) {
    // Counting the shapes already inserted keeps them in the order painted: with a mark at 5, the
    // first goes to 5 and the second to 6, both before the content. The limit covers a log that
    // has become shorter since.
    const std::size_t at = std::min(log.size(), index_ + inserted_);
    log.insert(log.begin() + static_cast<std::ptrdiff_t>(at), std::move(shape));
    ++inserted_;
  }
}

void Ui::Behind::close() {
  if (!open_) return;
  // Cleared first, so that an explicit close() followed by the destructor merges the channels
  // once.
  open_ = false;
  if (splitter_ != nullptr) {
    splitter_->Merge(ui_.window_->DrawList);
    ui_.ctx().give_splitter(splitter_);
    splitter_ = nullptr;
  }
}

Vec2 Ui::text_size(FontId font, std::string_view text, float letter_spacing) const {
  Vec2 s = ctx_->fonts().measure(font, text, letter_spacing);
  // An empty text still takes a line's height, so a row does not collapse when its label is blank.
  s.y = std::max(s.y, font.size);
  return s;
}

Response Ui::label(std::string_view text, FontId font, Color color, float letter_spacing, Sense sense, Id id) {
  const Rect r = allocate(text_size(font, text, letter_spacing));
  paint_text(r, text, font, enabled_ ? color : color.scaled(style().visuals.disabled_alpha), letter_spacing);
  // A label that senses nothing takes no automatic id and records no response, so adding one
  // leaves the ids of later widgets unchanged. It also never reports hovering.
  if (sense == Sense::Hover) return Response{0, r, false, false, false, enabled_};
  return interact(r, id != 0 ? id : take_auto_id(), sense);
}

Response Ui::image(std::uintptr_t texture, Vec2 size, Color tint, float radius, Sense sense, Id id) {
  const Rect r = allocate(size);
  Shape s;
  s.kind = ShapeKind::Image;
  s.rect = r;
  s.color = enabled_ ? tint : tint.scaled(style().visuals.disabled_alpha);
  s.radius = radius;
  s.texture = texture;
  paint(std::move(s));
  if (sense == Sense::Hover) return Response{0, r, false, false, false, enabled_};
  return interact(r, id != 0 ? id : take_auto_id(), sense);
}

}  // namespace vx::pennox
