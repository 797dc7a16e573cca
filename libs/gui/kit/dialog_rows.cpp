/*
 * Lays out the rows of the feature dialogs, with a label and an editor that the caller draws
 * through a callback. Labelled and dragged rows remember the editor's width from the last pass,
 * choose from it whether the label stands beside or above, and ask for another pass when the new
 * width changes that choice. A dragged row adds a label that acts as a slider, applying the drag
 * before the editor is drawn. The drag's start and the editor widths live in the interface's
 * memory between frames, so their keys must stay the same from one frame to the next.
 */
#include "gui/kit/dialog_rows.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <imgui.h>

#include <fmt/format.h>

#include "gui/kit/tooltip.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::kit {

using pennox::Ui;

namespace {

// Where a row's label and its editor do not fit side by side (a phone's feature panel or properties
// pane), the label stands on a line of its own over the editor, which the editor drawn right to left from
// the row's end would otherwise cover. The editor's width is the one the last pass drew.
struct Stacking {
  // With 200 points available, a label and gap of 98 and an editor of 110 need 208, so the row
  // stacks. The members are initialised in declaration order, and `stacked` needs the three before
  // it. A remembered width of 0 means not drawn yet, so a new row starts side by side.
  float width = 0.0f, beside = 0.0f;
  float* editor_width = nullptr;
  bool stacked = false;
  Stacking(Ui& ui, pennox::FontId font, std::string_view label, pennox::Id key)
      : width(ui.available_rect().width()), beside(ui.text_size(font, label).x + ui.spacing().x),
        editor_width(&ui.ctx().memory().get<float>(key, 0.0f)),
        stacked(*editor_width > 0.0f && beside + *editor_width > width + 0.5f) {}
  // The editor as drawn: another pass when it now asks for the other arrangement.
  void drawn(Ui& ui, float editor) {
    // Changes of up to half a point are ignored, so rounding does not make the layout flicker or
    // ask for passes.
    if (std::abs(editor - *editor_width) <= 0.5f) return;
    *editor_width = editor;
    if (stacked != (beside + editor > width + 0.5f)) ui.ctx().request_pass();
  }
};

}  // namespace

// The editor runs before this returns, so its callback may capture the caller's locals by
// reference.
void labelled_row(Ui& ui, std::string_view label, const std::function<void(Ui&)>& editor) {
  const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, 12.0f);
  const pennox::Color colour = theme::active_palette().text_secondary();
  // The label is part of the key: two rows with the same label in the same region share one
  // remembered width.
  Stacking stacking(ui, font, label, pennox::hash_id(pennox::hash_id<"labelled-row">(ui.id()), label));
  if (stacking.stacked) (void)ui.label(widgets::fitted_text(ui, font, label, stacking.width), font, colour);
  // Read after the stacked label has taken its line, so the row starts below it.
  const pennox::Rect a = ui.available_rect();
  Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kDialogRowHeight)}, pennox::Layout::row());
  if (!stacking.stacked) (void)row.label(label, font, colour);
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  editor(right);
  // Must follow the editor, whose real width is known once it has been drawn.
  stacking.drawn(ui, right.min_rect().width());
  row.take(right);
  ui.take(row);
}

// Works from the state at the press rather than adding up frame steps, so rounding does not build
// up, and a pointer dragged past a limit must come back the same way before the value leaves it.
// `min` must not exceed `max`.
LabelDrag drag_label(Ui& row, std::string_view label, std::string_view key, double value, double speed, double min,
                     double max) {
  // Where the drag began: the value then and the pointer's x.
  struct Start {
    // `on` says a press is being followed; `moved` stays set once the value has left its starting
    // point, until the next press.
    bool on = false;
    bool moved = false;
    double value = 0.0;
    float x = 0.0f;
  };
  // Built from `key` alone and not from the region's id, so a drag survives the label moving
  // between its own line and the row. Two labels drawn with the same key would share one drag.
  const pennox::Id id = pennox::hash_id(pennox::hash_id<"drag-label">(0), key);
  const pennox::Response grip = row.label(label, widgets::font(row, theme::PROPORTIONAL, 12.0f),
                                          theme::active_palette().text_secondary(), 0.0f, pennox::Sense::Drag, id);
  Start& start = row.ctx().memory().get<Start>(id);
  const float x = ImGui::GetIO().MousePos.x;
  LabelDrag out;
  // A speed of zero or less turns dragging off.
  if (grip.held && speed > 0.0) {
    if (!start.on) {
      // The first held frame records the start and returns no value.
      start = {true, false, value, x};
    } else if (std::isfinite(x)) {
      // Pressed at value 10 with speed 0.5 and moved 8 points to the right, it gives 14.
      out.value = std::clamp(start.value + double(x - start.x) * speed, min, max);
      // True at most once per press: dragging back to the start and away again does not raise it,
      // and pushing against a limit the value already sits on does not count as a move.
      out.first_move = !start.moved && *out.value != start.value;
      start.moved = start.moved || out.first_move;
    }
  } else {
    // Letting go makes the next press record a new start.
    start.on = false;
  }
  if (speed > 0.0 && (grip.hovered || grip.held)) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  widgets::register_widget(row, "drag-label", key, grip, grip.held);
  return out;
}

