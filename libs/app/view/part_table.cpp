/*
 * Sorts a part's features into position lists and caches the result for the active part. The cache
 * compares the journal revision, document key, part index and feature storage with those of the
 * last build, and rebuilds the whole table on any difference.
 */
#include "app/view/part_table.hpp"

#include <variant>

#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"

namespace vx::app {

PartFeatureTable part_feature_table(const doc::Part& part) {
  PartFeatureTable out;
  out.profiles = profile_sketches(part);
  for (std::size_t i = 0; i < part.features.size(); ++i) {
    const doc::FeatureKind& kind = part.features[i].kind;
    if (std::holds_alternative<doc::feature_kind::Sketch>(kind) || std::holds_alternative<doc::feature_kind::Sketch3d>(kind))
      out.sketches.push_back(i);
    else if (std::holds_alternative<doc::feature_kind::Construction>(kind))
      out.constructions.push_back(i);
  }
  return out;
}

// The returned reference points into `kept`, so the next rebuild overwrites what it shows.
const PartFeatureTable& kept_part_table(const AppState& app, KeptPartTable& kept) {
  const std::size_t index = active_part(app);
  const doc::Part* part = index < app.document->parts.size() ? &app.document->parts[index] : nullptr;
  const std::size_t count = part ? part->features.size() : 0;
  // The address is only compared, never read through, so it may outlive the storage it came from.
  // Together with the count it notices a feature list that moved or changed length under an
  // unchanged revision.
  const void* data = part ? part->features.data() : nullptr;
  if (kept.made && kept.revision == app.journal->revision && kept.document_key == app.document_key &&
      kept.part == index && kept.features == count && kept.feature_data == data)
    return kept.table;
  kept.table = part ? part_feature_table(*part) : PartFeatureTable{};
  kept.revision = app.journal->revision;
  kept.document_key = app.document_key;
  kept.part = index;
  kept.features = count;
  kept.feature_data = data;
  kept.made = true;
  ++kept.builds;
  return kept.table;
}

}  // namespace vx::app
