#include "app/dialogs/input_chips.hpp"

#include "app/dialogs/reference_labels.hpp"
#include "app/selection/selection.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::app {

namespace {

namespace fk = doc::feature_kind;
using i18n::ui;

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

}  // namespace

InputRowLabel input_row_label(const AppState& app, const doc::FeatureInput& input) {
  InputRowLabel out{std::string(kind_label(input.kind)), std::nullopt};
  if (doc::input_is_unset(input)) return out;
  out.value = std::visit(record::overloaded{
                             [&](const doc::FeatureId* id) {
                               const doc::Part* part = active_part_record(app);
                               const doc::Feature* f = part ? doc::find_feature(*part, *id) : nullptr;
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
  const doc::Feature copy = feature;
  std::vector<InputChip> chips;
  bool waiting = false;
  for (const doc::FeatureInput& input : doc::feature_inputs(copy.kind)) {
    InputRowLabel row = input_row_label(app, input);
    const bool active = !waiting && !row.value;
    waiting = waiting || active;
    chips.push_back({std::move(row.label), std::move(row.value), active, false, {}, 0});
  }
  if (const auto c = collected(copy.kind))
    chips.push_back({c->plural, std::nullopt, !waiting && c->picked == 0, true, c->singular, c->picked});
  return chips;
}

}  // namespace vx::app