DraggedRow dragged_row(Ui& ui, std::string_view label, std::string_view key, double& value, double speed, double min,
                       double max, const std::function<void(Ui&)>& editor) {
  const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, 12.0f);
  // Keyed by `key` where labelled_row uses the label, so the remembered width is kept when the
  // label's text changes.
  Stacking stacking(ui, font, label, pennox::hash_id(pennox::hash_id<"dragged-row">(ui.id()), key));
  // Stacked, the label keeps its drag on its own line.
  std::optional<LabelDrag> drag;
  // The drag label is drawn here or in the row below, never both in one pass; `drag` being empty
  // tells the second place to draw it.
  if (stacking.stacked) drag = drag_label(ui, widgets::fitted_text(ui, font, label, stacking.width), key, value, speed, min, max);
  const pennox::Rect a = ui.available_rect();
  Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + kDialogRowHeight)}, pennox::Layout::row());
  if (!drag) drag = drag_label(row, label, key, value, speed, min, max);
  DraggedRow out;
  // Compared with the current value, not the one at the press, so holding still reports no change.
  // It is stored before the editor runs, which then shows the new number in the same frame.
  if (drag->value && *drag->value != value) {
    value = *drag->value;
    out.changed = true;
  }
  out.first_move = drag->first_move;
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  editor(right);
  stacking.drawn(ui, right.min_rect().width());
  row.take(right);
  ui.take(row);
  return out;
}

// No upper limit is set here, unlike a dragged row, which clamps at both ends.
bool number_row(Ui& ui, std::string_view key, std::string_view label, double& value, double min, int decimals) {
  bool changed = false;
  labelled_row(ui, label, [&](Ui& right) {
    widgets::NumberFieldOptions options;
    options.min = min;
    options.decimals = decimals;
    changed = widgets::number_field(right, key, value, kDialogFieldWidth, options).changed;
  });
  return changed;
}

// Leaves `selected` alone and writes `select` on a click, so the rows still to be drawn in this
// pass show the old selection.
void loft_list_row(pennox::Ui& ui, std::size_t index, std::string_view name, std::optional<std::size_t> selected,
                   std::optional<std::size_t>& select, std::optional<std::string_view> detail) {
  const theme::Palette& p = theme::active_palette();
  // Rows are numbered from 1: index 0 named "A" reads "1  A".
  const std::string label = fmt::format("{}  {}", index + 1, name);
  // False for every row when nothing is selected.
  const bool on = selected == index;
  widgets::ButtonOptions row;
  row.text = label;
  row.text_color = p.text();
  row.fill = on ? p.accent_soft() : pennox::kTransparent;
  row.no_stroke = true;
  row.radius = 4.0f;
  row.role = "loft-row";
  if (widgets::button(ui, row).clicked) select = index;
  if (detail) {
    // Cut to the row's end, the whole note under the pointer.
    const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, 11.0f);
    const std::string fitted = widgets::fitted_text(ui, font, *detail, ui.available_size().x);
    const pennox::Response label = ui.label(fitted, font, p.warning());
    // A hover area over the label just drawn; its id comes from the detail's text, so two rows
    // with the same detail in one region get the same id.
    const pennox::Response shown = ui.interact(label.rect, pennox::hash_id(ui.id(), *detail), pennox::Sense::Hover);
    widgets::register_widget(ui, "loft-row-detail", *detail, shown);
    // The tooltip appears when the text was shortened, as otherwise it would repeat what is
    // already readable.
    if (fitted != *detail) tooltip(ui, shown, *detail);
  }
}

bool alignment_row(Ui& ui, std::uint8_t& align) {
  const pennox::Rect a = ui.available_rect();
  // Left to right whatever the row's side: the choices read in their order.
  Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 30.0f)}, pennox::Layout::row());
  (void)row.label(i18n::ui("Alignement", "Alignment"), widgets::font(row, theme::PROPORTIONAL, 12.0f),
                  theme::active_palette().text_secondary());
  row.add_space(8.0f);
  // The strings own their translated text and live until the end of the function, past the call
  // that reads them through the span.
  const std::pair<std::uint8_t, std::string> options[] = {{0, std::string(i18n::ui("Gauche", "Left"))},
                                                          {1, std::string(i18n::ui("Centre", "Center"))},
                                                          {2, std::string(i18n::ui("Droite", "Right"))}};
  const bool changed = widgets::segmented_choice(row, align, std::span<const std::pair<std::uint8_t, std::string>>(options));
  ui.take(row);
  return changed;
}

}  // namespace vx::kit
