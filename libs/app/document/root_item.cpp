/*
 * Picks the item that represents a document by trying cases in order, the first match winning. The
 * default active item is the same choice, with part 0 when there is none, even if the document has
 * no parts.
 */
#include "app/document/root_item.hpp"

#include <algorithm>

#include "doc-model/edits/model_helpers.hpp"

namespace vx::app {

std::optional<doc::DocumentItem> document_root_item(const doc::Document& document) {
  const auto& parts = document.parts;
  if (parts.size() == 1 && document.assemblies.empty()) return doc::document_item::Part{0};
  if (!document.assemblies.empty()) {
    for (doc::Index i = 0; i < document.assemblies.size(); ++i)
      if (!doc::assembly_used_by_another(document, i)) return doc::document_item::Assembly{i};
  } else if (std::count_if(parts.begin(), parts.end(), [](const doc::Part& p) { return !p.features.empty(); }) == 1) {
    const auto it = std::find_if(parts.begin(), parts.end(), [](const doc::Part& p) { return !p.features.empty(); });
    return doc::document_item::Part{static_cast<doc::Index>(it - parts.begin())};
  }
  // Reached with assemblies when each is used by another, and without them when no part or several
  // parts have features.
  if (!parts.empty()) return doc::document_item::Part{0};
  return std::nullopt;
}

doc::DocumentItem default_active_item(const doc::Document& document) {
  return document_root_item(document).value_or(doc::document_item::Part{0});
}

}  // namespace vx::app
