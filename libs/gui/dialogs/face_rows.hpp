#pragma once
// The face rows of a shell and of a face deletion: each face listed with a cross that gives it back, a
// shell's walls with their own thickness, and the two sections built of them.
#include <cstddef>
#include <span>
#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/records/feature_records_base.hpp"
#include "doc-model/records/feature_records_solid.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::dialogs {

// "Face 2  ·  F1/top", red with the reason in its hover text when the deletion cannot remove it. True when
// its cross was clicked.
bool delete_face_row(pennox::Ui& ui, std::size_t position, const doc::FaceRef& face,
                     std::span<const std::string> failing);
// "Face ouverte 2  ·  F1/top". True when its cross was clicked.
bool shell_open_face_row(pennox::Ui& ui, std::size_t position, const doc::FaceRef& face);
// The face's name with its wall thickness, dragged by the name or typed; `outcome` takes the change. True
// when its cross was clicked.
bool shell_thickness_row(pennox::Ui& ui, std::size_t position, doc::FaceThickness& wall, RowOutcome& outcome);

// Thickness, side, click mode, the walls and the open faces; the thickness bound like every number.
RowOutcome shell_rows(app::AppState& app, pennox::Ui& ui, doc::FeatureId id, doc::ShellFeature& shell,
                      BindingContext& bind);
// The hint, the faces to delete and the warning of those it cannot remove.
RowOutcome delete_face_rows(const app::AppState& app, pennox::Ui& ui, doc::FeatureId id, doc::DeleteFaceFeature& d);

}  // namespace vx::gui::dialogs
