/*
 * Turns each kind of document edit into one undo step, and holds the helpers that add components
 * to an assembly. The recorders wrap their arguments in a step and pass it to apply_and_record, so
 * they keep no state of their own. The component helpers edit an assembly record directly and
 * touch no journal; a caller that wants such a change to be undoable edits a copy and hands it to
 * record_replace_assembly.
 */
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
  // The step is worked out from the document as it stands and the wanted one, so it has to be
  // built before anything is applied; as an argument of apply_and_record it is.
  return doc::apply_and_record(journal, document, doc::document_change(document, after, std::move(label)));
}

doc::EditResult record_replace_drawing(doc::UndoJournal& journal, doc::Document& document, doc::Index index,
                                       std::optional<doc::Drawing> after, std::string label) {
  return doc::apply_and_record(journal, document,
                               doc::step::ReplaceDrawing{index, std::move(after), std::move(label), std::nullopt});
}

// Reads the whole component list on each call, so ComponentAdder turns to it only when counting
// upwards is no longer possible. The counter is left as it was; ComponentAdder::add moves it.
std::uint32_t fresh_component_id(const doc::Assembly& assembly) {
  std::vector<std::uint32_t> used;
  used.reserve(assembly.components.size());
  for (const doc::Component& c : assembly.components) used.push_back(c.id.value);
  return doc::fresh_id(std::move(used), assembly.next_component);
}

// Builds an adder for a single component, so the names and ids of the whole assembly are read
// again on each call; a loop should hold one ComponentAdder instead.
std::uint32_t add_component(doc::Assembly& assembly, std::string_view name, doc::ComponentSource source,
                            doc::Transform transform) {
  return ComponentAdder(assembly).add(name, std::move(source), transform);
}

namespace {

std::vector<std::string> component_names(const doc::Assembly& assembly) {
  std::vector<std::string> names;
  names.reserve(assembly.components.size());
  for (const doc::Component& c : assembly.components) names.push_back(c.name);
  return names;
}

}  // namespace

ComponentAdder::ComponentAdder(doc::Assembly& assembly)
    : assembly_(assembly), names_(component_names(assembly), doc::UniqueNames::Style::Numbered) {
  // An empty assembly leaves top_ at 0, from which add hands out at least 1.
  for (const doc::Component& c : assembly.components) top_ = std::max(top_, c.id.value);
}

// With ids 1, 2 and 7 in use and the counter at 3, the new id is max(3, 1, 8) = 8 and the counter
// becomes 9. An empty assembly with the counter at 0 gives 1.
std::uint32_t ComponentAdder::add(std::string_view name, doc::ComponentSource source, doc::Transform transform) {
  constexpr std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
  // Above every id in use and the counter, as fresh_component_id finds it; an id at the top of the range
  // leaves only its search for a free one below.
  const std::uint32_t id =
      top_ == last ? fresh_component_id(assembly_) : std::max({assembly_.next_component, std::uint32_t{1}, top_ + 1});
  top_ = std::max(top_, id);
  // For the highest 32-bit id the sum wraps to 0; top_ then equals last, and the next call goes
  // through fresh_component_id instead.
  assembly_.next_component = id + 1;
  doc::Component component;
  component.id = doc::ComponentId{id};
  component.name = names_.take(name);
  component.source = std::move(source);
  component.transform = transform;
  // Has to be read before the push_back below, after which the list is never empty and no
  // component would be grounded.
  component.grounded = assembly_.components.empty();
  assembly_.components.push_back(std::move(component));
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
