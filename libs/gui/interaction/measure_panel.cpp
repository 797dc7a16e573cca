/*
 * Lays out the measure tool's floating window over a local `MeasurePanelState`. The widgets edit
 * that state or leave requests in it (close, restart, pin, remove), and `measure_tool_window`
 * hands it to `apply_measure_panel` once the layout is done. The title stays fixed while the body
 * scrolls within a height limit worked out from the view and its bottom band. The window's final
 * rectangle is then recorded in `app.menus` and used once to set the model beside it.
 */
#include "gui/interaction/measure_panel.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "app/dialogs/feature_window.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/state/app_state.hpp"
#include "gui/kit/frame_choice.hpp"
#include "gui/kit/panel_title.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::Rect;
using pennox::Ui;
using pennox::Vec2;

// The window's width less a margin of 10 on each side, the same margins `measure_tool_window`
// gives the inner column.
constexpr float kInner = kMeasurePanelWidth - 20.0f;

const theme::Palette& pal() { return theme::active_palette(); }

// The framework's information callout.
void info(Ui& ui, std::string_view text) { (void)widgets::show_callout(ui, widgets::StatusKind::Info, text); }

// "label   value" on one line, the value in the mono font.
pennox::Response value_row(Ui& ui, std::string_view label, std::string_view value) {
  Ui row = ui.child(pennox::Layout::row(pennox::Align::Min));
  (void)row.label(label, widgets::font(row, theme::PROPORTIONAL, 12.0f), pal().text_secondary());
  row.add_space(6.0f);
  (void)row.label(value, widgets::font(row, theme::GEIST_MONO_MEDIUM, 12.0f), pal().text());
  ui.take(row);
  // Only the rectangle is filled in: the row reports no hover or click, so callers can register it
  // but not use it as a button.
  pennox::Response r;
  r.rect = row.min_rect();
  return r;
}

void caption(Ui& ui, std::string_view text) {
  (void)ui.label(text, widgets::font(ui, theme::PROPORTIONAL, 11.0f), pal().text_secondary());
}

}  // namespace

// Title and body in one column, without scrolling; the floating window calls the two parts itself
// so that only the body scrolls.
void measure_panel(Ui& ui, app::MeasurePanelState& s) {
  measure_panel_title(ui, s);
  measure_panel_body(ui, s);
}

// The result of `panel_title` is compared with 2, one past the last of the two button ids, which
// stands for neither pressed.
void measure_panel_title(Ui& ui, app::MeasurePanelState& s) {
  // Either button of the title row ends the tool: it measures as it goes, nothing waits to be kept.
  if (kit::panel_title(ui, i18n::ui("Mesurer", "Measure"), {"measure-tool-close", "measure-tool-confirm"}) != 2)
    s.close = true;
}

