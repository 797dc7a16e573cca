#pragma once
// Pinned measures: measurements kept in the part (`Part::measures`) by the names of their faces and
// edges, so that they follow the model through rebuilds; each is measured again whenever the model, the
// precision or the measurement frame changes. Pinning, unpinning and removing are one undo step each.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/interaction/interaction_state.hpp"
#include "doc-model/records/part_records.hpp"
#include "features/topology.hpp"

namespace vx::app {

struct AppState;

struct ResolvedMeasureRefs {
  std::vector<tessellate::ModelPick> picks;
  std::vector<ElementRef> points;
};

// None without an evaluated model, or as soon as one face or edge is not found.
std::optional<ResolvedMeasureRefs> resolve_measure_refs(const AppState& app, const std::vector<doc::MeasureRef>& refs);
// The ticked keys; ["Distance mini", "Distance"] when none is stored.
std::vector<std::string> saved_measure_keys(const doc::SavedMeasure& measure);
PinnedMeasureView evaluate_saved_measure(const AppState& app, const doc::SavedMeasure& measure);
// One per measure of the active part; evaluated again only when the model generation, the precision,
// the frame or the measures changed, and never while a rebuild or an assembly job runs.
std::vector<PinnedMeasureView> pinned_measure_views(AppState& app);
// The first stored measure whose items are exactly the current measure items.
std::optional<std::size_t> matching_saved_measure(const AppState& app);
// The reference that keeps an item across rebuilds; none for a body or an index out of range.
std::optional<doc::MeasureRef> measure_ref_of(const features::BodyTopology& topology, const MeasureItem& item);

// The measure panel's tick of the row with key `key`: a new measure "Mesure<n>", or the key added to or
// removed from the matching one (the measure goes with its last key). A refused edit is shown on the
// status line.
void apply_pin_request(AppState& app, std::string_view key);
// Removes the measure at `index`; nothing past the end.
void apply_remove_request(AppState& app, std::size_t index);

}  // namespace vx::app
