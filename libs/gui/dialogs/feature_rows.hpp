#pragma once
// The rows the feature dialogs share: reference drop-downs (with the accent of the field waiting for a
// pick), the boolean operation, counts taken from the selection, check boxes, counts, limits, base and
// drilling points, the hole's standard and the rib's thickness side, read-only values and callouts.
// Each draws one row into `ui` and reports whether it changed what it was given.
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/dialogs/param_rules.hpp"
#include "app/dialogs/reference_labels.hpp"
#include "doc-model/records/feature_records.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/widgets/choice.hpp"

namespace vx::gui::dialogs {

template <class T>
bool choice_of(pennox::Ui& ui, T& value, std::initializer_list<std::pair<T, std::string_view>> options) {
  std::vector<std::pair<T, std::string>> items;
  for (const auto& [v, label] : options) items.emplace_back(v, std::string(label));
  return widgets::segmented_choice(ui, value, std::span<const std::pair<T, std::string>>(items));
}

// A labelled drop-down over `items`, showing items[index]; the row framed in the accent colour while
// `waiting` (the input a pick fills next), registered as "to-pick" `salt` then. True when another entry
// was chosen.
bool choice_drop_down(pennox::Ui& ui, std::string_view salt, std::string_view label, std::size_t& index,
                      const std::vector<std::string>& items, bool waiting);
// As above, the closed drop-down showing `closed` and the entries drawn checked as `checked` says.
bool choice_drop_down(pennox::Ui& ui, std::string_view salt, std::string_view label, std::size_t& index,
                      const std::vector<std::string>& items, bool waiting, std::string_view closed,
                      std::span<const bool> checked);

// A sketch among `choices`; an id outside them shows its label closed and no entry checked.
bool feature_choice_row(pennox::Ui& ui, std::string_view salt, std::string_view label, doc::FeatureId& id,
                        const std::vector<app::FeatureChoice>& choices, bool waiting);

// A reference among `choices`, `current` naming it closed. Every candidate equal to the value shows
// checked, none when none is; picking one equal to the value changes nothing.
template <class Ref>
bool ref_choice_row(pennox::Ui& ui, std::string_view salt, std::string_view label, Ref& value,
                    const std::vector<app::RefChoice<Ref>>& choices, const std::string& current, bool waiting) {
  std::vector<std::string> items;
  // std::vector<bool> packs its bits: the flags go in an array a span can see.
  const auto checked = std::make_unique<bool[]>(choices.size() + 1);
  std::size_t index = choices.size();
  for (std::size_t i = 0; i < choices.size(); ++i) {
    items.push_back(choices[i].label);
    checked[i] = choices[i].value == value;
    if (checked[i] && index == choices.size()) index = i;
  }
  if (!choice_drop_down(ui, salt, label, index, items, waiting, current,
                        std::span<const bool>(checked.get(), choices.size())) ||
      index >= choices.size() || choices[index].value == value)
    return false;
  value = choices[index].value;
  return true;
}

// The path sketch of a sweep or a pipe among the path sketches, under "Trajectoire" / "Path".
bool path_choice_row(pennox::Ui& ui, doc::FeatureId& id, const std::vector<app::FeatureChoice>& paths, bool waiting);
// A plane or an axis among the construction choices, `current` naming it when it is none of them.
inline bool plane_choice_row(pennox::Ui& ui, std::string_view salt, std::string_view label, doc::PlaneRef& value,
                             const std::vector<app::RefChoice<doc::PlaneRef>>& choices, const std::string& current,
                             bool waiting) {
  return ref_choice_row(ui, salt, label, value, choices, current, waiting);
}
inline bool axis_choice_row(pennox::Ui& ui, std::string_view salt, std::string_view label, doc::AxisRef& value,
                            const std::vector<app::RefChoice<doc::AxisRef>>& choices, const std::string& current,
                            bool waiting) {
  return ref_choice_row(ui, salt, label, value, choices, current, waiting);
}

// Four points of space, then Union, Cut, Inter., New.
bool operation_choice(pennox::Ui& ui, doc::BooleanOp& op);
// An extrusion's side: one side, reversed, symmetric or two sides.
bool extrude_side_choice(pennox::Ui& ui, doc::Extent& extent);

// "Aretes" / "Edges" with the count and "Aretes selectionnees" / "Selected edges", enabled while the
// view holds edges; the button takes them in selection order.
// "Selected edges", enabled while edges are selected: a click makes the selected edges the feature's.
bool selected_edges_button(pennox::Ui& ui, std::span<const doc::EdgeRef> selected, std::vector<doc::EdgeRef>& edges);
bool edges_count_row(pennox::Ui& ui, std::vector<doc::EdgeRef>& edges, std::span<const doc::EdgeRef> selected);
// "Faces" with the count ("aucune" / "none") and "Faces selectionnees" / "Selected faces".
bool faces_count_row(pennox::Ui& ui, std::vector<doc::FaceRef>& faces, std::span<const doc::FaceRef> selected);

bool checkbox_row(pennox::Ui& ui, std::string_view id, std::string_view label, bool& value);

// A count from 1 to 1000 that a sideways drag changes by 0.1 per point, or typed after a click: Edited for a
// typed count, a drag's first move and its release, Editing for the moves between.
RowOutcome count_value_row(pennox::Ui& ui, std::string_view key, std::string_view label, doc::Index& count);

// "x", the label and the value's text; true when "x" was clicked (the caller clears the value).
bool limit_row(pennox::Ui& ui, std::string_view salt, std::string_view label, std::string_view text);
// A pipe's path made of body edges: a small "x" and "Aretes du corps : n" / "Body edges : n" on one line.
// `clear` says, in every frame, whether "x" was clicked in this one (the dialog then drops every edge).
void pipe_edges_row(pennox::Ui& ui, bool& clear, std::span<const doc::EdgeRef> edges);
// "Point de base" / "Base point" and the text; an "x" only while a point is set: true when clicked.
bool base_point_row(pennox::Ui& ui, std::string_view text, bool set);
// A drilling point's text and "✕": true when clicked.
bool drill_point_row(pennox::Ui& ui, std::size_t index, std::string_view text);
// "Plan de percage" / "Drilling plane" and its text; "✕" only while a plane is set: true when clicked.
bool drill_plane_row(pennox::Ui& ui, std::string_view text, bool set);
// "Norme" / "Standard": Free, Tapped, Clearance.
bool drill_standard_row(pennox::Ui& ui, app::HoleStandardChoice& choice);
// "Epaisseur mesuree" / "Thickness at": Bottom or Top.
bool rib_thickness_at_row(pennox::Ui& ui, bool& from_top);

// A muted label and a value, read-only.
void header_value_row(pennox::Ui& ui, std::string_view label, std::string_view value);
// An information box.
void info_callout(pennox::Ui& ui, std::string_view text);

}  // namespace vx::gui::dialogs

namespace vx::gui::dialogs {

// A slot's chosen curves: the whole-sketch callout while none, else their keys and "Toute l'esquisse" /
// "Whole sketch", which empties the list (true).
bool curve_choice_row(pennox::Ui& ui, std::vector<std::string>& curves);
// The same for a slot's chosen closed profiles (their seed points).
bool closed_profile_choice_row(pennox::Ui& ui, std::vector<doc::Vec2>& profiles);

}  // namespace vx::gui::dialogs
