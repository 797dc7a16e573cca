#pragma once
// The recording operations: each applies one undo step to the document and, only when that succeeds,
// appends it to the journal, empties the redo list and counts one more change. On failure the
// document and the journal are exactly as they were. And the document-edit helpers whose records
// such steps carry.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc-model/document/journal.hpp"

namespace vx::app {

// `part` none: the active part; `position` none or beyond the history: the end.
doc::EditResult record_add_feature(doc::UndoJournal& journal, doc::Document& document, doc::Feature feature,
                                   std::optional<doc::Index> part = std::nullopt,
                                   std::optional<doc::Index> position = std::nullopt);
doc::EditResult record_remove_feature(doc::UndoJournal& journal, doc::Document& document, doc::FeatureId id,
                                      std::optional<doc::Index> part = std::nullopt);
doc::EditResult record_move_feature(doc::UndoJournal& journal, doc::Document& document, doc::FeatureId id,
                                    doc::Index to, std::optional<doc::Index> part = std::nullopt);
doc::EditResult record_replace_part(doc::UndoJournal& journal, doc::Document& document, doc::Index part,
                                    doc::Part after, std::string label);
doc::EditResult record_set_bindings(doc::UndoJournal& journal, doc::Document& document, doc::Index part,
                                    std::vector<doc::Binding> after);
doc::EditResult record_replace_assembly(doc::UndoJournal& journal, doc::Document& document, doc::Index index,
                                        doc::Assembly after, std::string label);
doc::EditResult record_replace_document(doc::UndoJournal& journal, doc::Document& document, doc::Document after,
                                        std::string label);
// `after` none deletes the drawing; `index` equal to the number of drawings adds one.
doc::EditResult record_replace_drawing(doc::UndoJournal& journal, doc::Document& document, doc::Index index,
                                       std::optional<doc::Drawing> after, std::string label);

// An id no component of the assembly holds: the counter, or one above every id in use when the
// counter lags behind them (a merged or hand-made record), else the smallest free one.
std::uint32_t fresh_component_id(const doc::Assembly& assembly);
// Adds a component named "{name}:{n}" with the smallest n >= 1 that no component has, under a fresh id
// that the counter then passes; the first component of an assembly is grounded.
std::uint32_t add_component(doc::Assembly& assembly, std::string_view name, doc::ComponentSource source,
                            doc::Transform transform);
// add_component for many components of one assembly: its names and ids are read once, so that each
// component costs near-constant time where add_component's search of the list cost time in the list's
// length for each candidate name. Nothing else may change the assembly while the adder lives.
class ComponentAdder {
 public:
  explicit ComponentAdder(doc::Assembly& assembly);
  std::uint32_t add(std::string_view name, doc::ComponentSource source, doc::Transform transform);

 private:
  doc::Assembly& assembly_;
  doc::UniqueNames names_;
  std::uint32_t top_ = 0;  // the highest id in use
};
std::uint32_t add_part_component(doc::Assembly& assembly, std::string_view name, doc::Index part,
                                 doc::Transform transform);

// The labels of a feature dialog's two pick slots: the dialog's description of each picked element, or
// "a cliquer" / "to click" for an empty slot.
std::array<std::string, 2> pick_pair_labels(const std::optional<std::string>& first,
                                            const std::optional<std::string>& second);

}  // namespace vx::app