void measure_panel_body(Ui& ui, app::MeasurePanelState& s) {
  info(ui, i18n::ui("Cliquez deux elements (face, arete, sommet, point) ; un troisieme clic recommence, un element "
                       "choisi a nouveau est retire.",
                       "Click two items (face, edge, vertex, point); a third click starts over, an item clicked again "
                       "is removed."));
  ui.add_space(4.0f);
  caption(ui, i18n::ui("Filtre", "Filter"));
  const std::array<std::pair<app::MeasureFilter, std::string>, 5> filters = {{
      {app::MeasureFilter::All, std::string(i18n::ui("Tout", "All"))},
      {app::MeasureFilter::Face, "Face"},
      {app::MeasureFilter::Edge, std::string(i18n::ui("Arete", "Edge"))},
      {app::MeasureFilter::Vertex, std::string(i18n::ui("Sommet", "Vertex"))},
      {app::MeasureFilter::Body, std::string(i18n::ui("Corps", "Body"))},
  }};
  (void)widgets::segmented_choice<app::MeasureFilter>(ui, s.filter, filters);
  ui.add_space(4.0f);
  // Both rows are drawn even with nothing picked, the placeholder filling the missing ones, so the
  // panel keeps its two slots.
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string label = "Selection " + std::to_string(i + 1);
    const std::string value = i < s.item_labels.size() ? s.item_labels[i] : std::string(i18n::ui("a choisir", "to pick"));
    // The row is drawn by the call in the last argument; dropping the registration would drop the
    // row as well.
    widgets::register_widget(ui, "measure-item", value, value_row(ui, label, value));
  }
  if (widgets::icon_text_button(ui, "rotate-cw", i18n::ui("Recommencer", "Restart")).clicked) s.restart = true;
  ui.add_space(4.0f);
  {
    caption(ui, "Precision");
    std::vector<std::string> entries;
    // Each entry is zero written with n decimals, so an entry's index is also the number of
    // decimals it stands for.
    for (int n = 0; n <= 6; ++n) entries.push_back(i18n::format_number(0, n));
    // A stored value above 6 shows as the last entry, and is only overwritten when the list
    // reports a choice.
    std::size_t index = std::min<std::size_t>(s.decimals, 6);
    if (widgets::drop_down(ui, "measure-precision", index, entries, kInner)) s.decimals = static_cast<std::uint32_t>(index);
  }
  (void)kit::pick_field_label(ui, "measure-tool-frame", s.point_pick, std::span<const app::PointTarget>(s.targets));
  (void)widgets::check_box(ui, "measure-overlay", i18n::ui("Cote dans la vue", "Dimension in the view"), s.overlay_shown);
  if (!s.rows.empty()) {
    widgets::section_heading(ui, i18n::ui("Resultats", "Results"));
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
      const auto& [label, value] = s.rows[i];
      Ui row = ui.child(pennox::Layout::row(pennox::Align::Min));
      // `keys` runs parallel to `rows`; a row past its end gets no check box and cannot be pinned.
      if (i < s.keys.size()) {
        // `ticked` is a throwaway copy rebuilt from `pinned_keys` on each call. Ticking and
        // unticking leave the same request, the row's key, so whoever applies it has to tell
        // pinning from unpinning.
        bool ticked = std::find(s.pinned_keys.begin(), s.pinned_keys.end(), s.keys[i]) != s.pinned_keys.end();
        const std::string id = "measure-pin:" + s.keys[i];
        if (widgets::check_box(row, id, "", ticked)) s.pin_request = s.keys[i];
        // `check_box` only gives a yes or no here, so the rectangle and hover state the tooltip
        // needs are looked up from the widget just drawn, under the same id.
        if (const pennox::WidgetInfo* w = row.ctx().widget("check-box", id)) {
          pennox::Response r;
          r.rect = w->rect;
          r.hovered = w->hovered;
          kit::tooltip(row, r,
                       i18n::ui("Epingler cette cote : elle reste dans la vue et dans le document, et suit le modele",
                                "Pin this dimension: it stays in the view and in the document, and follows the model"));
        }
        row.add_space(4.0f);
      }
      widgets::register_widget(row, "measure-row", label + ": " + value, value_row(row, label, value));
      ui.take(row);
    }
    if (!s.keys.empty()) info(ui, i18n::ui("Cochez une cote pour l'epingler dans la vue.", "Tick a dimension to pin it in the view."));
  }
  if (s.note) info(ui, *s.note);
  if (!s.views.empty()) {
    widgets::section_heading(ui, i18n::ui("Mesures epinglees", "Pinned measures"));
    for (std::size_t i = 0; i < s.views.size(); ++i) {
      const app::PinnedMeasureView& v = s.views[i];
      Ui row = ui.child(pennox::Layout::row(pennox::Align::Min));
      const pennox::Response x = widgets::small_icon_button(row, "x", pal().text_muted());
      widgets::register_widget(row, "button", "measure-remove:" + std::to_string(i), x);
      kit::tooltip(row, x, i18n::ui("Retirer", "Remove"));
      // Only the index is noted; `views` keeps its size while the loop runs, and the index refers
      // to the list as drawn in this call.
      if (x.clicked) s.remove_request = i;
      std::string text = v.name + " : ";
      // A pinned measure with no rows is still listed, so that its remove button stays within
      // reach.
      if (v.rows.empty()) {
        text += i18n::ui("introuvable", "not found");
      } else {
        // Two rows give "M1 : Distance 12 mm ; Angle 90", the separator going before each row but
        // the first.
        for (std::size_t k = 0; k < v.rows.size(); ++k) text += (k ? " ; " : "") + v.rows[k].first + " " + v.rows[k].second;
      }
      const pennox::Response label = row.label(text, widgets::font(row, theme::PROPORTIONAL, 11.0f), pal().text());
      widgets::register_widget(row, "measure-pinned", text, label);
      ui.take(row);
    }
  }
}

