/*
 * Derives the viewport's clip plane and surface colouring from the application state.
 * sync_view_tools asks section_plane and draft_direction, which resolve their plane references
 * against the evaluated part, and writes the answers into the viewport in single precision.
 * Nothing is cached here, so a change to the section, the analysis or the evaluation shows at the
 * next sync.
 */
#include "app/view/section_view.hpp"

#include <cmath>

#include "app/state/app_state.hpp"
#include "features/modify/queries.hpp"
#include "render/camera_ops.hpp"
#include "render/viewport.hpp"

namespace vx::app {

namespace {

// The plane's unit normal and its distance from the origin along it, on the evaluated part.
std::optional<SectionPlane> resolved_plane(const AppState& app, const doc::PlaneRef& plane) {
  if (!app.evaluation) return std::nullopt;
  auto frame = features::plane_at_end(*app.evaluation, plane);
  if (!frame) return std::nullopt;
  const auto& a = frame->x_axis;
  const auto& b = frame->y_axis;
  std::array<double, 3> n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Parallel or zero axes give no normal, and dividing by such a length would put invalid numbers
  // into the clip plane. The negated test also catches NaN.
  if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
  for (double& c : n) c /= length;
  const auto& o = frame->origin;
  return SectionPlane{n, n[0] * o.x + n[1] * o.y + n[2] * o.z};
}

}  // namespace

std::optional<SectionPlane> section_plane(const AppState& app) {
  if (!app.section.plane) return std::nullopt;
  const auto resolved = resolved_plane(app, *app.section.plane);
  if (!resolved) return std::nullopt;
  std::array<double, 3> n = resolved->normal;
  // The offset is added along the plane's own normal before any flip, so flipping turns the normal
  // round without moving the plane: distance 10 with offset 5 gives 15, and flipped it is -15
  // along the reversed normal, the same place.
  double distance = resolved->distance + app.section.offset;
  if (app.section.flip) {
    for (double& c : n) c = -c;
    distance = -distance;
  }
  return SectionPlane{n, distance};
}

DraftDirection draft_direction(const AppState& app) {
  if (!app.surface_analysis || app.surface_analysis->kind != AnalysisKind::Draft) return std::monostate{};
  const SurfaceAnalysis& draft = *app.surface_analysis;
  if (draft.use_view_direction) return FollowViewDirection{};
  const auto pull = resolved_plane(app, draft.reference);
  if (!pull) return std::monostate{};
  const float sign = draft.flip_pull ? -1.0f : 1.0f;
  return PullDirection{{sign * static_cast<float>(pull->normal[0]), sign * static_cast<float>(pull->normal[1]),
                        sign * static_cast<float>(pull->normal[2])},
                       static_cast<float>(draft.min_angle)};
}

void toggle_surface_analysis(AppState& app, AnalysisKind kind) {
  if (app.surface_analysis && app.surface_analysis->kind == kind) {
    app.surface_analysis.reset();
  } else {
    SurfaceAnalysis fresh;
    fresh.kind = kind;
    // Has to run before the assignment below, which replaces the analysis this reads from.
    if (app.surface_analysis) fresh.reference = app.surface_analysis->reference;
    app.surface_analysis = std::move(fresh);
  }
  if (app.ui) app.ui->request_repaint(std::chrono::milliseconds(0));
}

void sync_view_tools(AppState& app) {
  render::Viewport& view = app.viewport;
  // Cleared first so that leaving the part view, or a plane that no longer resolves, removes the
  // previous frame's cut.
  view.clip_plane.reset();
  // The render view draws through the same viewport; the cut belongs to the part view alone.
  const bool part_view = app.edit_mode == EditMode::Part && !app.render_workspace && !app.simulation_workspace;
  if (const auto cut = part_view ? section_plane(app) : std::nullopt)
    view.clip_plane = render::SectionPlane{
        {static_cast<float>(cut->normal[0]), static_cast<float>(cut->normal[1]), static_cast<float>(cut->normal[2])},
        static_cast<float>(cut->distance)};
  std::optional<render::AnalysisMode> analysis;
  if (app.surface_analysis && app.evaluation) {
    if (app.surface_analysis->kind == AnalysisKind::Curvature) {
      analysis = render::CurvatureAnalysis{};
    } else {
      // A monostate result matches neither branch and leaves the analysis empty. The view
      // direction is read from the camera on each sync, so the colours follow a turning view.
      const DraftDirection pull = draft_direction(app);
      if (const auto* fixed = std::get_if<PullDirection>(&pull))
        analysis = render::DraftAnalysis{fixed->direction, fixed->min_angle};
      else if (std::holds_alternative<FollowViewDirection>(pull))
        analysis = render::DraftAnalysis{render::camera_direction(view.camera),
                                         static_cast<float>(app.surface_analysis->min_angle)};
    }
  }
  view.analysis = std::move(analysis);
}

}  // namespace vx::app
