#pragma once
// The update prompt "vextrel-update": the offer, the download's progress, the verified installer's
// path (copied, never run), the last message and the buttons of the state. The answers go to the
// application's update rules.
#include "app/state/app_state.hpp"
#include "pennox/core/context.hpp"

namespace vx::gui::chrome {

// Takes the update jobs' outcomes and, while the prompt is open, draws it and carries out its answer.
void update_prompt(app::AppState& app, pennox::Context& ctx);

}  // namespace vx::gui::chrome
