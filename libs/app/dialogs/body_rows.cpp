#include "app/dialogs/body_rows.hpp"

#include <utility>

#include "app/dialogs/dialog_caches.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"

namespace vx::app {
namespace {

// The same object as the one kept, and still alive: a freed one's address may have been taken again.
template <class T>
bool same_object(const std::weak_ptr<const T>& kept, const std::shared_ptr<const T>& now) {
  return !kept.expired() && kept.lock() == now;
}

}  // namespace

SharedBodyRows active_part_bodies(const AppState& app) {
  if (!app.evaluation) return nullptr;
  const doc::Part* part = active_part_record(app);
  if (!part) return nullptr;
  DialogCaches& caches = dialog_caches(*app.dialog);
  const std::uint64_t revision = app.journal->revision;
  const std::size_t index = active_part(app);
  if (const auto& key = caches.body_rows_key; key && key->revision == revision && key->results == app.results_applied &&
                                              key->part == index && same_object(key->evaluation, app.evaluation))
    return caches.body_rows;
  // Made outside the cache's entry: the rows of the old key stay whole until the new ones replace them.
  SharedBodyRows rows = list_part_bodies(*part, *app.evaluation);
  caches.body_rows_key = BodyRowsKey{revision, app.results_applied, index, app.evaluation};
  caches.body_rows = std::move(rows);
  return caches.body_rows;
}

SharedSurfaceTable surface_body_table(const AppState& app) {
  const doc::Part* part = active_part_record(app);
  if (!part || !app.evaluation || !app.evaluation->surfaces || !app.evaluation->snapshot)
    return std::make_shared<const std::vector<SurfaceBody>>();
  const features::SharedBody& sheets = app.evaluation->surfaces;
  const features::SharedBody& model = app.evaluation->snapshot;
  DialogCaches& caches = dialog_caches(*app.dialog);
  const std::uint64_t revision = app.journal->revision;
  const std::size_t index = active_part(app);
  if (const auto& key = caches.surface_key; key && caches.surfaces && key->revision == revision &&
                                            key->part == index && same_object(key->surfaces, sheets) &&
                                            same_object(key->model, model))
    return caches.surfaces;
  // The sheets' faces are the last of the model's; a model with fewer faces than the sheets puts them first.
  const std::size_t faces = model->topology.faces.size();
  const std::size_t offset = sheets->topology.faces.size() > faces ? 0 : faces - sheets->topology.faces.size();
  std::vector<features::FaceSetKey> keys =
      features::face_set_key(features::connected_face_sets(sheets->topology), sheets->topology.names, offset);
  auto table = std::make_shared<const std::vector<SurfaceBody>>(
      features::surface_body_rows(std::move(keys), sheets->topology.names, features::feature_table(*part), *part, 0)
          .first);
  caches.surface_key = SurfaceTableKey{sheets, model, revision, index};
  caches.surfaces = std::move(table);
  return caches.surfaces;
}

}  // namespace vx::app
