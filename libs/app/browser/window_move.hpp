#pragma once
// The floating feature window moved by its title row: where the user left it stays for the open feature,
// kept inside the part view, whatever the default place does as the window's heights change.
#include <array>

#include "app/dialogs/feature_window.hpp"
#include "app/state/dialog_session.hpp"

namespace vx::app {

// The top left nearest `at` that keeps the window inside `view` ({x0, y0, x1, y1}): its right edge within
// the view's right, and its bottom 8 above the view's bottom with the body scrolled as short as it goes
// (`smallest` high in all). A window larger than the view keeps its top left in it; a NaN goes there too.
std::array<float, 2> keep_window_in_view(const std::array<float, 4>& view, std::array<float, 2> at, float width,
                                         float smallest);

// The window's top left in this frame: where the user dragged it, kept inside the view, else the default.
std::array<float, 2> feature_window_corner(const DialogSession& session, const std::array<float, 4>& view,
                                           const FeatureWindowPlace& place);

// The title dragged so that the top left follows the pointer to `to`: kept for the open feature, inside the
// view. True when the window moved.
bool move_feature_window(DialogSession& session, const std::array<float, 4>& view, std::array<float, 2> to,
                         float width);

}  // namespace vx::app
