#include "app/browser/surface_table.hpp"

#include <algorithm>

#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"

namespace vx::app {

std::vector<features::SurfaceBodyRow> surface_table(const AppState& app) {
  const doc::Part* part = active_part_record(app);
  if (!part || !app.evaluation || !app.evaluation->surfaces || !app.evaluation->snapshot) return {};
  const features::BodyTopology& sheets = app.evaluation->surfaces->topology;
  // The sheets' faces come after the solids' in the model's numbering.
  const std::size_t faces = app.evaluation->snapshot->topology.faces.size();
  const std::size_t offset = sheets.faces.size() > faces ? 0 : faces - sheets.faces.size();
  std::vector<features::FaceSetKey> keys =
      features::face_set_key(features::connected_face_sets(sheets), sheets.names, offset);
  return features::surface_body_rows(std::move(keys), sheets.names, features::feature_table(*part), *part, 0).first;
}

const std::vector<features::SurfaceBodyRow>& surface_table(const AppState& app, SurfaceTableCache& cache) {
  const doc::Part* part = active_part_record(app);
  const void* evaluation = app.evaluation.get();
  if (evaluation == nullptr || !part) {
    cache = {};
    return cache.rows;
  }
  if (cache.evaluation != evaluation || cache.names != part->surface_names) {
    cache.rows = surface_table(app);
    cache.evaluation = evaluation;
    cache.names = part->surface_names;
  }
  return cache.rows;
}

const features::SurfaceBodyRow* find_surface(const std::vector<features::SurfaceBodyRow>& rows, std::uint64_t key) {
  const auto it = std::ranges::find(rows, key, &features::SurfaceBodyRow::key_hash);
  return it == rows.end() ? nullptr : &*it;
}

}  // namespace vx::app
