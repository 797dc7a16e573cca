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
// suppressed; the row being renamed is its rename field, a right click opens a row's menu. The clicks
// and menu choices are collected and returned; nothing but the rename text changes while the rows draw.
std::vector<app::BrowserAction> feature_tree_rows(const app::AppState& app, app::BrowserState& browser,
                                                  pennox::Ui& ui);

// A rename of another document dropped and the rename key's request started, then the rows, then their
// actions applied in order.
void feature_tree_view(app::AppState& app, pennox::Ui& ui);

}  // namespace vx::browser
