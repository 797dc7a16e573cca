/*
 * Turns each shell container into a pennox panel: `bar` sets up the fixed-height strips and `side`
 * the resizable, scrolling columns. Both read the active palette on each call and end in
 * show_panel, whose Response goes back unchanged. No state is held here, so a panel is told apart
 * by its fixed name or, for a band, by an id hashed from the caller's name.
 */
#include "pennox/widgets/containers.hpp"

#include <algorithm>
#include <string>

#include "pennox/core/panels.hpp"

namespace vx::widgets {
namespace {

using pennox::Edge;

Response bar(Ui& ui, std::string_view name, pennox::Id id, Edge edge, float height, pennox::Margin margin,
             Content content) {
  pennox::PanelOptions setup;
  setup.name = name;
  setup.id = id;
  setup.edge = edge;
  setup.default_size = setup.min_size = setup.max_size = height;
  setup.margin = margin;
  setup.fill = theme::active_palette().bar();
  // One row over the whole content area, items centred on its middle line, right to left when the area's
  // layout prefers it.
  return pennox::show_panel(ui, setup, [&content](Ui& body) {
    Ui row = body.child(body.max_rect(), body.prefers_right_to_left() ? pennox::Layout::rtl() : pennox::Layout::row());
    content(row);
  });
}

Response side(Ui& ui, std::string_view name, Edge edge, float width, float max_width, Content content) {
  pennox::PanelOptions setup;
  setup.name = name;
  setup.edge = edge;
  setup.default_size = width;
  // A default width under 96 lowers the minimum with it, so the default never starts below the
  // least size: 240 gives a minimum of 96, 80 gives 80.
  setup.min_size = std::min(width, 96.0f);
  setup.max_size = max_width;
  setup.resizable = true;
  setup.margin = {12, 12, 10, 10};
  setup.fill = theme::active_palette().panel();
  setup.scroll = true;
  return pennox::show_panel(ui, setup, content);
}

}  // namespace

Response status_bar(Ui& ui, Content content) {
  return bar(ui, "pennox_status_bar", 0, Edge::Bottom, 26.0f, {6, 6, 2, 2}, content);
}

Response command_bar(Ui& ui, Content content) {
  return bar(ui, "pennox_command_bar", 0, Edge::Top, 38.0f, {10, 10, 0, 0}, content);
}

Response band(Ui& ui, std::string_view name, Content content) {
  // The constant hash seeds the name's hash, so the same name gives the same id on every frame.
  const pennox::Id id = pennox::hash_id(pennox::hash_id<"pennox_band">(0), name);
  return bar(ui, name, id, Edge::Top, 30.0f, {6, 6, 0, 0}, content);
}

Response pane(Ui& ui, float default_width, Content content, float max_width) {
  return side(ui, "pennox_pane", Edge::Left, default_width, max_width, content);
}

Response inspector(Ui& ui, float default_width, Content content, float max_width) {
  return side(ui, "pennox_inspector", Edge::Right, default_width, max_width, content);
}

}  // namespace vx::widgets