void measure_tool_window(app::AppState& app, pennox::Context& ctx, Rect view) {
  // The panel works on this local state; the application sees the edits only through
  // `apply_measure_panel` below.
  app::MeasurePanelState state = app::measure_panel_state(app);
  const std::array<float, 4> rect{view.x0, view.y0, view.x1, view.y1};
  const float x0 = view.x0 + 10.0f, top = view.y0 + 10.0f;
  // The View band as the last frame drew it over this view: the window ends above it, as a feature's
  // window does; in a view as narrow as a phone's it takes at most half the height, the rest left to pick in.
  std::optional<std::array<float, 4>> band;
  // The band counts only if it was recorded for exactly this rectangle; one left from another view
  // or from before a resize is ignored.
  if (const auto& shown = app.menus->view_band_shown; shown && shown->view == rect) band = shown->bar;
  pennox::AreaOptions area;
  area.name = "measure-tool";
  // Starts with no height, top to top, and `auto_size` lets the content set it.
  area.rect = {x0, top, x0 + kMeasurePanelWidth, top};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  area.min_size = {kMeasurePanelWidth, 0.0f};
  Rect placed{};
  (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& box) {
    const Rect r = box.max_rect();
    // The background's size is known only after the content is laid out, yet it must lie beneath
    // it; this holds its place in the paint order until then.
    Ui::Behind behind(box);
    Ui inner = box.child({r.x0 + 10.0f, r.y0 + 10.0f, r.x0 + 10.0f + kInner, r.y1}, pennox::Layout::column());
    measure_panel_title(inner, state);
    // The body's top is known once the title row stands; the window's own bottom margin is 10.
    const float body_top = inner.min_rect().y1 + inner.style().spacing.item_spacing.y;
    float limit = app::feature_window_body_limit(rect, body_top, 10.0f, band, {x0, x0 + kMeasurePanelWidth});
    // In a view 600 high with the body starting 60 below its top, the limit is at most 300 - 60 =
    // 240. The floor of 60 keeps some of the body visible in a very low view.
    if (view.width() < 2.0f * kMeasurePanelWidth)
      limit = std::max(60.0f, std::min(limit, view.y0 + 0.5f * view.height() - body_top));
    widgets::scroll_area(inner, "measure-tool-body", limit, [&](Ui& body) { measure_panel_body(body, state); });
    const Rect used = inner.min_rect();
    const Rect frame{r.x0, r.y0, r.x0 + kMeasurePanelWidth, used.y1 + 10.0f};
    behind.paint(pennox::Shape::filled(frame, pal().window(), 8.0f));
    behind.paint(pennox::Shape::stroked(frame, pal().border(), 1.0f, 8.0f));
    behind.close();
    // `inner` is never taken back into `box`, so the frame, margins included, is claimed here to
    // give the area its extent.
    box.allocate_rect(frame);
    pennox::Response whole;
    whole.rect = frame;
    widgets::register_widget(box, "window", "measure-tool", whole);
    // A sizing pass is only a trial layout; its frame is not kept, and `placed` stays empty unless
    // a real pass runs.
    if (!box.sizing_pass()) placed = frame;
  });
  // Runs after the area is done, since the widgets leave their requests in `state` during the
  // layout.
  app::apply_measure_panel(app, state);
  // An empty `placed` means the window had no real layout this time. The same test comes first in
  // the condition further down, so that a sizing pass alone does not use up the one chance to move
  // the model.
  if (placed.width() > 0.0f)
    app.menus->measure_window_shown = app::InterfaceState::ShownBar{rect, {placed.x0, placed.y0, placed.x1, placed.y1}};
  // As the tool opens, a model the window covers goes beside it, as a feature's window sets it; once only,
  // so that the view never moves under the pointer later on.
  if (placed.width() > 0.0f && !std::exchange(app.interaction->measure_window_placed, true) &&
      app::set_shown_model_beside_window(app, {view.x0, view.y0, view.x1, view.y1},
                                         {placed.x0, placed.y0, placed.x1, placed.y1}))
    ctx.repaint().request_now();
}

}  // namespace vx::gui::interaction
