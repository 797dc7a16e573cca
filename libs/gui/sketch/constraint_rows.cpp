/*
 * Draws the small rows and labels of the sketch panels, each function taking its space from the Ui
 * it is given and keeping no state between frames. Rows with something at their right end share
 * one pattern: a child laid out from the left takes the label, then a right-to-left child takes
 * the rest and is handed back with take. Several functions measure text before painting it, to
 * decide what fits or where a line breaks, so the font measured must be the font drawn. Many of
 * the labels are also registered as widgets under a name.
 */
#include "gui/sketch/constraint_rows.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <imgui.h>

#include "app/commands/workspace_commands.hpp"
#include "app/sketch/constraints_panel.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/sketch/sketch_shapes.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::sketch {

using pennox::Ui;

// The click id is hashed from the Ui's id and the chip's text, so two chips with the same text
// under one Ui id would share an id.
pennox::Response code_chip_button(Ui& ui, std::string_view text, std::string_view tooltip) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId font = widgets::font(ui, theme::GEIST_MONO_MEDIUM, 10.5f);
  const pennox::Vec2 size = ui.text_size(font, text);
  const pennox::Rect r = ui.allocate({size.x + 10.0f, size.y + 4.0f});
  const pennox::Response out = ui.interact(r, pennox::hash_id(ui.id(), text), pennox::Sense::Click);
  // The palette names no key-cap colour: slot 46, the unnamed step darker than the borders in the light
  // palettes, as a key stands out from a field's frame.
  const pennox::Color cap = p.slot(46);
  ui.paint(pennox::Shape::stroked(r, cap, 1.0f, 4.0f));
  ui.paint(pennox::Shape::segment({r.x0 + 3.0f, r.y1 - 0.5f}, {r.x1 - 3.0f, r.y1 - 0.5f}, cap, 1.0f));
  // Centred across, but one point above centre in height: the box is 4 points higher than the
  // text, which leaves 1 above it and 3 below, clear of the line along the foot.
  const pennox::Vec2 at{r.x0 + (r.width() - size.x) * 0.5f, r.y0 + (r.height() - size.y) * 0.5f - 1.0f};
  ui.paint_text({at.x, at.y, at.x + size.x, at.y + size.y}, text, font, p.text_secondary());
  if (out.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  kit::tooltip(ui, out, tooltip);
  return out;
}

// The dot is an 8-point square with a corner radius of 4, which makes it a full disc. The dot's
// width, the 11-point font and the 6 points at the end are counted again in
// constraint_status_legend, so a change here must be made there too.
void legend_entry(Ui& ui, pennox::Color colour, std::string_view text) {
  const pennox::Rect cell = ui.allocate({8.0f, 8.0f});
  ui.paint(pennox::Shape::filled(cell, colour, 4.0f));
  const pennox::Response word =
      ui.label(text, widgets::font(ui, theme::PROPORTIONAL, 11.0f), theme::active_palette().text_secondary());
  widgets::register_widget(ui, "legend-entry", text, word);
  ui.add_space(6.0f);
}

void inspector_note(Ui& ui, std::string_view text) {
  widgets::wrapped_label(ui, text, theme::active_palette().text_muted(), widgets::font(ui, theme::PROPORTIONAL, 11.0f));
}

pennox::Response count_label(Ui& ui, std::uint64_t count) {
  const std::string digits = std::to_string(count);
  const pennox::Response shown =
      ui.label(digits, widgets::font(ui, theme::PROPORTIONAL, 11.0f), theme::active_palette().text_muted());
  widgets::register_widget(ui, "count-label", digits, shown);
  return shown;
}

void inspector_heading_row(Ui& ui, std::string_view title, std::optional<std::size_t> count) {
  const pennox::Rect place = ui.allocate({ui.available_size().x, 18.0f});
  Ui row = ui.child(place, pennox::Layout::row(), pennox::hash_id(ui.id(), title));
  widgets::section_heading(row, title);
  // Without a count the heading has the row to itself and no right-hand child is made; a count of
  // zero is still a count and shows as 0.
  if (!count) return;
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  count_label(right, *count);
  row.take(right);
}

namespace {

// The label at the left of a 28-high row, the field drawn by `field` at its right end.
template <class Field>
void inspector_field_row(Ui& ui, std::string_view id, std::string_view label, Field&& field) {
  // The row takes the pane's whole width, and its id comes from `id` rather than the label, so a
  // translated label leaves the row's identity as it was.
  const pennox::Rect place = ui.allocate({ui.available_size().x, 28.0f});
  Ui row = ui.child(place, pennox::Layout::row(), pennox::hash_id(ui.id(), id));
  row.label(label, widgets::font(row, theme::PROPORTIONAL, 11.0f), theme::active_palette().text_secondary());
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  field(right);
  row.take(right);
}

}  // namespace

