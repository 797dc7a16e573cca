#pragma once
// Panels: strips carved from the parent region along an edge, in declaration order (the first declared
// lies outermost), each in an ImGui window of its own. A size is exact (minimum = maximum), bounded
// below, or unbounded above; a resizable panel has its own grip on its inner edge and remembers one size
// per id in imgui.ini, whichever screen shows it.
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::pennox {

struct PanelOptions {
  std::string_view name;  // the id's text, and the name in the widget registry
  Id id = 0;              // 0: made from the name
  Edge edge = Edge::Top;
  float default_size = 0.0f;
  float min_size = 0.0f;
  float max_size = std::numeric_limits<float>::infinity();
  bool resizable = false;
  Margin margin{};
  Color fill{};
  // A 1-point stroke round the whole panel in this colour, in place of the inner edge's line.
  std::optional<Color> border = std::nullopt;
  bool scroll = false;  // the content in a vertical scroll area filling the panel
};

// Shows the panel and calls `content` once with the content region (inside the margins, clear of the
// inner edge's line), laid out as the parent is. Returns the panel's rectangle and hover.
Response show_panel(Ui& parent, const PanelOptions& setup, pennox::FunctionRef<void(Ui&)> content);

// What the panels left: the central area.
Response show_central(Ui& parent, std::string_view name, Margin margin, Color fill,
                      pennox::FunctionRef<void(Ui&)> content);

// A window of the toolkit's own at an exact rectangle in a layer (no title, not movable); `content`
// gets its region. Used by the panels, popups and scrims.
struct AreaOptions {
  std::string_view name;
  Id id = 0;
  Rect rect{};
  Layer layer = Layer::Base;
  bool auto_size = false;  // sized by its content (menus): ImGui measures it in a hidden first frame
  Vec2 min_size{};
  // An auto-sized area grows no larger: content wider or taller is cut.
  Vec2 max_size{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  bool inputs = true;
  Vec2 pivot{};  // the point of the window placed at the rectangle's top left: (0.5, 0.5) centres it there
};
Response show_area(Context& ctx, const AreaOptions& setup, Layout layout, pennox::FunctionRef<void(Ui&)> content);

// A handle that moves an area (a floating window's title row). Areas stand where their caller puts them:
// while the handle is held, `to` is where the area's top left follows the pointer, from `origin` (its top
// left now) at the press on. The caller keeps it and places the area there.
struct AreaDrag {
  Response response;
  bool moving = false;  // held: `to` is meant
  Vec2 to{};
};
AreaDrag drag_area(Ui& ui, Rect handle, Id id, Vec2 origin);

}  // namespace vx::pennox
