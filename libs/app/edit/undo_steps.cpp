#include "app/edit/undo_steps.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "doc-model/edits/model_helpers.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

doc::EditResult record_add_feature(doc::UndoJournal& journal, doc::Document& document, doc::Feature feature,
                                   std::optional<doc::Index> part, std::optional<doc::Index> position) {
  return doc::apply_and_record(journal, document, doc::step::AddFeature{position, std::move(feature), part});
}

doc::EditResult record_remove_feature(doc::UndoJournal& journal, doc::Document& document, doc::FeatureId id,
                                      std::optional<doc::Index> part) {
  return doc::apply_and_record(journal, document, doc::step::RemoveFeature{id, std::nullopt, part});
}

doc::EditResult record_move_feature(doc::UndoJournal& journal, doc::Document& document, doc::FeatureId id,
                                    doc::Index to, std::optional<doc::Index> part) {
  return doc::apply_and_record(journal, document, doc::step::MoveFeature{id, to, std::nullopt, part});
}

doc::EditResult record_replace_part(doc::UndoJournal& journal, doc::Document& document, doc::Index part,
                                    doc::Part after, std::string label) {
  return doc::apply_and_record(journal, document,
                               doc::step::ReplacePart{std::move(after), std::move(label), std::nullopt, part});
}

doc::EditResult record_set_bindings(doc::UndoJournal& journal, doc::Document& document, doc::Index part,
                                    std::vector<doc::Binding> after) {
  return doc::apply_and_record(journal, document, doc::step::SetBindings{std::move(after), std::nullopt, part});
}

doc::EditResult record_replace_assembly(doc::UndoJournal& journal, doc::Document& document, doc::Index index,
                                        doc::Assembly after, std::string label) {
  return doc::apply_and_record(journal, document,
                               doc::step::ReplaceAssembly{index, std::move(after), std::move(label), std::nullopt});
}

doc::EditResult record_replace_document(doc::UndoJournal& journal, doc::Document& document, doc::Document after,
                                        std::string label) {
  return doc::apply_and_record(journal, document, doc::document_change(document, after, std::move(label)));
}

doc::EditResult record_replace_drawing(doc::UndoJournal& journal, doc::Document& document, doc::Index index,
                                       std::optional<doc::Drawing> after, std::string label) {
  return doc::apply_and_record(journal, document,
                               doc::step::ReplaceDrawing{index, std::move(after), std::move(label), std::nullopt});
}

std::uint32_t fresh_component_id(const doc::Assembly& assembly) {
  std::vector<std::uint32_t> used;
  used.reserve(assembly.components.size());
  for (const doc::Component& c : assembly.components) used.push_back(c.id.value);
  return doc::fresh_id(std::move(used), assembly.next_component);
}

std::uint32_t add_component(doc::Assembly& assembly, std::string_view name, doc::ComponentSource source,
                            doc::Transform transform) {
  const std::uint32_t id = fresh_component_id(assembly);
  assembly.next_component = id + 1;
  std::string unique;
  for (std::uint64_t n = 1;; ++n) {
    unique = std::string(name) + ":" + std::to_string(n);
    if (std::none_of(assembly.components.begin(), assembly.components.end(),
                     [&](const doc::Component& c) { return c.name == unique; }))
      break;
  }
  doc::Component component;
  component.id = doc::ComponentId{id};
  component.name = std::move(unique);
  component.source = std::move(source);
  component.transform = transform;
  component.grounded = assembly.components.empty();
  assembly.components.push_back(std::move(component));
  return id;
}

std::uint32_t add_part_component(doc::Assembly& assembly, std::string_view name, doc::Index part,
                                 doc::Transform transform) {
  return add_component(assembly, name, doc::component_source::Part{part}, transform);
}

std::array<std::string, 2> pick_pair_labels(const std::optional<std::string>& first,
                                            const std::optional<std::string>& second) {
  const auto label = [](const std::optional<std::string>& pick) {
    return pick ? *pick : std::string(i18n::ui("a cliquer", "to click"));
  };
  return {label(first), label(second)};
}

}  // namespace vx::app