void inspector_count_row(Ui& ui, std::string_view id, std::string_view label, std::uint32_t& value, std::uint32_t min,
                         std::uint32_t max) {
  inspector_field_row(ui, id, label, [&](Ui& right) {
    // The field works on a double copy, which is written back each frame whether or not it was
    // dragged; a value that comes in outside the range is therefore pulled into it. Rounding and
    // clamping come before the cast, because casting a negative or too large double to an unsigned
    // integer is undefined: with a range of 1 to 20, 3.6 becomes 4 and -2 becomes 1. `min` must
    // not exceed `max`, as std::clamp requires.
    double v = value;
    widgets::drag_field(right, id, v, 96.0f, {.speed = 0.1, .min = double(min), .max = double(max), .decimals = 0});
    value = static_cast<std::uint32_t>(std::clamp(std::round(v), double(min), double(max)));
  });
}

// `changed` is only ever set here, not cleared, so one flag can be passed through several rows and
// tells at the end whether one of them changed; the caller starts it at false.
void inspector_number_row(Ui& ui, std::string_view id, std::string_view label, double& value, double speed,
                          std::string_view unit, bool& changed) {
  inspector_field_row(ui, id, label, [&](Ui& right) {
    // Built as a named string so that the text outlives the field call that uses it; "mm" becomes
    // " mm", and an empty unit adds no blank.
    const std::string suffix = unit.empty() ? std::string() : " " + std::string(unit);
    if (widgets::drag_field(right, id, value, 96.0f, {.speed = speed, .decimals = 3, .suffix = suffix}).changed)
      changed = true;
  });
}

void constraint_status_legend(Ui& ui) {
  const theme::Palette& p = theme::active_palette();
  const std::array<std::pair<pennox::Color, std::string_view>, 4> entries{
      {{p.success(), i18n::ui("Contraint", "Constrained")},
       {p.warning(), i18n::ui("Sous-contraint", "Under-constrained")},
       {p.danger(), i18n::ui("En conflit", "Conflicting")},
       {kOrange, i18n::ui("Selection", "Selected")}}};
  // The font legend_entry draws with; the line breaks below are right only while the two agree.
  const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, 11.0f);
  constexpr float kSpacing = 5.0f;
  // An entry's dot, the spacing, its word and the 6 after it; an entry that would pass the pane's edge
  // starts the next line, so that no dot stands without its word.
  const auto width = [&](std::string_view text) { return 8.0f + kSpacing + ui.text_size(font, text).x + kSpacing + 6.0f; };
  // Fills lines greedily. An entry takes 24 points plus its word, so with words 50 wide each takes
  // 74: two need 74 + 5 + 74 = 153 and three need 232, hence a room of 200 holds two entries a
  // line and the four take two lines.
  std::size_t first = 0, line = 0;
  while (first < entries.size()) {
    const float room = ui.available_size().x;
    // The first entry of a line is taken without a test, so a pane narrower than one entry still
    // moves forward and the loop ends.
    std::size_t last = first + 1;
    float used = width(entries[first].second);
    while (last < entries.size() && used + kSpacing + width(entries[last].second) <= room)
      used += kSpacing + width(entries[last++].second);
    const pennox::Rect place = ui.allocate({room, 16.0f});
    // The line's number goes into the id, which keeps the rows of a wrapped legend apart.
    Ui row = ui.child(place, pennox::Layout::row(), pennox::hash_id(pennox::hash_id<"status-legend">(ui.id()), line++));
    // Sets the spacing the width sum assumed; with another one the entries would not end where
    // they were measured to.
    row.set_spacing({kSpacing, 0.0f});
    for (std::size_t k = first; k < last; ++k) legend_entry(row, entries[k].first, entries[k].second);
    first = last;
  }
}

namespace {

void tool_icon(Ui& row, const app::SketchEditor& e) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect square = row.allocate({16.0f, 16.0f});
  const auto [icon, overlay] = app::sketch_tool_icon(e.tool);
  (void)kit::paint_icon(row, square, icon, overlay, p.accent(), p.accent());
}

}  // namespace

