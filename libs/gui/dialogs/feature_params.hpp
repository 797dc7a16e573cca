#pragma once
// The parameter rows of the feature kinds whose dialog is more than a sketch, a depth and an operation:
// thread, rib, hole, coil, sweep, loft, pipe, emboss, pattern, move, scale, thicken, press-pull, draft,
// split and mirror. Each frame they edit a copy of the feature's record in place.
#include <span>

#include "app/state/app_state.hpp"
#include "doc-model/records/feature_records.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::dialogs {

// The outcome of the last row that changed anything; Unchanged, drawing nothing, for the other kinds.
// `faces` and `edges` are the view's selection, in selection order.
RowOutcome feature_params_section(app::AppState& app, pennox::Ui& ui, doc::FeatureId id, doc::FeatureKind& kind,
                                  std::span<const doc::FaceRef> faces, std::span<const doc::EdgeRef> edges,
                                  BindingContext& bind);

// Whether the section draws the rows of this kind.
bool has_params_section(const doc::FeatureKind& kind);

}  // namespace vx::gui::dialogs
