#pragma once
// The ribbon's tool button: an icon, a label under it and a drop-down chevron when asked, large or, when
// the ribbon lacks room, compact (icon only). Inside a ribbon pass it takes its rectangle from the
// ribbon's layout, can be dragged among the tools of its run, and posts a help request on a secondary
// click, greyed or not. Beside it: the label measure, the 3D sketch button and the menu rows.
#include <optional>
#include <string>
#include <string_view>

#include "gui/chrome/ribbon_frame.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::chrome {

// Sizes at scale 1 (points); every one is multiplied by the ribbon scale.
inline constexpr float TOOL_HEIGHT = 54.0f;
inline constexpr float TOOL_MIN_WIDTH = 54.0f;
inline constexpr float TOOL_LABEL_PAD = 10.0f;
inline constexpr float TOOL_CHEVRON_PAD = 12.0f;
inline constexpr float TOOL_ICON_ONLY = 32.0f;
inline constexpr float COMPACT_WIDTH = 26.0f;
inline constexpr float COMPACT_HEIGHT = 24.0f;
inline constexpr float TOOL_LABEL_SIZE = 11.0f;

// What a tool looks like in this frame.
struct ToolLook {
  std::string_view icon{};
  std::string_view label{};
  std::string_view hint{};  // after the label in the tool's one tooltip
  bool active = false;
  bool enabled = true;
  bool labelled = true;
  bool chevron = false;
  std::string_view chevron_hint{};  // over the chevron, in place of the tool's tooltip
  std::string_view chevron_id{};    // the chevron's widget id
};

struct ToolButtonResult {
  pennox::Response response{};
  bool compact = false;
  bool chevron_shown = false;
  pennox::Rect chevron{};
  bool operator==(const ToolButtonResult&) const = default;
};

float text_width(pennox::Ui& ui, std::string_view text, pennox::FontId font);

// The large size (labelled, its label `label_width` wide, or icon-only) and the compact size at scale s.
Size large_tool_size(const ToolLook& look, float label_width, float s);
Size compact_tool_size(float s);

// Where a tool is drawn in this frame: its rectangle from the ribbon's layout, or its large size in the
// flow when it has no placement; none outside a ribbon pass or group (the caller lays it out alone).
struct ToolPlace {
  RibbonToolKey key{};
  pennox::Rect rect{};
  bool compact = false;
  bool placed = false;  // from the layout (it can be dragged)
};
std::optional<ToolPlace> place_ribbon_tool(pennox::Ui& ui, std::string_view name, Size large, Size compact, bool late);
// The same with the pass's record found by the caller (none outside a pass).
std::optional<ToolPlace> place_ribbon_tool(pennox::Ui& ui, RibbonFrame* frame, std::string_view name, Size large,
                                           Size compact, bool late);

ToolButtonResult ribbon_tool_button(pennox::Ui& ui, const ToolLook& look);
// The same with the pass's record found by the caller (none outside a pass), once for many tools.
ToolButtonResult ribbon_tool_button(pennox::Ui& ui, const ToolLook& look, RibbonFrame* frame);

// The "3D sketch" command's button with its "3D" badge.
pennox::Response sketch3d_tool_button(pennox::Ui& ui, bool labelled);

// A compact glyph button, 26 x 24 s, taking that size in the layout (it is no ribbon tool: it neither
// turns compact nor moves). Greyed, it loses its hover look and pointing hand but still reports clicks,
// so that its command can say what it lacks; its help request works either way.
pennox::Response glyph_button(pennox::Ui& ui, std::string_view icon, std::string_view overlay, std::string_view tooltip,
                              bool enabled, bool active);

// One menu row with an icon; true when clicked (never when disabled).
bool menu_icon_item(pennox::Ui& ui, std::string_view icon, std::string_view label, bool enabled);

// Whether a ribbon tool is being dragged (held and moved, until its release).
bool ribbon_tool_dragged(pennox::Context& ctx);

}  // namespace vx::gui::chrome