// Uses the same "tool-heading" id as tool_heading_row_with_exit, so one Ui id should carry one of
// the two headings, not both.
void tool_heading_row(Ui& ui, const app::SketchEditor& e) {
  const pennox::Rect place = ui.allocate({ui.available_size().x, 22.0f});
  Ui row = ui.child(place, pennox::Layout::row(), pennox::hash_id<"tool-heading">(ui.id()));
  tool_icon(row, e);
  const std::string_view name = app::sketch_tool_display_name(e);
  const pennox::Response r =
      row.label(name, widgets::font(row, theme::GEIST_SEMIBOLD, 14.0f), theme::active_palette().text());
  widgets::register_widget(row, "sketch-tool-heading", name, r);
}

// The right side is laid out first because the name gets only what it leaves: the chip, then the
// words if they fit, then the name in the remaining room, cut if needed. A click on the chip or on
// the words counts as the way back.
bool tool_heading_row_with_exit(Ui& ui, const app::SketchEditor& e) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect place = ui.allocate({ui.available_size().x, 22.0f});
  Ui row = ui.child(place, pennox::Layout::row(), pennox::hash_id<"tool-heading">(ui.id()));
  tool_icon(row, e);
  const std::string_view name = app::sketch_tool_display_name(e);
  const pennox::FontId title_font = widgets::font(row, theme::GEIST_SEMIBOLD, 12.0f);
  // The way back first, right to left: the key that does it, then its words, which stand only when the
  // tool's name still has its whole width beside them ("Cercle centre-diametre" and "Revenir a la
  // selection" do not fit together); the key's hover text says the words anyway.
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  const std::string_view back = i18n::ui("Revenir a la selection", "Back to selection");
  const pennox::Response chip = code_chip_button(right, i18n::ui("Echap", "Esc"), back);
  widgets::register_widget(right, "button", "sketch-back-to-selection-key", chip);
  constexpr float kGap = 8.0f;
  const pennox::FontId words_font = widgets::font(right, theme::PROPORTIONAL, 11.0f);
  const float name_width = row.text_size(title_font, name).x;
  // Where the words would begin if drawn: the chip's left edge, less the spacing between items,
  // less the width of the words.
  const float words_left = right.min_rect().x0 - right.spacing().x - right.text_size(words_font, back).x;
  bool words_clicked = false;
  // With the cursor at 22 and a name 100 wide, the words are drawn only when they would begin at
  // 130 or further right, which keeps the gap of 8 after the name.
  if (words_left - kGap - row.cursor().x >= name_width) {
    const pennox::Response words = right.label(back, words_font, p.text_secondary(), 0.0f, pennox::Sense::Click,
                                               pennox::hash_id<"back-words">(right.id()));
    if (words.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    widgets::register_widget(right, "button", "sketch-back-to-selection", words);
    words_clicked = words.clicked;
  }
  // The name in what the way back leaves; a name longer than even that ends in "…", whole on hover.
  const float room = std::max(0.0f, right.min_rect().x0 - kGap - row.cursor().x);
  Ui left = row.child({row.cursor().x, place.y0, row.cursor().x + room, place.y1}, pennox::Layout::row());
  const std::string shown = widgets::fitted_text(left, title_font, name, room);
  const pennox::Response title = left.label(shown, title_font, p.text());
  // Registered under the full name even when the label shows it cut, so the widget's name does not
  // depend on the pane's width.
  widgets::register_widget(row, "sketch-tool-heading", name, title);
  if (shown != name) kit::tooltip(row, title, name);
  row.take(right);
  return chip.clicked || words_clicked;
}

std::string constraint_title_shown(const Ui& ui, pennox::FontId font, std::string_view title, std::string_view name,
                                   float room) {
  if (ui.text_size(font, title).x <= room) return std::string(title);
  if (!title.starts_with(name)) return widgets::fitted_text(ui, font, title, room);
  // A cut item list ("Length (…", "Distance (P…") names nothing: the list shows whole or not at all.
  return widgets::fitted_text(ui, font, name, room);
}

void paint_constraint_glyph(Ui& ui, pennox::Rect square, std::size_t kind, pennox::Color colour) {
  // Each glyph is two icons drawn in one square: a key of "x" gives "g/x-a" in the muted colour
  // and "g/x-b" in the colour passed in.
  const std::string key(app::constraint_glyph(kind));
  (void)kit::paint_icon(ui, square, "g/" + key + "-a", "g/" + key + "-b", theme::active_palette().text_muted(), colour);
}

}  // namespace vx::gui::sketch
