#pragma once
// A construction plane, axis, point or coordinate system of a chosen kind made from what is picked in
// the view and selected in the tree. It never refuses: a reference the selection cannot give stays
// "(to pick)" (the datum 0) for the construction's editor, numbers take their defaults.
#include "app/commands/creation_names.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

// Inserts the construction as one undo step with its editor open, then empties the view's picks. A
// point on a plane starts placing by clicks; it and a point on a face show the kind's hint.
void create_construction(AppState& app, ConstructionKind kind);

}  // namespace vx::app
