#pragma once
// The application's edits of the active part, shared by the browser, the timeline, the keyboard, the
// feature dialogs and the control tools. Each successful edit leaves exactly one new (or merged) undo
// step and one rebuild request; a refused edit leaves the document and the journal as they were and
// says why on the status line.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/state/app_state.hpp"

namespace vx::doc {
struct Feature;
struct Drawing;
}  // namespace vx::doc

namespace vx::app {

// Writes an edited feature back. An edit that changes nothing records nothing and rebuilds nothing.
// `merge` folds it into the previous step when that is an edit of the same feature since the last save.
void commit_feature_edit(AppState& app, const doc::Feature& feature, bool merge);

// Records a feature just inserted, so that the dialog opening on it next covers its insertion.
void note_feature_added(AppState& app, doc::FeatureId id, std::size_t steps_before);

// Adds a new feature to the active part after the roll-back marker (or at the end) as one step, selects
// it (no body selected) and notes it as just added, so that the dialog that opens on it can take the
// whole creation back. Its id, none when refused (the id is used up all the same).
std::optional<doc::FeatureId> insert_feature(AppState& app, doc::Feature feature);
// The same for a control call: the refusal's text is given back, not shown, and the dialog that opens on
// the feature leaves the view as the call framed it, for the clicks the caller aims at it.
std::expected<doc::FeatureId, std::string> insert_control_feature(AppState& app, doc::Feature feature);

// Cuts the history at the feature: it and every later feature go, as one step. The number removed, or
// the error text.
std::expected<std::size_t, std::string> remove_feature_by_id(AppState& app, doc::FeatureId id);

// Deletes the selected feature alone, or, with a body selected instead, adds a RemoveBody feature for it.
bool delete_selection(AppState& app);

// +1 one place later, -1 one place earlier; nothing at either end.
void move_selected_feature(AppState& app, int offset);

// A feature to a position of the history (past the end: last). True when the step was recorded.
bool move_feature(AppState& app, doc::FeatureId id, doc::Index position);
bool replace_document(AppState& app, doc::Document document, std::string label);
// A new name for a part, an assembly or a drawing, as one step that holds the two names only.
bool rename_item(AppState& app, doc::DocumentItem item, std::string name, std::string label);
// A drawing put in place (none: removed) as one step; a refusal is shown as a critical status.
bool replace_drawing(AppState& app, doc::Index index, std::optional<doc::Drawing> drawing, std::string label);
// Suspends or resumes the selected feature.
void toggle_suppressed(AppState& app);

// The editing mode's undo or redo: one journal entry back or forth, "Annule : {label}" / "Undone :
// {label}" on the status line; in the sketcher and the Form editor, one step of their own history.
// The command bar, the shortcuts and the taps all come here.
void undo_redo(AppState& app, bool redo);
void undo(AppState& app);
void redo(AppState& app);

}  // namespace vx::app
