#pragma once
// The editor of one construction feature: the rows of its plane, axis, point or coordinate system, each
// reference a drop-down over the construction choices (base references, earlier constructions, what is
// picked in the view) and each number a bound value row. It edits the record in place and says how.
#include "app/state/app_state.hpp"
#include "doc-model/records/feature_records.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::dialogs {

// Rows top to bottom, the last that did anything giving the outcome: Edited for a chosen reference, a
// toggled flag, a reset or a broken link, Editing while a number is being changed. `id` keys the
// widgets, limits the choices to the features before it and is the feature a point placement is for.
RowOutcome construct_ui(app::AppState& app, pennox::Ui& ui, doc::FeatureId id, doc::Construction& record,
                        BindingContext& bind);

}  // namespace vx::gui::dialogs
