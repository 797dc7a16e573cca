#include "app/dialogs/point_placement.hpp"

#include <cmath>

#include "app/dialogs/profile_picking.hpp"
#include "app/edit/edits.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/modify/queries.hpp"

namespace vx::app {

bool place_plane_point(AppState& app, const render::ScreenRect& rect, float x, float y) {
  if (!app.commands.point_placement || std::isnan(x) || std::isnan(y)) return false;
  const std::size_t index = active_part(app);
  const doc::Feature* stored =
      index < app.document->parts.size() ? doc::find_feature(app.document->parts[index], *app.commands.point_placement)
                                         : nullptr;
  const auto* construction = stored ? std::get_if<doc::feature_kind::Construction>(&stored->kind) : nullptr;
  const auto* point = construction ? std::get_if<doc::construction::PlanePoint>(&construction->value) : nullptr;
  if (!point) {
    // The point is gone (undone, deleted) or another part is active: nothing to place any more.
    app.commands.point_placement.reset();
    return false;
  }
  if (!app.evaluation) return false;
  const auto frame = features::plane_at_end(*app.evaluation, point->plane);
  if (!frame) return false;
  const auto at = click_to_sketch_point(app, *frame, rect, x, y);
  if (!at) return false;
  doc::Feature placed = *stored;
  auto& edited = std::get<doc::construction::PlanePoint>(std::get<doc::feature_kind::Construction>(placed.kind).value);
  edited.x = (*at)[0];
  edited.y = (*at)[1];
  app.commands.point_placement.reset();
  commit_feature_edit(app, placed, false);
  return true;
}

}  // namespace vx::app
