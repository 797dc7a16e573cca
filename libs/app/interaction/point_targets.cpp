/*
 * Lists the frames that measured coordinates can be expressed in, and resolves the stored pick to
 * one of them. The list is built anew on each call from the active part and the last evaluation,
 * so a picked coordinate system that has since been suppressed or removed finds no entry and falls
 * back to the world axes.
 */
#include "app/interaction/point_targets.hpp"

#include "app/interaction/interaction_state.hpp"
#include "app/state/app_state.hpp"
#include "app/view/part_table.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/pick_rules.hpp"

namespace vx::app {

TargetFrame identity_frame() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }

std::vector<PointTarget> part_point_targets(const AppState& app) {
  std::vector<PointTarget> out;
  out.push_back({std::string(i18n::ui("Origine de la piece", "Part origin")), point_target_key::Origin{},
                 identity_frame()});
  const std::size_t index = active_part(app);
  // The origin is already in the list, so it is not empty even without an evaluation or a valid
  // active part.
  if (!app.evaluation || index >= app.document->parts.size()) return out;
  const doc::Part& part = app.document->parts[index];
  for (const std::size_t i : kept_part_table(app, app.interaction->part_table).constructions) {
    const doc::Feature& f = part.features[i];
    if (f.suppressed) continue;
    const auto* construction = std::get_if<doc::feature_kind::Construction>(&f.kind);
    if (!construction || !std::holds_alternative<doc::construction::CoordinateSystem>(construction->value)) continue;
    const auto found = app.evaluation->construction.find(f.id);
    if (found == app.evaluation->construction.end()) continue;
    const auto* frame = std::get_if<features::construction_value::Frame>(&found->second);
    if (!frame) continue;
    out.push_back({f.name, point_target_key::Datum{f.id}, *frame});
  }
  return out;
}

// The frame is returned by value because picked_point_frame passes a temporary list that is gone
// after the call.
TargetFrame find_point_target(const PointTargetKey& key, const std::vector<PointTarget>& targets) {
  const PointTarget* found = tessellate::point_target_by_key(std::span<const PointTarget>(targets), key);
  return found ? found->frame : identity_frame();
}

TargetFrame picked_point_frame(const AppState& app) {
  return find_point_target(app.interaction->point_pick, part_point_targets(app));
}

}  // namespace vx::app
