/*
 * Carries out what the open sketch editor has asked for: cutting the model with the sketch plane
 * and adding the resulting curves to the sketch, or closing the sketch. Requests wait as fields of
 * the editor until they are taken and reset here.
 */
#include "app/edit/sketch_section.hpp"

#include <optional>
#include <utility>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/edit/open_edit.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch/projection.hpp"
#include "features/evaluate.hpp"
#include "features/links/projection.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

void intersect_sketch_plane(AppState& app, std::span<const std::uint32_t> faces) {
  SketchEditor& e = *app.sketch_editor;
  // A finished rebuild replaces the evaluation, and face numbers hold only within one body, so
  // nothing is cut while a job runs.
  if (app.part_state->running() || app.assembly->assembly_job.has_value()) {
    set_editor_status(e, i18n::ui("Reconstruction en cours : reessayez dans un instant", "Rebuild in progress: try again in a moment"),
                      StatusKind::Warn);
    return;
  }
  if (!app.evaluation || !app.evaluation->model) return;
  // The face the click picked is numbered in the body the editor shows: the evaluation's.
  e.model = app.evaluation->model;
  const SketchPlaneFrame& p = e.plane;
  const features::PlaneFrame plane{{p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]}};
  // An empty span goes through as it is and stands for the whole body; otherwise only the first
  // face counts.
  auto cut = kernel::adapter::section_curves(e.model->shape, plane, faces.empty() ? faces : faces.first(1));
  if (!cut) return set_editor_status(e, cut.error().text, StatusKind::Critical);
  const std::vector<features::ProfileCurve> curves = features::project_edges_to_sketch(*cut, plane);
  if (curves.empty())
    return set_editor_status(e, i18n::ui("Le plan ne coupe pas le solide", "The plane does not cut the solid"), StatusKind::Warn);
  std::optional<std::size_t> face;
  if (!faces.empty()) face = faces.front();
  (void)add_section_curves(e, curves, face);
}

void sketch_frame_requests(AppState& app) {
  if (app.edit_mode != EditMode::Sketch) return;
  SketchEditor& e = *app.sketch_editor;
  // Each request is reset before it is acted on, so one refused during a rebuild is dropped, not
  // retried.
  if (std::exchange(e.section_body_request, false)) intersect_sketch_plane(app, {});
  if (const std::optional<std::uint64_t> face = std::exchange(e.section_face_request, std::nullopt)) {
    const std::uint32_t faces[] = {static_cast<std::uint32_t>(*face)};
    intersect_sketch_plane(app, faces);
  }
  // 2 means no request, 1 closes keeping the changes, and another value drops them. Closing comes
  // last, so curves added just above are still written back.
  if (const std::uint8_t request = std::exchange(e.finish_request, 2); request != 2) close_sketch_edit(app, request == 1);
}

}  // namespace vx::app
