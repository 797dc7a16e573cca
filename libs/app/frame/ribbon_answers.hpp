#pragma once
// The ribbon's answers to the frame: a new scale, a new group order, a reset (the ribbon's key is
// `ribbon_key`).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ribbon/ribbon.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

// A multiple of 1/16 (halves away from zero) within 0.625 … 2.0; 1.0 for what is not finite.
float ribbon_scale_step(float requested);
// True when the scale changed (and was written with the preferences); a change under 0.0001 is none.
bool set_ribbon_scale(AppState& app, float requested);

// The stored names that the new order leaves out, in their order, then the new order.
std::vector<std::string> merged_ribbon_order(std::span<const std::string> stored, std::span<const std::string> order);

struct RibbonAnswers {
  std::optional<float> scale;
  std::optional<std::vector<std::string>> order;
  bool reset = false;
};
// Scale, then order, then reset (so a reset in the same frame wins).
void apply_ribbon_answers(AppState& app, std::string_view key, const RibbonAnswers& answers);

// The help sheet's context: 2 in the sketch editors, the part tab (0 Solid, 1 Surface) in the Part
// construction tabs, else 0.
std::uint8_t help_context(const AppState& app);

}  // namespace vx::app
