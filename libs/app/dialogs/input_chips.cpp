/*
 * Turns a feature's inputs and picked references into labelled chips, and edits those references
 * in place. The inputs come from `doc::feature_inputs` as pointers into the feature's kind, so the
 * kind has to outlive them. `feature_input_chips` labels each input through `input_row_label`,
 * where a missing value means the input still waits, and that decides which chip is active.
 * Counting and removing listed references both go through `with_reference_list`, so the index of a
 * chip and the index removed refer to the same list.
 */
#include "app/dialogs/input_chips.hpp"

#include <type_traits>

#include "app/dialogs/reference_labels.hpp"
#include "app/selection/selection.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::app {

namespace {

namespace fk = doc::feature_kind;
using i18n::ui;

// Words spelt alike in both languages skip the translation. The empty result after the switch
// covers a value outside the listed kinds.
std::string_view kind_label(doc::InputKind kind) {
  switch (kind) {
    case doc::InputKind::Sketch: return ui("Esquisse", "Sketch");
    case doc::InputKind::Plane: return ui("Plan", "Plane");
    case doc::InputKind::Axis: return ui("Axe", "Axis");
    case doc::InputKind::Point: return "Point";
    case doc::InputKind::Path: return ui("Trajectoire", "Path");
    case doc::InputKind::Face: return "Face";
  }
  return {};
}

struct Collected {
  std::string plural, singular;
  std::size_t picked = 0;
};

// None means the kind gets no trailing chip, which differs from a count of 0, where the chip is
// there and waits for picks. The generic lambda takes the kinds not named before it.
std::optional<Collected> collected(const doc::FeatureKind& kind) {
  const auto faces = [](std::size_t n) { return Collected{"Faces", "Face", n}; };
  const auto edges = [](std::size_t n) {
    return Collected{std::string(ui("Aretes", "Edges")), std::string(ui("Arete", "Edge")), n};
  };
  return std::visit(
      record::overloaded{
          [&](const fk::DeleteFace& k) -> std::optional<Collected> { return faces(k.value.faces.size()); },
          [&](const fk::Pipe& k) -> std::optional<Collected> { return faces(k.value.edges.size()); },
          [&](const fk::Thicken& k) -> std::optional<Collected> { return faces(k.value.faces.size()); },
          [&](const fk::PressPull& k) -> std::optional<Collected> { return faces(k.value.faces.size()); },
          [&](const fk::Fillet& k) -> std::optional<Collected> { return edges(k.value.edges.size()); },
          [&](const fk::Chamfer& k) -> std::optional<Collected> { return edges(k.value.edges.size()); },
          [&](const fk::Shell& k) -> std::optional<Collected> {
            return Collected{std::string(ui("Faces a ouvrir", "Faces to open")), "Face", k.value.faces.size()};
          },
          [](const auto&) -> std::optional<Collected> { return std::nullopt; },
      },
      kind);
}

// The list `remove_feature_reference` edits and the word of its chips; `visit` gets no list (nullptr) for
// other kinds. `Kind` is the record, const or not.
template <class Kind, class Visit>
auto with_reference_list(Kind& kind, Visit&& visit) {
  // The kind is cast to its base variant with its constness kept, so a const record gives the
  // visitor a pointer to a const list and only a mutable one can be edited.
  return std::visit(
      [&](auto& k) {
        using K = std::decay_t<decltype(k)>;
        // The choice is made at compile time because the records have different fields. Each
        // branch must yield the same type, and the null list keeps a real vector type so that a
        // visitor calling `size` or `erase` still compiles.
        if constexpr (std::is_same_v<K, fk::Fillet> || std::is_same_v<K, fk::Chamfer>)
          return visit(&k.value.edges, ui("Arete", "Edge"));
        else if constexpr (std::is_same_v<K, fk::Shell> || std::is_same_v<K, fk::DeleteFace> ||
                           std::is_same_v<K, fk::Thicken> || std::is_same_v<K, fk::PressPull>)
          return visit(&k.value.faces, std::string_view("Face"));
        else if constexpr (std::is_same_v<K, fk::Pipe>)
          return visit(&k.value.path_curves, ui("Courbe", "Curve"));
        else
          return visit(static_cast<std::vector<std::string>*>(nullptr), std::string_view());
      },
      static_cast<std::conditional_t<std::is_const_v<Kind>, const doc::FeatureKindVariant&, doc::FeatureKindVariant&>>(kind));
}

}  // namespace

