#pragma once
// The buttons at the right end of the command bar that change the interface rather than the model: the
// 3D mouse settings (while a device is plugged in), the tablet interface, the inspector and the browser,
// laid right to left after the theme and language.
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::chrome {

// In the command bar's right-to-left child, after the theme and language buttons.
void interface_toggles(pennox::Ui& right, app::AppState& app);

}  // namespace vx::gui::chrome
