/*
 * Answers small questions about one pick, polyline or axis by reading the application state or the
 * lists passed in. Picks arrive as variants, and each function tests the alternatives in turn,
 * with an empty optional or false for those it has no answer for. The selection test gathers its
 * lists from the state and leaves the comparison to the list test, so both follow the same rules.
 */
#include "app/interaction/pick_helpers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "app/interaction/drag_handles.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"

namespace vx::app {

const std::vector<ScreenPoint>* polyline_within_reach(ScreenPoint pointer, float reach,
                                                      const std::vector<ScreenPoint>& polyline) {
  const float d = polyline_distance(polyline, pointer);
  // The result points at the caller's own polyline, so it is valid only as long as that vector is.
  return std::isfinite(d) && d <= reach ? &polyline : nullptr;
}

std::span<const ElementRef> view_reference_picks(const AppState& app) { return app.interaction->reference_picks; }

void clear_view_reference_picks(AppState& app) { app.interaction->reference_picks.clear(); }

std::optional<doc::PathRef> path_ref_of_pick(const ElementRef& pick) {
  if (const auto* curve = std::get_if<element_ref::Curve>(&pick))
    return doc::path_ref::Sketch{curve->sketch, {curve->curve}};
  // Of the axis references only a sketch line names a curve that can serve as a path; the others
  // fall through to none.
  if (const auto* axis = std::get_if<element_ref::Axis>(&pick))
    if (const auto* line = std::get_if<doc::axis_ref::SketchLine>(&axis->value))
      return doc::path_ref::Sketch{line->sketch, {line->curve}};
  return std::nullopt;
}

bool translation_axis_free(const AppState& app, doc::FeatureId feature, std::uint32_t axis) {
  static constexpr std::array<std::string_view, 3> kKeys{"dx", "dy", "dz"};
  // The range test must come first, as it guards the array access: axis 3 gives false without
  // reading a key.
  return axis < kKeys.size() && !is_field_bound(app, feature, kKeys[axis]);
}

bool position_axis_free(const AppState& app, doc::FeatureId feature, std::uint32_t axis) {
  static constexpr std::array<std::string_view, 3> kKeys{"x", "y", "z"};
  return axis < kKeys.size() && !is_field_bound(app, feature, kKeys[axis]);
}

std::optional<NamedReference> named_reference_of_pick(const features::BodyTopology& topology, const ViewPick& pick) {
  if (const auto* named = std::get_if<ElementRef>(&pick)) return *named;
  const tessellate::ModelPick& model = std::get<tessellate::ModelPick>(pick);
  if (model.kind == tessellate::kFacePick) {
    // The name is built from the topology the index belongs to, so the pick and the topology must
    // come from the same evaluation.
    if (auto face = features::face_ref_of(topology, model.index)) return std::move(*face);
  } else if (model.kind == tessellate::kEdgePick) {
    if (auto edge = features::edge_ref_of(topology, model.index)) return std::move(*edge);
  }
  return std::nullopt;
}

bool pick_in_list(std::span<const std::uint32_t> bodies, std::span<const tessellate::ModelPick> picks,
                  std::span<const ElementRef> references, const MeasureItem& item) {
  if (const auto* body = std::get_if<measure_item::Body>(&item)) return std::ranges::find(bodies, body->index) != bodies.end();
  if (const auto* pick = std::get_if<measure_item::Pick>(&item)) return std::ranges::find(picks, pick->pick) != picks.end();
  // Bodies and model picks have returned by now, so the item must hold a point, or std::get
  // throws.
  const ElementRef point = element_ref::Point{std::get<measure_item::Point>(item).value};
  return std::ranges::any_of(references, [&](const ElementRef& r) { return element_ref_eq(r, point); });
}

bool pick_in_selection(const AppState& app, const MeasureItem& item) {
  std::vector<std::uint32_t> bodies;
  // The selection keeps a body by id while measure items use its index, so the id is looked up in
  // the current evaluation. Without an evaluation no body matches, but picks and references are
  // still compared.
  if (app.selected_body && app.evaluation)
    for (std::size_t b = 0; b < app.evaluation->bodies.size(); ++b)
      if (app.evaluation->bodies[b].id == *app.selected_body) bodies.push_back(static_cast<std::uint32_t>(b));
  return pick_in_list(bodies, app.viewport.selection.picks, app.interaction->reference_picks, item);
}

}  // namespace vx::app