std::optional<ReferenceList> feature_reference_list(const doc::FeatureKind& kind) {
  return with_reference_list(kind, [](const auto* list, std::string_view word) -> std::optional<ReferenceList> {
    if (!list) return std::nullopt;
    return ReferenceList{std::string(word), list->size()};
  });
}

void remove_feature_reference(doc::FeatureKind& kind, std::size_t index) {
  with_reference_list(kind, [&](auto* list, std::string_view) {
    // The null test comes first: a kind without a list arrives here as a null pointer.
    if (list && index < list->size()) list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
  });
}

void clear_feature_input(doc::FeatureKind& kind, std::size_t row) {
  // Asked afresh from `kind` on each call, so `row` must count in the order the inputs have now.
  // One of them is written through, and the list is then dropped.
  const std::vector<doc::FeatureInput> inputs = doc::feature_inputs(kind);
  if (row >= inputs.size()) return;
  // The inputs point into `kind`, which is ours to change.
  std::visit(record::overloaded{
                 [](const doc::FeatureId* id) { *const_cast<doc::FeatureId*>(id) = doc::FeatureId{}; },
                 [](const doc::PlaneRef* p) { *const_cast<doc::PlaneRef*>(p) = doc::plane_ref::Datum{}; },
                 [](const doc::AxisRef* a) { *const_cast<doc::AxisRef*>(a) = doc::axis_ref::Datum{}; },
                 [](const doc::PointRef* p) {
                   const_cast<doc::PointRef*>(p)->emplace<doc::point_ref::Datum>();
                 },
                 [](const doc::PathRef* p) { *const_cast<doc::PathRef*>(p) = doc::path_ref::Sketch{}; },
                 [](const doc::FaceRef* f) { *const_cast<doc::FaceRef*>(f) = doc::FaceRef{}; },
             },
             inputs[row].reference);
}

InputRowLabel input_row_label(const AppState& app, const doc::FeatureInput& input) {
  InputRowLabel out{std::string(kind_label(input.kind)), std::nullopt};
  // Leaving the value empty is the sign `feature_input_chips` reads as an input still waiting.
  if (doc::input_is_unset(input)) return out;
  out.value = std::visit(record::overloaded{
                             [&](const doc::FeatureId* id) {
                               const doc::Part* part = active_part_record(app);
                               const doc::Feature* f = part ? doc::find_feature(*part, *id) : nullptr;
                               // An id that is set but no longer found still yields a value, so
                               // its chip reads "?" and does not become the active one.
                               return f ? f->name : std::string("?");
                             },
                             [&](const doc::PlaneRef* p) { return plane_ref_label(app, *p); },
                             [&](const doc::AxisRef* a) { return axis_ref_label(app, *a); },
                             [&](const doc::PointRef* p) { return point_ref_label(app, *p); },
                             [&](const doc::PathRef* p) { return path_ref_label(app, *p); },
                             [](const doc::FaceRef* f) { return f->name; },
                         },
                         input.reference);
  return out;
}

std::vector<InputChip> feature_input_chips(const AppState& app, const doc::Feature& feature) {
  // The inputs point into this copy, so it has to live until the loop ends and the labels are
  // made.
  const doc::Feature copy = feature;
  std::vector<InputChip> chips;
  bool waiting = false;
  for (const doc::FeatureInput& input : doc::feature_inputs(copy.kind)) {
    InputRowLabel row = input_row_label(app, input);
    // Only the first unset input is active: for set, unset, unset the flags are false, true,
    // false. `waiting` stays true from there on, which also keeps the trailing chip inactive.
    const bool active = !waiting && !row.value;
    waiting = waiting || active;
    chips.push_back({std::move(row.label), std::move(row.value), active, false, {}, 0});
  }
  if (const auto c = collected(copy.kind))
    chips.push_back({c->plural, std::nullopt, !waiting && c->picked == 0, true, c->singular, c->picked});
  return chips;
}

}  // namespace vx::app
