#pragma once
// Applying the Form tools to the editor's cage: each checks the selection it needs (the tool's hint as a
// warning when it is missing), takes one undo snapshot before changing the cage, runs the cage operation
// with the tool parameters and sets the selection and the status line after. The tool choice of the
// ribbon and the commands, and the tool window's accept; the editor's own undo is the state's.
#include "app/state/form_state.hpp"
#include "freeform/symmetry.hpp"

namespace vx::app {

void apply_form_tool(FormEditState& state, FormTool tool);
// The tool's hint as a warning when `ok` is false; returns `ok`.
bool require_tool_selection(FormEditState& state, FormTool tool, bool ok);

// The refused symmetry's snapshot is taken back, not kept for redo.
void refuse_symmetry(FormEditState& state, freeform::SymmetryLineError error);
void report_symmetry(FormEditState& state, std::size_t unmatched);

// From the ribbon, a menu or a command: the tools that run now are applied, the others wait in the
// tool window with their hint.
void choose_form_tool(FormEditState& state, FormTool tool);

// The tool window: ✓ applies the pending tool and closes the window when the cage changed (the window
// stays open with the status telling why otherwise); ✗ closes it. False when no tool is pending.
bool accept_pending_tool(FormEditState& state);
void discard_pending_tool(FormEditState& state);
// Merge edge and Bridge: the selected edges become the first side and the selection is emptied.
void store_first_side(FormEditState& state);
// Pipe, Extrude, Revolve, Sweep and Loft: the tools whose slots a click on a sketch fills.
bool form_tool_takes_sketches(FormTool tool);
// A sketch clicked in the view or the tree while a sketch-based tool waits: fills its slot.
bool assign_clicked_sketch(FormEditState& state, doc::FeatureId sketch);

// Removes the elements that no longer name a part of the cage, keeping the order of the others.
void prune_selection(FormEditState& state);

}  // namespace vx::app
