/*
 * Serves the active part's surface body rows, either as a fresh copy or from a cache remade when
 * the evaluation or the surface names change.
 */
#include "app/browser/surface_table.hpp"

#include <algorithm>

#include "app/dialogs/body_rows.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"

namespace vx::app {

std::vector<features::SurfaceBodyRow> surface_table(const AppState& app) { return *surface_body_table(app); }

const std::vector<features::SurfaceBodyRow>& surface_table(const AppState& app, SurfaceTableCache& cache) {
  const doc::Part* part = active_part_record(app);
  if (!app.evaluation || !part) {
    cache = {};
    return cache.rows;
  }
  // An expired evaluation locks to null, which cannot equal the evaluation checked above, so the
  // table is remade.
  if (cache.evaluation.lock() != app.evaluation || cache.names != part->surface_names) {
    cache.rows = surface_table(app);
    cache.evaluation = app.evaluation;
    cache.names = part->surface_names;
  }
  return cache.rows;
}

// The pointer leads into `rows` and is good only until that table is remade.
const features::SurfaceBodyRow* find_surface(const std::vector<features::SurfaceBodyRow>& rows, std::uint64_t key) {
  const auto it = std::ranges::find(rows, key, &features::SurfaceBodyRow::key_hash);
  return it == rows.end() ? nullptr : &*it;
}

}  // namespace vx::app
