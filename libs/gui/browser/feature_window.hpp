#pragma once
// The floating feature window over the part view: the title row with discard and OK, then in a scroll
// area its property panel (name, type, status, body, the rows of its kind), then the action bar (suppress,
// up, down, delete). The panel edits a copy of the feature each frame and writes it back once, after
// drawing: the edit, then the actions its buttons deferred.
#include <cstdint>
#include <string_view>

#include "app/browser/property_panel.hpp"
#include "doc-model/records/part_records.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "pennox/core/context.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::browser {

// One frame's edit of the selected feature.
struct PropertyFrame {
  doc::Feature copy;
  gui::dialogs::BindingContext bind;
  gui::dialogs::RowOutcome outcome = gui::dialogs::RowOutcome::Unchanged;
  app::PropertyDeferred deferred;
};

// The panel's rows on the copy, from the name down to the kind's own section.
void feature_property_rows(app::AppState& app, pennox::Ui& ui, PropertyFrame& frame);

// Suppress or resume, up, down, delete for the selected feature, acted on after the frame's edit.
enum class FeatureAction : std::uint8_t { None, Suppress, Up, Down, Delete };
FeatureAction feature_action_bar(pennox::Ui& ui, bool suppressed);
void apply_feature_action(app::AppState& app, FeatureAction action);

// The one floating window of the open feature, while it is the selected one, whether a tool, the ribbon or
// the tree opened it: placed at the part view's top right from the sizes the last frame measured, its
// body scrolled so that the window ends above the view's bottom. Dragged by its title row, it stays where
// it was left, inside the view, while the feature stays open.
void feature_window(app::AppState& app, pennox::Context& ctx, const pennox::Rect& view);

}  // namespace vx::browser
