#include "gui/chrome/timeline_bar.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "app/selection/selection.hpp"
#include "app/timeline/timeline.hpp"
#include "doc-model/records/part_records.hpp"
#include "gui/chrome/ribbon_tool.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/rows.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::gui::chrome {

namespace {

using pennox::Rect;
using pennox::Ui;
using pennox::Vec2;
using theme::Palette;

Rect square(Vec2 c, float side) { return {c.x - side * 0.5f, c.y - side * 0.5f, c.x + side * 0.5f, c.y + side * 0.5f}; }

double input_seconds(const pennox::Context& ctx) {
  return std::chrono::duration<double>(ctx.now().time_since_epoch()).count();
}

pennox::Id marker_id() { return pennox::hash_id<"vextrel-timeline-marker">(0); }
pennox::Id kept_id() { return pennox::hash_id<"vextrel-timeline-kept">(0); }

// Where the strip's chips stand, from the left of its first item (the marker when it stands first): made
// again when their names, the marker, the size or the font move on, so that a frame lays out only the
// chips in sight and gives the others one block each side.
struct StripLayout {
  struct Key {
    std::uint64_t outcome_builds = 0;
    std::size_t marker = 0, chips = 0;
    bool large = false;
    float gap = 0.0f, pixels_per_point = 0.0f;
    std::optional<pennox::FontId> font;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> made_for;
  std::vector<float> left, width, centres;  // by chip
};

// What the bar keeps between frames so that a frame where nothing changed makes no text and allocates
// no list: the chips, their layout and the last one's centres when it changed (the marker's drag reads
// the last frame's), where the strip started, the chip held in a drag, and the counter.
struct KeptBar {
  app::KeptTimelineChips chips;
  StripLayout layout;
  std::vector<float> older;  // the centres of the layout before, while it is the last frame's
  float origin = 0.0f;
  std::optional<std::pair<std::size_t, doc::FeatureId>> dragged;
  app::HistoryCounterMemory counter;
};
pennox::Id chip_id(doc::FeatureId f) {
  static const pennox::Id chips = pennox::hash_id<"vextrel-timeline-chip">(0);
  return pennox::hash_id(chips, std::uint64_t{f.value});
}

// The dashed outline of a rolled-back chip: R inset by half a point, square corners, dashes of 3 and gaps
// of 2 points running round it.
void dashed_outline(Ui& ui, Rect r, pennox::Color colour) {
  r = {r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f};
  const Vec2 corners[] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
  float phase = 0.0f;  // how far into the current dash-and-gap period the walk stands
  for (int side = 0; side < 4; ++side) {
    const Vec2 a = corners[side], b = corners[(side + 1) % 4];
    const float length = std::abs(b.x - a.x) + std::abs(b.y - a.y);
    const Vec2 dir{(b.x - a.x) / length, (b.y - a.y) / length};
    float s = 0.0f;
    while (s < length) {
      const bool dash = phase < 3.0f;
      const float step = std::min(length - s, dash ? 3.0f - phase : 5.0f - phase);
      if (dash)
        ui.paint(pennox::Shape::segment({a.x + dir.x * s, a.y + dir.y * s},
                                        {a.x + dir.x * (s + step), a.y + dir.y * (s + step)}, colour, 1.0f));
      s += step;
      phase += step;
      if (phase >= 5.0f) phase -= 5.0f;
    }
  }
}

std::optional<pennox::FontId> chip_font(pennox::Context& ctx, bool large) {
  return large ? std::optional(theme::font(ctx, theme::GEIST_MEDIUM, 13.0f)) : std::nullopt;
}
float chip_height(bool large) { return large ? 36.0f : 24.0f; }
Vec2 chip_size(Ui& row, const app::TimelineChip& c, const std::optional<pennox::FontId>& label_font) {
  return label_font ? Vec2{text_width(row, c.name, *label_font) + 46.0f, chip_height(true)} : Vec2{28.0f, chip_height(false)};
}
Vec2 marker_size(bool large) { return large ? Vec2{14.0f, 40.0f} : Vec2{6.0f, 28.0f}; }

// The marker: a bar in the accent colour; true while it is held.
bool timeline_marker(Ui& row, bool large, const Palette& p) {
  const Rect r = row.allocate(marker_size(large));
  const pennox::Response resp = row.interact(r, marker_id(), pennox::Sense::Drag);
  const float half = (large ? 3.0f : 2.0f) * 0.5f;
  const float cx = r.center().x;
  row.paint(pennox::Shape::filled({cx - half, r.y0, cx + half, r.y1}, p.accent(), 1.0f));
  if (resp.hovered || resp.held) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  if (!resp.held) kit::tooltip(row, resp, app::marker_tooltip());
  widgets::register_widget(row, "timeline-marker", "marker", resp);
  return resp.held;
}

struct StripOutcome {
  std::optional<std::size_t> dragged, dropped;
  bool marker_held = false;
};

// The chips placed as the row places them, the marker standing before chip m; true when made again, the
// centres before then kept in `older`.
bool strip_layout(Ui& row, const std::vector<app::TimelineChip>& chips, std::uint64_t outcome_builds, std::size_t m,
                  bool large, StripLayout& layout, std::vector<float>& older) {
  const std::optional<pennox::FontId> font = chip_font(row.ctx(), large);
  const float gap = row.spacing().x;
  const StripLayout::Key key{outcome_builds, m, chips.size(), large, gap, row.ctx().pixels_per_point(), font};
  if (layout.made_for == key) return false;
  older.swap(layout.centres);
  layout.left.clear();
  layout.width.clear();
  layout.centres.clear();
  float x = 0.0f;
  bool pending = false;
  const auto place = [&](float w) {
    const float x0 = x + (pending ? gap : 0.0f);
    x = x0 + w;
    pending = true;
    return x0;
  };
  for (std::size_t i = 0; i <= chips.size(); ++i) {
    if (i == m) (void)place(marker_size(large).x);
    if (i == chips.size()) break;
    const float w = chip_size(row, chips[i], font).x;
    const float x0 = place(w);
    layout.left.push_back(x0);
    layout.width.push_back(w);
    layout.centres.push_back(x0 + w * 0.5f);
  }
  layout.made_for = key;
  return true;
}

void chip(Ui& row, const app::TimelineChip& c, std::size_t i, std::size_t n, const doc::Feature& feature, bool large,
          const Palette& p, StripOutcome& out, app::TimelineRequests& requests) {
  pennox::Context& ctx = row.ctx();
  const std::optional<pennox::FontId> label_font = chip_font(ctx, large);
  const float radius = large ? 8.0f : 4.0f;
  const Rect r = row.allocate(chip_size(row, c, label_font));
  const pennox::Id id = chip_id(c.feature);
  pennox::Response resp = row.interact(r, id, pennox::Sense::Click);

  bool& dragging = ctx.memory().get<bool>(id, false);
  const bool was_dragging = dragging;
  if (resp.held && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) dragging = true;
  if (!resp.held) dragging = false;
  if (dragging) out.dragged = i;
  if (was_dragging && !resp.held) out.dropped = i;
  const bool drag_gesture = dragging || was_dragging;

  // Outlines: the accent's line (slot 28) round the selected chip, the soft border (slot 17) round an
  // evaluated one, the stronger border (slot 18) dashed round a rolled-back one.
  pennox::Color fill{}, outline{}, tint{};
  switch (c.look) {
    case app::ChipLook::Selected: fill = p.accent_soft(), outline = p.slot(28), tint = p.accent(); break;
    case app::ChipLook::Evaluated:
      fill = p.panel(), outline = c.error ? p.danger() : p.border();
      tint = c.suppressed ? p.text_disabled() : p.text_secondary();
      break;
    case app::ChipLook::RolledBack: outline = p.slot(18), tint = p.text_disabled(); break;
  }
  if (c.look != app::ChipLook::RolledBack) row.paint(pennox::Shape::filled(r, fill, radius));
  if (c.look == app::ChipLook::RolledBack) dashed_outline(row, r, outline);
  else row.paint(pennox::Shape::stroked(r, outline, 1.0f, radius));
  if (large) {
    (void)kit::paint_icon(row, square({r.x0 + 20.0f, r.center().y}, 16.0f), c.icon, {}, tint, {});
    pennox::Shape text;
    text.kind = pennox::ShapeKind::Text;
    const Vec2 extent = row.text_size(*label_font, c.name);
    text.rect = {r.x0 + 34.0f, r.center().y - extent.y * 0.5f, r.x0 + 34.0f + extent.x, r.center().y + extent.y * 0.5f};
    text.color = tint;
    text.text = c.name;
    text.font = *label_font;
    row.paint(std::move(text));
  } else {
    (void)kit::paint_icon(row, square(r.center(), 14.0f), c.icon, {}, tint, {});
  }
  if (dragging) row.paint(pennox::Shape::stroked(r, p.accent(), 2.0f, 4.0f));
  // Off the chip too, so that a clicked chip's text comes back once the pointer has left it.
  if (!drag_gesture) kit::tooltip(row, resp, resp.hovered ? app::chip_tooltip(c) : std::string());

  if (resp.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) requests.marker = i + 1;
  else if (resp.clicked && !drag_gesture) requests.clicked = c.feature;

  pennox::Response anchor = resp;
  // A secondary click, or a finger held still on the chip. The long press stands for the whole frame, but
  // like a click it toggles the menu once: in the pass that takes the frame's input.
  const bool long_press = row.ctx().pass() == 0 && pennox::long_pressed(r);
  anchor.clicked = (resp.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) || long_press;
  (void)widgets::menu_below(row, anchor, pennox::hash_id<"menu">(id), 220.0f, [&](Ui& menu) {
    for (const app::ChipMenuRow& m : app::feature_chip_menu(feature, i, n)) {
      const pennox::Response item =
          widgets::menu_item(menu, m.icon, m.label, std::nullopt,
                             m.danger ? std::optional<pennox::Color>(p.danger()) : std::nullopt);
      if (!m.hint.empty()) kit::tooltip(menu, item, m.hint);
      if (item.clicked) requests = m.request;
    }
  });
  widgets::register_widget(row, "timeline-chip", c.name, resp, c.look == app::ChipLook::Selected);
}

void timeline_chips(Ui& row, const app::AppState& app, bool large, const Palette& p, app::TimelineRequests& requests) {
  const doc::Part* part = app::active_part_record(app);
  KeptBar& kept = row.ctx().memory().get<KeptBar>(kept_id());
  const std::vector<app::TimelineChip>& chips = app::kept_timeline_chips(app, kept.chips);
  const std::size_t n = chips.size();
  const std::size_t m = app::timeline_marker_position(app);
  const bool remade = strip_layout(row, chips, kept.chips.outcome_builds, m, large, kept.layout, kept.older);
  const StripLayout& layout = kept.layout;
  // The marker's drag reads the last frame's centres, where the strip stood then.
  const std::vector<float>& previous = remade ? kept.older : layout.centres;
  const float previous_origin = kept.origin;
  const float origin = row.cursor().x;
  kept.origin = origin;

  // The chips in sight, and the one held in a drag wherever it stands; the others take their place in
  // one block each side.
  const Rect clip = row.clip();
  const auto first_where = [&](auto&& pred) {
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (pred(mid)) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  const std::size_t in_sight =
      first_where([&](std::size_t i) { return origin + layout.left[i] + layout.width[i] >= clip.x0; });
  const std::size_t past_sight =
      std::max(in_sight, first_where([&](std::size_t i) { return origin + layout.left[i] > clip.x1; }));
  std::optional<std::size_t> dragged;
  if (kept.dragged) {
    if (kept.dragged->first < n && chips[kept.dragged->first].feature == kept.dragged->second) dragged = kept.dragged->first;
    else if (const auto c = std::ranges::find(chips, kept.dragged->second, &app::TimelineChip::feature); c != chips.end())
      dragged = static_cast<std::size_t>(c - chips.begin());
  }
  StripOutcome out;
  bool marker_placed = false;
  const auto marker_at = [&](std::size_t at) {
    if (at != m || marker_placed) return;
    marker_placed = true;
    out.marker_held = timeline_marker(row, large, p);
  };
  const auto stand_in = [&](std::size_t a, std::size_t b) {
    while (a < b) {
      marker_at(a);
      const std::size_t e = m > a && m < b ? m : b;
      (void)row.allocate({layout.left[e - 1] + layout.width[e - 1] - layout.left[a], chip_height(large)});
      a = e;
    }
  };
  std::size_t next = 0;
  const auto shown = [&](std::size_t i) {
    stand_in(next, i);
    marker_at(i);
    chip(row, chips[i], i, n, part->features[i], large, p, out, requests);
    next = i + 1;
  };
  if (dragged && *dragged < in_sight) shown(*dragged);
  for (std::size_t i = in_sight; i < past_sight; ++i) shown(i);
  if (dragged && *dragged >= past_sight) shown(*dragged);
  stand_in(next, n);
  marker_at(n);
  kept.dragged = out.dragged ? std::optional(std::pair{*out.dragged, chips[*out.dragged].feature}) : std::nullopt;

  const ImGuiIO& io = ImGui::GetIO();
  if (ImGui::IsMousePosValid(&io.MousePos)) {
    const float x = io.MousePos.x;
    if (out.dragged) {
      const float line = origin + app::insertion_line_x(layout.centres, *out.dragged, x - origin);
      const float half = chip_height(large) * 0.5f + 1.0f;
      const float cy = row.max_rect().center().y;
      row.paint(pennox::Shape::filled({line - 1.0f, cy - half, line + 1.0f, cy + half}, p.accent()));
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    if (out.dropped)
      if (const auto target = app::chip_drop_target(layout.centres, *out.dropped, x - origin))
        requests.move = app::TimelineChipMove{chips[*out.dropped].feature, *target};
    if (out.marker_held)
      if (const auto p_new = app::marker_drag_position(previous, x - previous_origin, m)) requests.marker = *p_new;
  }
}

// A selectable icon of the row, highlighted when its step makes sense; clickable either way.
bool step_button(Ui& row, std::string_view icon, bool highlighted, std::string_view hover, const Palette& p) {
  const Rect r = row.allocate({22.0f, 22.0f});
  const pennox::Response resp = row.interact(r, pennox::hash_id(row.id(), icon), pennox::Sense::Click);
  if (resp.hovered) row.paint(pennox::Shape::filled(r, p.hover_fill(), 4.0f));
  (void)kit::paint_icon(row, square(r.center(), 16.0f), icon, {}, highlighted ? p.text() : p.text_muted(), {});
  kit::tooltip(row, resp, hover);
  widgets::register_widget(row, "button", icon, resp, highlighted);
  return resp.clicked;
}

}  // namespace

void timeline_bar(app::AppState& app, Ui& view, bool large) {
  if (!app::active_part_record(app)) return;
  pennox::Context& ctx = view.ctx();
  const double now = input_seconds(ctx);
  // While an editor of its own is open the history only shows, as the browser's rows do: a roll-back,
  // a reorder or a chip's action would change the model under the open edit.
  const bool locked = app.edit_mode == app::EditMode::Sketch || app.edit_mode == app::EditMode::Form ||
                      app.edit_mode == app::EditMode::Sketch3d;
  if (!locked && app::step_replay(app, now)) ctx.repaint().request_after(app::kReplayRepaint);

  const Palette& p = theme::active_palette();
  const Rect bar = view.carve(pennox::Edge::Bottom, large ? kTimelineLargeHeight : kTimelineHeight);
  view.paint(pennox::Shape::filled(bar, large ? p.panel() : p.bar()));
  if (large) view.paint(pennox::Shape::stroked(bar, p.border(), 1.0f));
  pennox::Response panel;
  panel.rect = bar;
  widgets::register_widget(view, "panel", large ? "tablet-timeline" : "vextrel_timeline", panel);
  const float margin = large ? 12.0f : 10.0f;
  Ui row = view.child({bar.x0 + margin, bar.y0, bar.x1 - margin, bar.y1}, pennox::Layout::row(),
                      pennox::hash_id<"vextrel_timeline">(0));

  app::TimelineRequests requests;
  const std::size_t n = app::timeline_feature_count(app);
  const std::size_t position = app::timeline_marker_position(app);
  row.set_spacing({2.0f, row.spacing().y});
  if (large) {
    row.label(i18n::ui("CHRONOLOGIE", "TIMELINE"), theme::font(ctx, theme::GEIST_SEMIBOLD, 10.0f), p.text_muted(), 0.8f);
  } else {
    const Rect r = row.allocate({14.0f, 14.0f});
    (void)kit::paint_icon(row, r, "history", {}, p.text_muted(), {});
  }
  row.add_space(6.0f);
  if (step_button(row, "chevron-left", position > 0, i18n::ui("Fonction precedente", "Previous feature"), p))
    requests.marker = position > 0 ? position - 1 : 0;
  if (step_button(row, "play", n > 0, i18n::ui("Rejouer la construction", "Replay the construction"), p)) {
    requests.replay = now + app::kReplayStepSeconds;
    requests.marker = 0;
  }
  if (step_button(row, "chevron-right", position < n, i18n::ui("Fonction suivante", "Next feature"), p))
    requests.marker = position + 1;
  row.add_space(6.0f);
  const Rect line = row.allocate({1.0f, 20.0f});
  row.paint(pennox::Shape::filled(line, p.border()));
  row.add_space(8.0f);

  // The counter stands at the right end; the chips take the room before it.
  const std::string_view counter =
      app::kept_history_position_text(position, n, ctx.memory().get<KeptBar>(kept_id()).counter);
  const pennox::FontId counter_font = theme::font(ctx, theme::PROPORTIONAL, 11.0f);
  const float counter_w = row.text_size(counter_font, counter).x + 8.0f;
  Rect strip_room = row.available_rect();
  strip_room.x1 = std::max(strip_room.x0, strip_room.x1 - counter_w);
  Ui strip = row.child(strip_room, pennox::Layout::row(), pennox::hash_id<"vextrel-timeline-strip">(0));
  // A history longer than the room (the touch layouts' named chips, or many chips in a narrow window)
  // scrolls sideways under the wheel, clipped short of the counter. A press dragged sideways stays a
  // chip's reorder drag, not a swipe of the strip.
  const float gap = large ? 6.0f : 3.0f;
  widgets::horizontal_scroll_area(strip, large ? "tablet-timeline-scroll" : "timeline-scroll", strip_room.width(),
                                  false, [&](Ui& chips) {
                                    chips.set_spacing({gap, chips.spacing().y});
                                    timeline_chips(chips, app, large, p, requests);
                                  });
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  const pennox::Response shown = right.label(counter, counter_font, p.text_muted());
  widgets::register_widget(right, "label", counter, shown);
  row.take(right);

  if (!locked) app::apply_timeline_requests(app, requests);
}

}  // namespace vx::gui::chrome
