#pragma once
// What the touch feature panel shows above the feature's rows: one chip per input of the feature with its
// label and value, the input the next tap fills highlighted, and for the kinds that collect faces or
// edges a trailing chip with their count.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/document/dependencies.hpp"

namespace vx::app {

struct InputRowLabel {
  std::string label;
  std::optional<std::string> value;  // none while the input is unset
  bool operator==(const InputRowLabel&) const = default;
};
// "Esquisse" / "Sketch", "Plan" / "Plane", ...; a sketch's name ("?" when it is gone), a reference's
// label, a face's name.
InputRowLabel input_row_label(const AppState& app, const doc::FeatureInput& input);

struct InputChip {
  std::string label;
  std::optional<std::string> value;
  bool active = false;
  bool trailing = false;  // the faces or edges chip: `label` plural, `singular`, `picked`, "Toucher dans la vue"
  std::string singular;
  std::size_t picked = 0;
  bool operator==(const InputChip&) const = default;
};
// The inputs in order, the first unset one active, then the trailing chip of the face and edge kinds,
// active while no input is unset and nothing is picked yet. Empty for a kind with neither.
std::vector<InputChip> feature_input_chips(const AppState& app, const doc::Feature& feature);

// The picked references a kind lists (a fillet's or chamfer's edges, a shell's, a face deletion's, a thicken's
// or a press pull's faces, a pipe's path curves): the word their chips read before their place counted from 1,
// and how many there are. None for a kind without such a list.
struct ReferenceList {
  std::string word;
  std::size_t count = 0;
  bool operator==(const ReferenceList&) const = default;
};
std::optional<ReferenceList> feature_reference_list(const doc::FeatureKind& kind);
// Takes the reference at `index` out of that list, the others kept in their order; a kind without a list,
// or an index past its end, changes nothing.
void remove_feature_reference(doc::FeatureKind& kind, std::size_t index);
// Empties the reference input at `row` of the kind's inputs (in feature_inputs' order): a sketch id 0, a
// datum 0 for a plane, axis or point, a path of no curves of sketch 0, a face of no name at the origin. A
// row past the inputs changes nothing.
void clear_feature_input(doc::FeatureKind& kind, std::size_t row);

}  // namespace vx::app
