#pragma once
// The ribbon's group: tool buttons over a small title with a chevron, an optional drop-down menu under
// the title, and the thin separator that follows every group. Sizes scale with the ribbon's scale.
#include <functional>
#include <optional>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

// What the ribbon gives its groups: the scale (1.0 without it), and where each group's measurements go
// (the ribbon derives the next frame's layout from them).
struct RibbonHooks {
  std::function<float(pennox::Context&)> scale;
  std::function<void(Ui&)> open_group;
  std::function<void(Ui&, float tools_width, float title_width)> close_group;
};
void set_ribbon_hooks(RibbonHooks hooks);

// The scale the ribbon keeps under "vextrel-ribbon-scale" in the frame's memory; 1.0 when none.
float ribbon_scale(pennox::Context& ctx);

// A menu is at least this wide.
inline constexpr float RIBBON_MENU_MIN_WIDTH = 200.0f;

void ribbon_group(Ui& ui, std::string_view title, pennox::FunctionRef<void(Ui&)> content,
                  const std::function<void(Ui&)>* menu = nullptr);

}  // namespace vx::widgets
