/*
 * Draws tabs on an immediate-mode Ui and returns what was clicked in the same call. A tab goes
 * through one path: measure the label, allocate a rectangle in the current row, claim an id,
 * interact, paint back to front, register the widget. Nothing is stored here between frames, so
 * the caller passes the active tab each time and applies the returned click itself. Colours come
 * from the active palette on each call.
 */
#include "gui/kit/tabs.hpp"

#include <imgui.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::kit {

namespace {

using pennox::Color;
using pennox::Rect;
using pennox::Shape;
using pennox::Vec2;


// Alpha is scaled with the colour channels. Keep f within 0..1: a result above 255 would wrap in
// the cast to eight bits. At 0.6 a channel of 200 becomes 120.
Color scaled(Color c, float f) {
  const auto ch = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The views point at string literals, so a look can be returned and kept by value.
struct KindLook {
  std::string_view fr, en, icon;
  Color colour;
};

// Kind 0 and any value without a case share the default, so an unexpected kind still draws as a
// part.
KindLook kind_look(std::uint8_t kind) {
  const theme::Palette& p = theme::active_palette();
  switch (kind) {
    case 1: return {"Assemblage", "Assembly", "group", p.success()};
    case 2: return {"Mise en plan", "Drawing", "file-text", p.warning()};
    default: return {"Piece", "Part", "f-box", p.accent()};
  }
}

}  // namespace

// The whole tab is one click target; the cross is only a region of it, told apart by the mouse
// position once a click has come. At most one of the two result flags is set.
TabClick document_tab(pennox::Ui& ui, std::string_view title, std::string_view hover, std::uint8_t kind,
                      bool active, bool closable, bool modified) {
  const theme::Palette& p = theme::active_palette();
  const std::string text = modified ? std::string(title) + " *" : std::string(title);
  const pennox::FontId font = widgets::font(ui, active ? theme::GEIST_MEDIUM : theme::PROPORTIONAL, 12.0f);
  // Measured once, for the tab's width and the text's place.
  const Vec2 text_size = ui.text_size(font, text);
  const float w = text_size.x;
  // The text starts 30 points in and 22 follow it. A closable tab gets its 18 more even while the
  // cross is hidden, so hovering never shifts the neighbours. A 60-point label gives 130 points:
  // text from 30 to 90, cross from 110 to 122.
  const Rect r = ui.allocate({w + 52.0f + (closable ? 18.0f : 0.0f), ui.available_size().y});
  // Hashed from the title without the " *", so the tab keeps its id when the document becomes
  // modified.
  const pennox::Id id = ui.ctx().claim_id(pennox::hash_id(pennox::hash_id<"vextrel-document-tab">(ui.id()), title));
  const pennox::Response response = ui.interact(r, id, pennox::Sense::Click);
  const KindLook look = kind_look(kind);
  const Rect inset{r.x0, r.y0 + 3.0f, r.x1, r.y1 - 3.0f};
  if (active) ui.paint(Shape::filled(inset, p.panel(), 5.0f));
  else if (response.hovered) ui.paint(Shape::filled(inset, p.hover_fill(), 5.0f));
  Color icon_colour = look.colour, strip = look.colour;
  if (active) {
    ui.paint(Shape::stroked(inset, p.border(), 1.0f, 5.0f));
  } else {
    // The strip is scaled from the already dimmed icon colour, ending near 0.3 of the full one:
    // 200 gives 120 for the icon and 60 for the strip.
    icon_colour = scaled(look.colour, 0.6f);
    strip = scaled(icon_colour, 0.5f);
  }
  // Painted after the fill and border so that it stays visible along the inset's lower edge.
  ui.paint(Shape::filled({r.x0 + 6.0f, r.y1 - 5.0f, r.x1 - 6.0f, r.y1 - 3.0f}, strip, 1.0f));
  const float cy = 0.5f * (r.y0 + r.y1);
  paint_icon(ui, {r.x0 + 9.0f, cy - 7.0f, r.x0 + 23.0f, cy + 7.0f}, look.icon, {}, icon_colour, icon_colour);
  const Vec2 at{r.x0 + 30.0f, cy - 0.5f * text_size.y};
  ui.paint_text({at.x, at.y, at.x + text_size.x, at.y + text_size.y}, text, font, active ? p.text() : p.text_secondary());
  const Rect cross{r.x1 - 20.0f, cy - 6.0f, r.x1 - 8.0f, cy + 6.0f};
  if (closable && (active || response.hovered)) paint_icon(ui, cross, "x", {}, p.text_muted(), p.text_muted());
  widgets::register_widget(ui, "document-tab", text, response, active);
  if (response.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // The hover text is made only while it shows.
  tooltip(ui, response, response.hovered ? fmt::format("{} — {}", i18n::ui(look.fr, look.en), hover) : std::string());
  TabClick click;
  if (response.clicked && closable) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    const Rect grown{cross.x0 - 3.0f, cross.y0 - 3.0f, cross.x1 + 3.0f, cross.y1 + 3.0f};
    if (grown.contains({m.x, m.y})) {
      click.close_clicked = true;
      // Returning here leaves clicked false, so closing a tab does not also ask to activate it.
      return click;
    }
  }
  click.clicked = response.clicked;
  return click;
}

pennox::Response new_tab_button(pennox::Ui& ui) {
  widgets::ButtonOptions setup;
  setup.icon = "plus";
  setup.icon_size = 14.0f;
  setup.icon_tint = theme::active_palette().text_secondary();
  setup.min_size = {26.0f, 22.0f};
  setup.frame = false;
  // Derived from the parent's id because the button has an icon and no label to build one from.
  setup.id = ui.ctx().claim_id(pennox::hash_id<"vextrel-new-tab">(ui.id()));
  const pennox::Response r = widgets::button(ui, setup);
  tooltip(ui, r,
          i18n::ui("Nouvelle piece (document independant, dans son onglet), assemblage ou mise en plan, ou ouvrir un "
                   "element du document",
                   "New part (independent document, in its own tab), assembly or drawing, or open an item of the "
                   "document"));
  return r;
}

// The horizontal spacing is set to zero on the caller's ui and is not put back here, so it also
// holds for what is laid out there next. An empty span gives no choice, and an index past the end
// marks no tab as current.
std::optional<std::size_t> workspace_tabs(pennox::Ui& ui, std::span<const std::string_view> labels, std::size_t current) {
  const theme::Palette& p = theme::active_palette();
  ui.set_spacing({0.0f, ui.spacing().y});
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const bool is_current = i == current;
    const pennox::FontId font = widgets::font(ui, is_current ? theme::GEIST_MEDIUM : theme::PROPORTIONAL, 13.0f);
    // Measured in the face it is painted with: the current tab uses another one, so its width can
    // change when it becomes current.
    const Vec2 size = ui.text_size(font, labels[i]);
    const Rect r = ui.allocate({size.x + 24.0f, ui.available_size().y});
    const pennox::Id id = ui.ctx().claim_id(pennox::hash_id(pennox::hash_id<"vextrel-workspace-tab">(ui.id()), labels[i]));
    const pennox::Response response = ui.interact(r, id, pennox::Sense::Click);
    if (!is_current && response.hovered)
      ui.paint(Shape::filled({r.x0 + 2.0f, r.y0 + 2.0f, r.x1 - 2.0f, r.y1 - 2.0f}, p.hover_fill(), 4.0f));
    const Vec2 at{r.center().x - 0.5f * size.x, r.center().y - 0.5f * size.y};
    ui.paint_text({at.x, at.y, at.x + size.x, at.y + size.y}, labels[i], font, is_current ? p.text() : p.text_muted());
    if (is_current) ui.paint(Shape::filled({r.x0, r.y1 - 2.0f, r.x1, r.y1}, p.accent()));
    widgets::register_widget(ui, "workspace-tab", labels[i], response, is_current);
    // A click on the current tab is reported too; the caller decides whether that matters.
    if (response.clicked) chosen = i;
  }
  return chosen;
}

}  // namespace vx::kit
