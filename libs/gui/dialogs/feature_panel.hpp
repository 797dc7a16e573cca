#pragma once
// The open feature dialog's rows: titled with the feature's name, its parameter rows, the feature's error,
// OK and discard. The rows edit a copy of the feature that is written back as one undo step per finished
// edit, each rebuilding the preview. On the desktop the feature window (gui/browser) shows the feature's
// property panel instead, which draws these rows for the kinds that have them.
#include <optional>
#include <string_view>
#include <vector>

#include "app/dialogs/feature_window.hpp"
#include "app/dialogs/input_chips.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/records/part_records.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::dialogs {

// Nothing unless a dialog is open on the selected feature of the active part; drawn into `ui`.
void feature_panel(app::AppState& app, pennox::Ui& ui);

// A primary click in the part view `view` offered to the dialogs before the view's own picks: a point
// being placed on its plane, then the open dialog's profile choice, with the toolkit's pointer, modifiers
// (Shift or Ctrl adds) and click count (a double click takes a chain of curves). True when one took it;
// the view's picks are then left as they were before it.
bool dialog_view_click(app::AppState& app, const pennox::Rect& view);

// Over the drawn part view: the faces the open dialog tints (face_tint.hpp).
void paint_face_tints(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view);

// The tool of the cut whose dialog is open (`cut_preview_shapes`) over the part view, clipped to it, in the
// palette's danger colour.
void paint_cut_preview(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view);

// Under the selected feature's title, in its floating window and in the touch layout's side panel: a
// feature past the timeline marker, and a sketch's constraint state (`app::feature_panel_notes`), each a
// callout registered "feature-note".
void feature_note_callouts(app::AppState& app, pennox::Ui& ui, const doc::Feature& feature);

// The property panel's rows above the kind's own, for the floating window and the touch layout's side
// panel alike: the name (typing merges into one step; a name of blanks is not kept), "Type" and the kind's
// name (a label "feature-type"), the rebuild's state of the feature ("Fonction suspendue." or its error,
// each a callout), then the "Corps" / "Body" drop-down "body-target{id}" of the kinds that act on a body.
// The rows' outcome over `outcome`.
RowOutcome feature_state_rows(app::AppState& app, pennox::Ui& ui, doc::Feature& copy, RowOutcome outcome);

// The body of the touch layout's side panel of the open dialog: the input chips, the feature's notes
// (feature_note_callouts), the rows and the error, then the help line, drawn into the caller's scroll area. The panel's own title row gave `answer`
// (discard, confirm or none), applied once the rows are drawn; the rows' edit is kept only without one.
void touch_feature_panel(app::AppState& app, pennox::Ui& ui, app::DialogAnswer answer);

// A picked reference of the open feature's list (an edge of a fillet, a face of a shell...): `label` in
// Geist-Medium 13 on the accent fill, (label + 44) x 34 with round ends, a cross at its right, "Retirer" /
// "Remove" as its hover text, registered as "chip" by label. True when it was tapped, anywhere on it.
bool reference_chip(pennox::Ui& ui, std::string_view label);

// The feature's inputs as chips of (text + 44) x 34, registered as "chip" by label ("trailing" for the
// faces or edges chip), selected while active. A tap on a chip that holds a reference gives its row, to be
// cleared ("Retirer" / "Remove" on hover).
std::optional<std::size_t> input_chips(pennox::Ui& ui, const std::vector<app::InputChip>& chips);

// The rows of the feature's own parameters, and what they did to the copy; binding changes go to `bind`.
RowOutcome feature_rows(app::AppState& app, pennox::Ui& ui, doc::Feature& feature, BindingContext& bind);

}  // namespace vx::gui::dialogs
