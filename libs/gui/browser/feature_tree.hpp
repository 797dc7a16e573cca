#pragma once
// The feature tree of the active part in the browser pane.
#include <vector>

#include "app/browser/browser_action.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::browser {

// The rows of one frame, read from the document by const reference: the part's root row (open by
// default), then its features in history order, each with its eye when it can be hidden and "supp." when
// suppressed. The clicks are collected and returned; nothing changes while the rows draw.
std::vector<app::BrowserAction> feature_tree_rows(const app::AppState& app, pennox::Ui& ui);

// The rows, then their actions applied in order.
void feature_tree_view(app::AppState& app, pennox::Ui& ui);

}  // namespace vx::browser
