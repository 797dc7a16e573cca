/*
 * Draws a small floating colour editor for one body and turns its clicks and typed values into
 * queued actions. The part is only read here: each frame takes the colour from it afresh, and
 * edits leave as BodyColor entries in the caller's list. The window's open state is the optional
 * target in the browser state, which the close button empties once the area has been drawn.
 */
#include "gui/browser/rename_row.hpp"

#include <algorithm>
#include <string>

#include "app/browser/row_menus.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/rows.hpp"

namespace vx::browser {

void body_color_window(pennox::Ui& ui, const doc::Part& part, app::BrowserState& browser,
                       std::vector<app::BrowserAction>& actions) {
  // An empty target means the window is closed: nothing is drawn and no action is pushed.
  if (!browser.color_target) return;
  const doc::ColorTarget target = *browser.color_target;
  const theme::Palette& p = theme::active_palette();
  actions.push_back(app::browser_action::Coloring{});
  const doc::Color colour = app::body_color_of(part, target);
  const pennox::Rect pane = ui.max_rect();
  pennox::AreaOptions area;
  area.name = "body-color";
  area.id = pennox::hash_id<"body-color">(0);
  // The rect fixes the corner and a width of 200 (208 - 8) but has no height; auto_size leaves the
  // height to the content, which grows by a row when the part colour button shows.
  area.rect = {pane.x1 + 8.0f, pane.y0 + 40.0f, pane.x1 + 208.0f, pane.y0 + 40.0f};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  area.min_size = {200.0f, 0.0f};
  bool close = false;
  (void)pennox::show_area(ui.ctx(), area, pennox::Layout::column(), [&](pennox::Ui& w) {
    // A sizing pass only measures, so another pass is requested to draw with the size found.
    if (w.sizing_pass()) w.ctx().request_pass();
    w.paint(pennox::Shape::filled(w.max_rect(), p.window(), 6.0f));
    w.paint(pennox::Shape::stroked(w.max_rect(), p.border(), 1.0f, 6.0f));
    pennox::Ui body = w.child(w.available_rect().shrink(10.0f, 8.0f, 10.0f, 8.0f), pennox::Layout::column());
    {
      const pennox::Rect a = body.available_rect();
      pennox::Ui row = body.child(pennox::Rect{a.x0, a.y0, a.x1, a.y0 + 26.0f}, pennox::Layout::row());
      const pennox::Rect r = row.allocate({44.0f, 18.0f});
      row.paint(pennox::Shape::filled(
          r, pennox::Color{app::color_byte(colour[0]), app::color_byte(colour[1]), app::color_byte(colour[2]), 255}, 3.0f));
      row.paint(pennox::Shape::stroked(r, p.border(), 1.0f, 3.0f));
      row.add_space(8.0f);
      (void)row.label(i18n::ui("Couleur du corps", "Body color"), widgets::font(row, theme::PROPORTIONAL, 12.0f),
                      p.text_secondary());
      pennox::Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
      const pennox::Response x = widgets::small_icon_button(right, "x", p.text_muted());
      widgets::register_widget(right, "button", "body-color-close", x);
      close = x.clicked;
      // Each child is taken back into its parent, inner one first, so that the next available_rect
      // starts below this row.
      row.take(right);
      body.take(row);
    }
    {
      const pennox::Rect a = body.available_rect();
      pennox::Ui fields = body.child(pennox::Rect{a.x0, a.y0, a.x1, a.y0 + 26.0f}, pennox::Layout::row());
      static constexpr std::string_view names[] = {"body-color-r", "body-color-g", "body-color-b"};
      for (std::size_t c = 0; c < 3; ++c) {
        double byte = app::color_byte(colour[c]);
        widgets::NumberFieldOptions range;
        range.min = 0;
        range.max = 255;
        range.decimals = 0;
        if (widgets::number_field(fields, names[c], byte, 52.0f, range).changed) {
          // Starts from the whole current colour and replaces one channel, so the other two keep
          // their exact floats. A typed 255 gives 255 / 255 = 1.0, and 51 gives 0.2.
          doc::Color changed = colour;
          changed[c] = static_cast<float>(std::clamp(byte, 0.0, 255.0) / 255.0);
          actions.push_back(app::browser_action::BodyColor{target, changed, false});
        }
      }
      body.take(fields);
    }
    if (app::has_own_body_color(part, target)) {
      const pennox::Rect a = body.available_rect();
      pennox::Ui row = body.child(pennox::Rect{a.x0, a.y0, a.x1, a.y0 + 28.0f}, pennox::Layout::row());
      const pennox::Response back = widgets::icon_text_button(row, "palette", i18n::ui("Couleur de la piece", "Part color"));
      widgets::register_widget(row, "button", "body-color-part", back);
      // An empty colour in the action drops the body's own one.
      if (back.clicked) actions.push_back(app::browser_action::BodyColor{target, std::nullopt, false});
      body.take(row);
    }
    w.take(body);
    w.add_space(8.0f);
    pennox::Response whole;
    whole.rect = w.max_rect();
    widgets::register_widget(w, "window", "body-color", whole);
  });
  if (close) browser.color_target.reset();
}

}  // namespace vx::browser
