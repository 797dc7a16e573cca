/*
 * Maps standard views to camera angles and labels, and applies view commands to a camera. The
 * viewport overload only picks the mesh points to frame and hands over to the camera overload,
 * where the command types are tried in turn. shown_view_name goes the other way: it uses the same
 * angle and name tables to tell whether a remembered view name still matches the camera.
 */
#include "app/view/view_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/view/view_names.hpp"
#include "pennox/i18n/text.hpp"
#include "render/camera_ops.hpp"
#include "tessellate/display_mesh.hpp"
#include "render/camera_orbit.hpp"

namespace vx::app {

namespace {

constexpr float kQuarterPi = 0.785398163f;
constexpr float kHalfPi = 1.57079633f;
constexpr float kPi = 3.14159265f;
constexpr float kIsoPitch = 0.615f;
// Radians of turn per point of pointer motion.
constexpr float kOrbitRate = 0.008f;

}  // namespace

StandardViewAngles standard_view_angles(StandardView view) {
  switch (view) {
    // With the angles read as in view_cube_basis, this looks down Z with +X to the right and +Y up
    // on the screen. Yaw still matters when looking straight down, as it decides which way is up.
    case StandardView::Top: return {-kHalfPi, kHalfPi};
    case StandardView::Front: return {-kHalfPi, 0.0f};
    case StandardView::Right: return {0.0f, 0.0f};
    case StandardView::Bottom: return {-kHalfPi, -kHalfPi};
    case StandardView::Back: return {kHalfPi, 0.0f};
    case StandardView::Left: return {kPi, 0.0f};
    case StandardView::Isometric:
    case StandardView::IsometricAlt: break;
  }
  // Puts the eye toward +X, -Y and +Z in nearly equal parts: cos(0.615) × cos(π/4) and sin(0.615)
  // are both about 0.577.
  return {-kQuarterPi, kIsoPitch};
}

namespace {

struct ViewNames {
  std::string_view fr, en;
};

ViewNames standard_view_names(StandardView view) {
  switch (view) {
    case StandardView::Top: return {"Dessus", "Top"};
    case StandardView::Front: return {"Face", "Front"};
    case StandardView::Right: return {"Droite", "Right"};
    case StandardView::Bottom: return {"Dessous", "Bottom"};
    case StandardView::Back: return {"Arriere", "Back"};
    case StandardView::Left: return {"Gauche", "Left"};
    case StandardView::Isometric:
    case StandardView::IsometricAlt: break;
  }
  return {"Isometrique", "Isometric"};
}

}  // namespace

std::string_view standard_view_label(StandardView view) {
  const ViewNames names = standard_view_names(view);
  return i18n::ui(names.fr, names.en);
}

std::optional<std::string_view> apply_view_command(render::Viewport& viewport, const ViewCommand& command) {
  // Stays empty without a mesh; otherwise it refers to the mesh's own positions and copies
  // nothing.
  std::span<const std::array<float, 3>> model;
  if (viewport.mesh) model = viewport.mesh->positions;
  return apply_view_command(viewport.camera, model, command);
}

std::optional<std::string_view> apply_view_command(render::Camera& c, std::span<const std::array<float, 3>> fit_to,
                                                   const ViewCommand& command) {
  if (const auto* set = std::get_if<view_command::SetView>(&command)) {
    const StandardViewAngles a = standard_view_angles(set->view);
    // Only the three angles are set; unlike Home, this does not refit the model.
    c.yaw = a.yaw;
    c.pitch = a.pitch;
    c.roll = 0.0f;
    return set->label;
  }
  if (const auto* orbit = std::get_if<view_command::Orbit>(&command)) {
    // A drag of 100 points to the right passes a first angle of -0.8 rad.
    render::camera_orbit_z_up(c, -kOrbitRate * orbit->dx, kOrbitRate * orbit->dy);
    return std::nullopt;
  }
  if (std::holds_alternative<view_command::Home>(command)) {
    c.roll = 0.0f;
    // Turned before fitting, so the fit works on the final orientation.
    c.yaw = -kQuarterPi;
    c.pitch = kIsoPitch;
    (void)render::fit_camera(c, fit_to);
    return i18n::ui("Isometrique", "Isometric");
  }
  if (std::holds_alternative<view_command::Fit>(command)) {
    (void)render::fit_camera(c, fit_to);
    return std::nullopt;
  }
  if (const auto* ortho = std::get_if<view_command::SetOrthographic>(&command)) c.orthographic = ortho->orthographic;
  return std::nullopt;
}

std::string_view shown_view_name(std::string_view stored, const render::OrbitCamera& camera) {
  // IsometricAlt is left out because it shares its names and angles with Isometric, which answers
  // for both.
  constexpr StandardView kViews[] = {StandardView::Isometric, StandardView::Top,  StandardView::Front,
                                     StandardView::Right,     StandardView::Bottom, StandardView::Back,
                                     StandardView::Left};
  for (const StandardView view : kViews) {
    // Both languages read here, never by switching the process-wide flag: job threads read it meanwhile.
    const ViewNames names = standard_view_names(view);
    if (stored != names.fr && stored != names.en) continue;
    // Turned by even a fraction of a point's drag, the camera no longer shows that view.
    constexpr float kSame = 1e-4f, kTurn = 2.0f * std::numbers::pi_v<float>;
    const StandardViewAngles a = standard_view_angles(view);
    // Yaw and roll are compared modulo a full turn: a yaw of 4.71239 differs from the front view's
    // -1.5708 by 6.28319, whose remainder is about 0. Pitch is compared as it stands.
    const bool same = std::abs(std::remainder(camera.yaw - a.yaw, kTurn)) < kSame &&
                      std::abs(camera.pitch - a.pitch) < kSame && std::abs(std::remainder(camera.roll, kTurn)) < kSame;
    // The label comes back in the current language even when `stored` was written in the other
    // one.
    return same ? standard_view_label(view) : std::string_view{};
  }
  return {};
}

}  // namespace vx::app
