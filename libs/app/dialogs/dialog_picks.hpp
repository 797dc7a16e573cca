#pragma once
// Whether a click in the view or a feature picked in the tree is meant for the open feature dialog, and
// a picked plane or face written into the limit that dialog waits for.
#include "app/state/app_state.hpp"

namespace vx::app {

// True while the open dialog's feature still takes references: an extrusion up to a plane or without its
// sketch, the face-list kinds, and every kind with a reference input, once that feature is selected.
bool feature_dialog_active(const AppState& app);
// The same for the open dialog's feature as found in the active part (nullptr: none), for a caller that
// found it already.
bool feature_dialog_active(const AppState& app, const doc::Feature* dialog_feature);
// Whether the selected feature's open dialog takes references (it accepts picks and its kind has a
// reference input), with that feature's id; false and 0 without a selected feature.
struct DialogPicks {
  bool takes_references = false;
  std::uint32_t feature = 0;
};
DialogPicks feature_dialog_picks(const AppState& app);
// True while the open dialog is a draft's, which takes a plane and faces only: no edge, vertex or sketch
// reference.
bool draft_dialog_open(const AppState& app);

// The limit of an extrusion, or the start or end limit of a pipe (as `commands.pipe_limit_pick` says),
// becomes "up to" the target. True when handled, also when the limit was that target already (then
// nothing is recorded). `merge`: the change joins the undo step before (the tree's picks, which follow the
// limit's own edit as one step).
bool apply_picked_limit(AppState& app, const doc::PlaneRef& target, bool merge = false);

}  // namespace vx::app
