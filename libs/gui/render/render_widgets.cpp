/*
 * Builds the render panels' rows, texts and controls from the toolkit's primitives, measuring,
 * painting and reading input in the same call each frame. Edited values come in by reference and
 * the result tells whether they changed, so the caller decides what an edit leads to. Rows and
 * columns are child regions that are filled first and then handed back to their parent with take.
 * What must last between frames, such as whether a section is open, lives in the context's memory
 * rather than here.
 */
#include "gui/render/render_widgets.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "app/render/appearance_edit.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/colour_button.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/slider.hpp"

namespace vx::gui::render_ui {
namespace {

using pennox::Color;
using pennox::Rect;
using pennox::Shape;
using pennox::Ui;
using pennox::Vec2;

// The floor for logarithmic scales: the logarithm of zero is minus infinity and that of a negative
// number is not a number.
constexpr float kSmallest = 1e-6f;

// A NaN passes through std::max in this argument order; slider_fraction catches it afterwards with
// its finite test.
float log_floor(float v) { return std::max(v, kSmallest); }

// Fills each line greedily with whole words. If "aa bb" fits the width and "aa bb cc" does not,
// the lines are "aa bb" and "cc". Only spaces separate words, and an empty text gives no lines.
std::vector<std::string> wrap_lines(const pennox::Ui& ui, pennox::FontId font, std::string_view text, float width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  // The end position is allowed so that an empty text or a trailing space goes through find and
  // substr normally; i then becomes size + 1 and the loop ends.
  while (i <= text.size()) {
    std::size_t j = text.find(' ', i);
    if (j == std::string_view::npos) j = text.size();
    const std::string_view word = text.substr(i, j - i);
    std::string tried = line.empty() ? std::string(word) : line + " " + std::string(word);
    // The first word of a line is taken unmeasured: a word wider than the region stands alone and
    // overflows instead of being split or looping forever.
    if (!line.empty() && ui.text_size(font, tried).x > width) {
      lines.push_back(std::move(line));
      line = std::string(word);
    } else {
      line = std::move(tried);
    }
    i = j + 1;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

void appearance_list_text(Ui& ui, std::string_view name, doc::Finish finish) {
  const theme::Palette& p = theme::active_palette();
  Ui column = ui.child(pennox::Layout::column());
  // No vertical spacing, so that the two labels read as one entry.
  column.set_spacing({column.spacing().x, 0.0f});
  (void)column.label(name, column.style().font("Body"), p.text());
  (void)column.label(app::finish_name(finish), widgets::font(column, theme::PROPORTIONAL, 11.0f), p.text_muted());
  ui.take(column);
}

void body_appearance_text(Ui& ui, std::string_view item, std::string_view appearance, doc::Finish finish) {
  const theme::Palette& p = theme::active_palette();
  Ui column = ui.child(pennox::Layout::column());
  column.set_spacing({column.spacing().x, 0.0f});
  widgets::register_widget(column, "label", item, column.label(item, column.style().font("Body"), p.text()));
  const std::string uses = fmt::format("{} \u00b7 {}", app::finish_name(finish), appearance);
  widgets::register_widget(column, "label", uses,
                           column.label(uses, widgets::font(column, theme::PROPORTIONAL, 11.0f), p.text_muted()));
  ui.take(column);
}

bool override_remove_button(Ui& ui, std::string_view key) {
  const pennox::Response x = widgets::icon_button(ui, "x", false);
  widgets::register_widget(ui, "override-remove", key, x);
  kit::tooltip(ui, x, i18n::ui("Retirer", "Remove"));
  return x.clicked;
}

pennox::Ui row_in(pennox::Ui& ui, float height) {
  // A region with less than `height` left gives a shorter row instead of one that runs past its
  // end.
  Rect r = ui.available_rect();
  r.y1 = std::min(r.y1, r.y0 + height);
  return ui.child(r, pennox::Layout::row());
}

// On a logarithmic scale from 0.01 to 100 the value 1 lies at 0.5, halfway between the exponents;
// on a linear one it would lie near 0.01.
float slider_fraction(float value, float lo, float hi, bool logarithmic) {
  // Written as a negation so that a NaN bound is turned away along with an empty or reversed
  // range.
  if (!(hi > lo)) return 0.0f;
  float f = 0.0f;
  if (logarithmic) {
    const float a = std::log(log_floor(lo)), b = std::log(log_floor(hi));
    // Two different bounds can both fall to the floor, as 0 and 1e-7 do; the division would then
    // be by zero.
    f = b > a ? (std::log(log_floor(value)) - a) / (b - a) : 0.0f;
  } else {
    f = (value - lo) / (hi - lo);
  }
  // The finite test has to come first, since std::clamp lets a NaN through.
  return std::clamp(std::isfinite(f) ? f : 0.0f, 0.0f, 1.0f);
}

// The inverse of slider_fraction: 0.75 on a logarithmic scale from 0.01 to 100 gives 10.
float slider_value(float fraction, float lo, float hi, bool logarithmic) {
  const float f = std::clamp(fraction, 0.0f, 1.0f);
  if (logarithmic) {
    const float a = std::log(log_floor(lo)), b = std::log(log_floor(hi));
    // The clamp takes off what rounding in log and exp adds beyond the bounds. With a lower bound
    // of 0, fraction 0 gives 1e-6, not 0.
    return std::clamp(std::exp(a + f * (b - a)), lo, hi);
  }
  return lo + f * (hi - lo);
}

bool labelled_slider(pennox::Ui& ui, std::string_view label, float& value, float lo, float hi, std::string_view suffix,
                     bool logarithmic, bool enabled) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId body = ui.style().font("Body");
  ui.label(label, body, enabled ? p.text_secondary() : p.text_disabled());
  const float width = ui.available_size().x;
  // Taken after the label and before the slider, this is the slider's top left corner; the number
  // is later placed upwards from it, onto the label's line.
  const Vec2 at{ui.available_rect().x0, ui.available_rect().y0};
  // The shared slider runs over the fraction, so that a logarithmic scale moves as evenly as a linear one.
  double fraction = slider_fraction(value, lo, hi, logarithmic);
  const bool was_enabled = ui.enabled();
  // Combined with the surrounding state so that a slider inside a disabled region stays disabled,
  // then restored for the widgets that follow.
  ui.set_enabled(was_enabled && enabled);
  const bool moved = widgets::slider(ui, label, fraction, 0.0, 1.0, width);
  ui.set_enabled(was_enabled);
  bool changed = false;
  // The value is converted back only after a move. Doing it every frame would let the round trip
  // through the fraction alter a value nobody touched.
  if (moved) {
    const float next = slider_value(static_cast<float>(fraction), lo, hi, logarithmic);
    if (next != value) {
      value = next;
      changed = true;
    }
  }
  // Formatted after the drag so that it shows the new value: 3.456 is given two decimals, 34.56
  // one.
  const std::string number = fmt::format("{}{}", widgets::trimmed_number(value, std::abs(value) < 10.0f ? 2 : 1), suffix);
  const pennox::FontId small = widgets::font(ui, theme::PROPORTIONAL, 11.0f);
  const Vec2 size = ui.text_size(small, number);
  Shape text;
  text.kind = pennox::ShapeKind::Text;
  // Right-aligned 2 points inside the slider's end and painted directly, so it takes no room in
  // the layout.
  text.rect = Rect::from_size({at.x + width - size.x - 2.0f, at.y - size.y - 1.0f}, size);
  text.color = p.text_secondary();
  text.text = number;
  text.font = small;
  ui.paint(std::move(text));
  return changed;
}

bool colour_row(pennox::Ui& ui, std::string_view id, std::string_view label, doc::Rgb& colour) {
  const theme::Palette& p = theme::active_palette();
  pennox::Ui row = row_in(ui, 22.0f);
  row.label(label, row.style().font("Body"), p.text());
  // The toolkit's colour button, opaque: its red, green and blue bytes are written back, each only when it
  // moved, so that the others keep their value finer than a byte.
  const auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
  const std::array<std::uint8_t, 3> before{byte(colour[0]), byte(colour[1]), byte(colour[2])};
  std::array<std::uint8_t, 3> bytes = before;
  const bool changed = widgets::colour_button(row, id, bytes).changed;
  // Handed back before the early return, so that the row takes its place whether or not the colour
  // changed.
  ui.take(row);
  if (!changed) return false;
  for (std::size_t c = 0; c < 3; ++c)
    if (bytes[c] != before[c]) colour[c] = static_cast<float>(bytes[c]) / 255.0f;
  return true;
}

void wrapped_text(pennox::Ui& ui, std::string_view text, pennox::Color colour, float size) {
  const pennox::FontId font = size > 0.0f ? widgets::font(ui, theme::PROPORTIONAL, size) : ui.style().font("Body");
  // At least 40 points, so that a nearly closed pane does not break the text after each word.
  const float width = std::max(40.0f, ui.available_size().x);
  for (const std::string& line : wrap_lines(ui, font, text, width)) ui.label(line, font, colour);
}

void callout(pennox::Ui& ui, std::string_view text) {
  const theme::Palette& p = theme::active_palette();
  widgets::Frame frame;
  frame.fill = p.accent_soft();
  frame.stroke = p.border();
  frame.stroke_width = 1.0f;
  frame.radius = 4.0f;
  frame.margin = {8, 8, 6, 6};
  pennox::Response box;
  box.rect = frame.show(ui, pennox::Layout::column(), [&](pennox::Ui& inner) {
    // Stretches the frame to the full width even when the text is short.
    inner.expand_min({inner.available_size().x, 0.0f});
    wrapped_text(inner, text, p.text_secondary());
  });
  widgets::register_widget(ui, "callout", text, box);
}

void spinner_row(pennox::Ui& ui, std::string_view text) {
  const theme::Palette& p = theme::active_palette();
  pennox::Ui row = row_in(ui, 18.0f);
  const Rect r = row.allocate({14.0f, 14.0f});
  const double t = std::chrono::duration<double>(ui.ctx().now().time_since_epoch()).count();
  // Six radians a second, a little under one turn. The remainder is taken in double because a
  // float near 6e9 moves in steps of 512 and would lose the angle.
  const float a = static_cast<float>(std::fmod(t * 6.0, 6.283185307179586));
  const Vec2 c = r.center();
  row.paint(Shape::segment(c, {c.x + 6.0f * std::cos(a), c.y + 6.0f * std::sin(a)}, p.accent(), 2.0f));
  // A radius of 7 on a square of 14 makes the outline a circle around the 6 point hand.
  row.paint(Shape::stroked(r, p.border(), 1.0f, 7.0f));
  widgets::register_widget(row, "label", text, row.label(text, row.style().font("Body"), p.text_secondary()));
  ui.take(row);
  // Asks for the next frame itself, or the mark would stand still without input. At 50 ms it
  // advances 0.3 radians a step, and the requests end once the row is no longer drawn.
  ui.ctx().repaint().request_after(std::chrono::milliseconds(50));
}

bool collapsing(pennox::Ui& ui, std::string_view id, std::string_view title, bool open_now) {
  const theme::Palette& p = theme::active_palette();
  // Serves both the stored flag and the click, and includes the parent's id, so equal ids under
  // different parents stay apart.
  const pennox::Id key = pennox::hash_id(ui.id(), id);
  bool& open = ui.ctx().memory().get<bool>(key, false);
  // Written to the stored flag, so the section remains open after `open_now` goes back to false,
  // until a click closes it.
  if (open_now) open = true;
  const pennox::FontId font = ui.style().font("Body");
  const float h = ui.text_size(font, title).y + 6.0f;
  const Rect r = ui.allocate({ui.available_size().x, h});
  const pennox::Response resp = ui.interact(r, key, pennox::Sense::Click);
  // Toggled before the chevron is painted and the result returned, so both show the new state in
  // the same frame.
  if (resp.clicked) open = !open;
  if (resp.hovered) ui.paint(Shape::filled(r, p.hover_fill(), 3.0f));
  ui.paint(widgets::icon_shape(ui, open ? "chevron-down" : "chevron-right", {r.x0 + 2, r.y0 + 3, r.x0 + 14, r.y0 + 15},
                               p.text_secondary()));
  Shape text;
  text.kind = pennox::ShapeKind::Text;
  const Vec2 size = ui.text_size(font, title);
  text.rect = Rect::from_size({r.x0 + 18.0f, r.y0 + 3.0f}, size);
  text.color = p.text();
  text.text = std::string(title);
  text.font = font;
  ui.paint(std::move(text));
  widgets::register_widget(ui, "section", title, resp, open);
  return open;
}

// Measured on a fixed sample with an ascender and a descender, so the height does not depend on a
// row's text; the 4 points are 2 above and 2 below it.
float selectable_height(const pennox::Ui& ui) { return ui.text_size(ui.style().font("Body"), "Ag").y + 4.0f; }

pennox::Response selectable_at(pennox::Ui& ui, Rect r, std::string_view text, bool selected, pennox::Id id) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId font = ui.style().font("Body");
  // Rows with the same text under one parent would share this id and therefore their interaction;
  // such callers pass their own.
  if (id == 0) id = pennox::hash_id(ui.id(), text);
  const pennox::Response resp = ui.interact(r, id, pennox::Sense::Click);
  // The fill goes down before the text so as not to cover it, and selection wins over hover.
  if (selected) ui.paint(Shape::filled(r, p.accent_soft(), 3.0f));
  else if (resp.hovered) ui.paint(Shape::filled(r, p.hover_fill(), 3.0f));
  Shape label;
  label.kind = pennox::ShapeKind::Text;
  label.rect = Rect::from_size({r.x0 + 4.0f, r.y0 + 2.0f}, ui.text_size(font, text));
  label.color = p.text();
  label.text = std::string(text);
  label.font = font;
  ui.paint(std::move(label));
  widgets::register_widget(ui, "selectable", text, resp, selected);
  return resp;
}

pennox::Response selectable(pennox::Ui& ui, std::string_view text, bool selected) {
  // Allocated before the visibility test, so that the scrolled content keeps its full height. A
  // hidden row is then neither painted, made clickable nor registered.
  const Rect r = ui.allocate({ui.available_size().x, selectable_height(ui)});
  // A row scrolled out of sight only takes its place.
  if (r.intersect(ui.clip()).empty()) return pennox::Response{0, r, false, false, false, true};
  return selectable_at(ui, r, text, selected);
}

namespace {

// A whole number in [lo, hi] through a drag field of no decimals.
bool whole_field(Ui& ui, std::string_view id, std::uint32_t& value, double lo, double hi, float width,
                 std::string_view suffix) {
  double shown = static_cast<double>(value);
  const widgets::DragFieldResponse r =
      widgets::drag_field(ui, id, shown, width, {.speed = 1.0, .min = lo, .max = hi, .decimals = 0, .suffix = suffix});
  // Clamped before the cast, because converting a negative double to an unsigned integer is
  // undefined. A field at 2.6 gives 3.
  const auto next = static_cast<std::uint32_t>(std::clamp(std::round(shown), lo, hi));
  // A drag too small to reach another whole number is not reported as a change.
  if (!r.changed || next == value) return false;
  value = next;
  return true;
}

}  // namespace

bool render_passes_row(Ui& ui, std::uint32_t& passes) {
  Ui row = row_in(ui, 28.0f);
  (void)row.label("Passes", row.style().font("Body"), theme::active_palette().text_secondary());
  // Laid out from the right over what the label leaves, which puts the field at the row's end. The
  // inner region is handed back to the row before the row goes to `ui`.
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  const bool changed = whole_field(right, "render-passes", passes, 1.0, 20000.0, 90.0f, "");
  row.take(right);
  ui.take(row);
  return changed;
}

bool render_size_row(Ui& ui, std::uint32_t& width, std::uint32_t& height) {
  Ui row = row_in(ui, 28.0f);
  bool changed = whole_field(row, "render-width", width, 16.0, 4000.0, 90.0f, " px");
  row.add_space(6.0f);
  (void)row.label("\u00d7", row.style().font("Body"), theme::active_palette().text());
  row.add_space(6.0f);
  // The call stands left of the `||` on purpose: the other way round, a changed width would skip
  // it and the height field would vanish for that frame.
  changed = whole_field(row, "render-height", height, 16.0, 4000.0, 90.0f, " px") || changed;
  ui.take(row);
  return changed;
}

}  // namespace vx::gui::render_ui
