#pragma once
// The life of a feature dialog, one for the window and the control tools: opened on the selected
// feature with an undo mark, kept by OK (the undo steps of its edits stay as they were recorded),
// discarded by cutting the journal back to the mark. A new feature that makes no geometry is dropped
// again when its dialog closes, judged on the result that covers its last edit.
#include <optional>

#include "app/state/app_state.hpp"

namespace vx::app {

// The feature of the open dialog; none without one.
std::optional<doc::FeatureId> dialog_feature(const AppState& app);

// Opens the dialog on a feature of the active part, closing another open one first (as OK does). The
// mark lies before the insertion when the just-added record names this feature and the journal grew by
// exactly that one step since; otherwise it is the journal's length now. False when the feature is not
// in the active part.
bool open_feature_dialog(AppState& app, doc::FeatureId id);

// Each frame, before the panel: the dialog follows the selected feature (a selection gone or moved
// elsewhere closes it as OK would; a newly selected feature opens its own). Part workspace only.
void follow_selected_feature(AppState& app);

// Closes the dialog keeping its work, then clears the selection. A new feature without geometry is
// removed: at once when the installed result covers its last edit, else once the running rebuild is in.
void confirm_dialog(AppState& app);

// Cuts the journal back to the dialog's mark ("Modifications abandonnees" when that undid anything),
// closes it and clears the selection. True when anything was undone.
bool cancel_dialog(AppState& app);

// Closes the dialog as OK does, without touching the selection.
void drop_empty_new_feature(AppState& app);

// Before the document is put away or replaced (another tab, a new part, a file opened over it): its dialog
// ends as Escape ends it, a new feature that makes nothing taken out, judged on the finished rebuild, and
// no dialog, selection or pick of it is left for the next document, whose features may bear the same ids.
void leave_dialog_of_document(AppState& app);

// Before a tool inserts its feature: a new feature whose dialog is open, or one closed while its rebuild
// ran, is judged at once on the finished rebuild, and taken out without a word when it makes nothing, so
// that the new tool takes its place rather than leaving it behind empty.
void replace_empty_new_feature(AppState& app);

// Each frame after the rebuild poll, once no rebuild runs or is wanted any more: judges a new feature
// closed while its rebuild ran, and shows a discard's "Modifications abandonnees" again over the routine
// message of the rebuild it asked for.
void judge_pending_feature(AppState& app);

// Shows a change that alters no geometry (a body's colour, a material) without evaluating the part again:
// the installed result's display mesh coloured anew. A full rebuild instead when that cannot be: outside
// the part mode, while a rebuild runs, while the part is edited in place, with a Combine's dialog open (it
// shows its tool bodies, which takes an evaluation), or without a result and its uncoloured scene.
void refresh_part_display(AppState& app);

}  // namespace vx::app
