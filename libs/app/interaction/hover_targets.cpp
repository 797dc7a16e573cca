#include "app/interaction/hover_targets.hpp"

#include <cmath>
#include <optional>
#include <variant>

#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

const doc::Feature* dialog_feature(const AppState& app) {
  if (!app.dialog->feature) return nullptr;
  const std::size_t index = active_part(app);
  if (index >= app.document->parts.size()) return nullptr;
  for (const doc::Feature& f : app.document->parts[index].features)
    if (f.id == *app.dialog->feature) return &f;
  return nullptr;
}

bool point_on_face_dialog(const AppState& app) {
  const doc::Feature* f = dialog_feature(app);
  const auto* c = f ? std::get_if<doc::feature_kind::Construction>(&f->kind) : nullptr;
  return c && std::holds_alternative<doc::construction::FacePoint>(c->value);
}

// The model length that shows `pixels` long at the part origin.
double length_at_origin(const render::OrbitCamera& camera, float view_height, double pixels) {
  const render::Point3f eye = render::camera_eye(camera), d = render::camera_direction(camera);
  double depth = double(eye[0]) * d[0] + double(eye[1]) * d[1] + double(eye[2]) * d[2];
  if (camera.orthographic || !(depth > 1e-6)) depth = camera.distance;
  return pixels * 2.0 * std::tan(camera.fov_y / 2.0) * depth / view_height;
}

}  // namespace

HoverPermissions hover_permissions(const AppState& app) {
  if (app.commands.plane_pick) return {false, false};
  if (point_on_face_dialog(app)) return {false, true};
  if (!app.commands.measure_mode) return {true, true};
  const unsigned m = static_cast<unsigned>(app.commands.measure_pick);
  // All: both; Face and Body: faces; Edge: edges; Vertex: neither.
  return {((5u >> m) & 1u) != 0, ((19u >> m) & 1u) != 0};
}

bool inside_quadrilateral(const std::array<ScreenPoint, 4>& corners, ScreenPoint p) {
  int sign = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const ScreenPoint a = corners[i], b = corners[(i + 1) % 4];
    const double c = (double(p[0]) - a[0]) * (double(b[1]) - a[1]) - (double(p[1]) - a[1]) * (double(b[0]) - a[0]);
    if (!std::isfinite(c)) return false;
    if (std::abs(c) < 1e-6) continue;
    const int s = c > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return sign != 0;
}

std::uint8_t pick_base_plane_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer) {
  using V = std::array<double, 3>;
  static constexpr std::array<std::array<V, 2>, 3> kPlanes{{{V{1, 0, 0}, V{0, 1, 0}},
                                                           {V{1, 0, 0}, V{0, 0, 1}},
                                                           {V{0, 1, 0}, V{0, 0, 1}}}};
  const float height = rect.height > 0 ? rect.height : 800.0f;
  const double h = length_at_origin(app.viewport.camera, height, 55.0);
  if (!std::isfinite(h)) return kNoBasePlane;
  static constexpr std::array<std::array<double, 2>, 4> kSigns{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  for (std::uint8_t k = 0; k < 3; ++k) {
    const auto& [u, v] = kPlanes[k];
    std::array<ScreenPoint, 4> corners{};
    bool seen = true;
    for (std::size_t i = 0; i < 4 && seen; ++i) {
      const auto [su, sv] = kSigns[i];
      const render::Point3f p{float(h * (su * u[0] + sv * v[0])), float(h * (su * u[1] + sv * v[1])),
                              float(h * (su * u[2] + sv * v[2]))};
      const auto s = render::visible_point(app.viewport.camera, rect, p);
      if (s) corners[i] = *s;
      seen = s.has_value();
    }
    if (seen && inside_quadrilateral(corners, pointer)) return k;
  }
  return kNoBasePlane;
}

}  // namespace vx::app
