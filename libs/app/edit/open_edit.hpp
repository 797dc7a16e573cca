#pragma once
// Leaving the editors that hold a feature open: the 2D sketcher, the Form workspace and the 3D sketch
// editor. The sketcher holds its sketch, links and dimension texts; the other two a working copy of
// their feature. Leaving with keep writes them back as one undo step when they changed (the sketch with
// its "c…" bindings), leaving without drops them. A new sketch left empty
// goes away with the step that added it, so an abandoned sketch leaves no trace in the history.
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"

namespace vx::doc {
struct Feature;
}

namespace vx::app {

// The editor of `mode` (Sketch, Form or Sketch3d) takes hold of the working copy of a feature of the
// active part; the feature is selected. The sketcher loads its sketch, the stored links and the
// dimension texts of the part's bindings.
void begin_open_edit(AppState& app, EditMode mode, doc::Feature working);

// Removes the feature again when the last step of the journal is the one that added it: "Esquisse vide
// abandonnee" / "Empty sketch discarded", back to the part. False, changing nothing, otherwise.
bool discard_new_sketch(AppState& app, doc::FeatureId id);
// The same for any feature of an editor, saying `note` instead.
bool discard_new_feature(AppState& app, doc::FeatureId id, std::string_view note);

// Each puts back a roll-back marker saved when the sketch opened (the Form workspace saves none),
// writes the working copy back with keep, and returns to the part.
void close_sketch_edit(AppState& app, bool keep);
void close_form_edit(AppState& app, bool keep);
void close_sketch3d_edit(AppState& app, bool keep);

// Leaves whichever of the three editors is open, keeping its changes; nothing in the other modes.
void leave_open_edit(AppState& app);

// The document's global parameters and the active part's, by name, sorted, each once.
std::vector<std::string> parameter_names(const AppState& app);

// Per frame of the open sketch: once the document changed, the part's parameters are read again, and
// when they differ the sketch's expression-driven dimensions take their new values (one sketch step).
void follow_sketch_parameters(AppState& app);

// Opens the editor of a sketch, 3D sketch or Form feature of the active part, as the window's buttons
// do: the editor open now closes with its changes kept, a sketch shows the model as it stood right
// after it (a roll-back marker, unless one already stops the history at or before it; `wait` waits for
// that rebuild), a sketch whose links follow the model opens as the last rebuild solved it, and the
// view's picks are dropped. False, changing nothing, for any other feature or none.
bool open_feature_editor(AppState& app, doc::FeatureId id, bool wait);

}  // namespace vx::app
