#pragma once
// What the feature window's property panel decides without a window: the Type row's kind names, the
// status under it, the name row's commit, the Body row's entries, the texts of the kind sections, the
// rules of their choices, and the actions a frame defers until after its commit.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "app/dialogs/param_rules.hpp"
#include "doc-model/records/part_records.hpp"

namespace vx::app {

struct AppState;

// "Conge" / "Fillet", "Reseau circulaire" / "Circular pattern", "Plan de construction" / "Construction
// plane", ... in the language of the moment.
std::string feature_kind_name(const doc::FeatureKind& kind);

// The installed result's word on the feature: none without a record of it.
struct PanelStatus {
  enum class Kind : std::uint8_t { None, Ok, Suppressed, Failed };
  Kind kind = Kind::None;
  std::string text;  // the error, as the evaluation wrote it
  bool operator==(const PanelStatus&) const = default;
};
PanelStatus property_status(const AppState& app, doc::FeatureId id);

// A name typed this frame merges into one step while typing; a name that is only blanks is not kept.
ChangeResult name_edit_result(std::string_view typed);

// The feature's name, or the id in decimal when no feature has it.
std::string feature_name_by_id(std::span<const doc::Feature> features, doc::FeatureId id);
// "Tout le fichier" / "Whole file" for none, the item's name, or "#" and the index outside the list.
std::string import_item_label(std::span<const std::string> items, std::optional<doc::Index> item);

struct BodyOption {
  std::string label;
  std::optional<doc::BodyId> body;  // none: "Automatique" / "Automatic"
  bool operator==(const BodyOption&) const = default;
};
// The option holding `body`; for none the first option without a body; empty when nothing matches.
std::string body_option_label(std::span<const BodyOption> options, const std::optional<doc::BodyId>& body);
// The evaluated body's name in the active part, else "{feature}.{index}".
std::string find_body(const AppState& app, const doc::BodyId& body);
// The Body row's entries for the edited copy: "Automatique" / "Automatic", the evaluated bodies, then the
// copy's own target when no evaluated body has it. Empty when the row is not shown: kinds that work on
// no model input, an operation making a new body, or no body and no target.
std::vector<BodyOption> body_target_options(const AppState& app, const doc::Feature& copy);

// The kind sections' texts.
std::string sketch_plane_text(const doc::Part& part, const doc::SketchPlane& plane);
std::string form_cage_text(const doc::FormFeature& form);  // "8 sommets · 6 faces"
std::string form_body_text(const doc::FormFeature& form);  // "solide", "surface" or "vide"
std::string solid_data_text(const doc::SolidFeature& solid);  // "BRep texte, 12 Ko"

// The kind sections' rules.
// A new fillet or chamfer style: an angle starts at 45, another second value at the first when unset.
void choose_finish_style(doc::FinishFeature& finish, doc::BlendStyle style);
// Removes edge set `index` (from 0); the main list becomes the active one.
void remove_edge_set(doc::FinishFeature& finish, std::size_t index, std::size_t& active_edge_set);
// Appends a set without edges at the main value and makes it the active one.
void add_edge_set(doc::FinishFeature& finish, std::size_t& active_edge_set);
// The four limit options (Distance, All, To, Next); To starts at the XY plane.
std::size_t extrude_limit_option(const doc::ExtrudeLimit& limit);
void choose_extrude_limit(doc::ExtrudeFeature& extrude, std::size_t option);
// Two sides with no second depth take the first.
void choose_extrude_side(doc::ExtrudeFeature& extrude, doc::Extent extent);

// The revolve's axis entries: "Axe X de l'esquisse" / "Sketch X axis", "Axe Y de l'esquisse" / "Sketch Y
// axis", "Trait d'axe" / "Centerline", then the construction axes before the revolve, by name.
struct AxisOption {
  std::string label;
  doc::RevolveAxis axis;
  bool operator==(const AxisOption&) const = default;
};
std::vector<AxisOption> revolve_axis_options(const doc::Part& part, doc::FeatureId revolve);
// The entry of the current axis, or the count when none is.
std::size_t revolve_axis_option(std::span<const AxisOption> options, const doc::RevolveAxis& axis);
// The centerlines of the revolve's sketch, when its axis is the centerline: the first one serves, so more
// than one earns a warning. 0 for another axis or a missing sketch.
std::size_t revolve_centerlines(const doc::Part& part, const doc::RevolveFeature& revolve);

// The bodies a Combine or a Delete body offers: the evaluated bodies in order, then the Combine's target,
// then the bodies the feature lists, each once. A body gone from the model keeps its row, named
// "F{feature}.{index}".
std::vector<BodyOption> body_operation_candidates(const AppState& app, const doc::FeatureKind& kind);
// The text of a pick slot holding bodies: each body as the candidates name it ("F{feature}.{index}" when
// none does), joined by ", "; none for an empty slot.
std::optional<std::string> reference_description(std::span<const BodyOption> candidates,
                                                 std::span<const doc::BodyId> picked);
// Checked: the body is appended; unchecked: every occurrence goes. True when the list changed.
bool set_body_listed(std::vector<doc::BodyId>& list, const doc::BodyId& body, bool listed);
// A new target is no longer one of the tools.
void choose_combine_target(doc::CombineFeature& combine, const doc::BodyId& target);

// The frame's binding changes, after the feature's own commit and as a step of their own: one SetBindings
// step, merged into the previous one only when every change retypes a binding the part already holds
// (making a binding or giving the field back its fixed value is a new step).
void commit_property_bindings(AppState& app, doc::FeatureId id, std::span<const BindingChange> changes);
// Whether every change retypes a binding the part holds: the field's value comes from the binding, so the
// feature itself is not committed and the typing stays one step.
bool only_retyped_bindings(const AppState& app, doc::FeatureId id, std::span<const BindingChange> changes);
// A field whose binding is taken off keeps the expression's current value.
void keep_unbound_values(const AppState& app, doc::Feature& copy, std::span<const BindingChange> changes);

// What the panel asks for once its commit and binding edits are done, in this order.
struct PropertyDeferred {
  bool break_link = false;       // this import's
  bool break_all_links = false;  // every import's
  bool edit_sketch = false;
  bool edit_sketch3d = false;
  bool edit_form = false;
  bool sketch_on_plane = false;  // the feature selected, the model selection emptied, then a new sketch
  bool any() const {
    return break_link || break_all_links || edit_sketch || edit_sketch3d || edit_form || sketch_on_plane;
  }
};
void run_property_deferred(AppState& app, doc::FeatureId id, const PropertyDeferred& deferred);

// The active part's four descriptive texts written as the step "Proprietes de la piece" / "Part properties",
// merged into the previous one when that wrote the same part under the same label: a burst of typing is one
// undo step. A refusal goes to the status line.
void write_part_properties(AppState& app, const doc::PartProperties& properties);

}  // namespace vx::app
