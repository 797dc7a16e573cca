// set_view, screenshot: the camera of the active viewport.
#include <cmath>

#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_commands.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/dispatch.hpp"
#include "tools/dispatch_text.hpp"
#include "tools/handlers.hpp"
#include "tools/view_answers.hpp"
#include "tools/words.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

constexpr float kToDegrees = 57.29578f;

}  // namespace

app::StandardView app_standard_view(StandardView view) {
  switch (view) {
    case StandardView::Iso: break;
    case StandardView::Top: return app::StandardView::Top;
    case StandardView::Front: return app::StandardView::Front;
    case StandardView::Right: return app::StandardView::Right;
    case StandardView::Bottom: return app::StandardView::Bottom;
    case StandardView::Back: return app::StandardView::Back;
    case StandardView::Left: return app::StandardView::Left;
  }
  return app::StandardView::Isometric;
}

namespace {

render::Viewport& active_viewport(app::AppState& app) {
  return app.edit_mode == app::EditMode::Assembly ? app.assembly_viewport : app.viewport;
}

// The camera object over the viewport's camera: what was applied before an error stays.
std::optional<std::string> apply_camera_arg(render::Camera& camera, const Json& value) {
  if (!value.is_object()) return std::nullopt;
  CameraState state{camera.target, camera.yaw, camera.pitch, camera.roll, camera.distance};
  auto error = read_camera_args(value, state);
  camera.target = state.target;
  camera.yaw = state.yaw;
  camera.pitch = state.pitch;
  camera.distance = state.distance;
  return error;
}

}  // namespace

Json camera_json(const render::Camera& camera) {
  auto finite = [](float v) { return record::num_f(std::isfinite(v) ? static_cast<double>(v) : NAN); };
  Json r = Json::object();
  r["yaw"] = finite(camera.yaw * kToDegrees);
  r["pitch"] = finite(camera.pitch * kToDegrees);
  r["distance"] = finite(camera.distance);
  r["target"] = Json::array({finite(camera.target[0]), finite(camera.target[1]), finite(camera.target[2])});
  return r;
}

ToolResult set_view_tool(app::AppState& app, const Json& args) {
  std::optional<StandardView> view;
  if (auto word = arg_str(args, "view")) {
    auto v = parse_standard_view(*word);
    if (!v) return Fail(v.error());
    view = *v;
  }
  std::optional<DisplayMode> display;
  if (auto word = arg_str(args, "display")) {
    auto d = parse_display_mode(*word);
    if (!d) return Fail(d.error());
    display = *d;
  }
  const Json* camera = arg_value(args, "camera");
  const bool fit = arg_bool(args, "fit").value_or(camera == nullptr);
  app::wait_for_rebuild(app);
  render::Viewport& viewport = active_viewport(app);
  std::optional<std::string_view> label;
  if (view) {
    const app::StandardView v = app_standard_view(*view);
    label = app::apply_view_command(viewport, app::view_command::SetView{v, app::standard_view_label(v)});
  }
  if (display) viewport.display_mode = static_cast<render::DisplayMode>(*display);
  if (fit) app::apply_view_command(viewport, app::view_command::Fit{});
  if (camera)
    if (auto error = apply_camera_arg(viewport.camera, *camera)) return Fail(*error);
  if (label) app.view_name = std::string(*label);
  Json r = Json::object();
  r["mode"] = std::string(app::edit_mode_name(app.edit_mode));
  r["camera"] = camera_json(viewport.camera);
  return r;
}

ToolResult screenshot_tool(app::AppState&, const Json&, GraphicsHandles* graphics) {
  if (!graphics)
    return Fail(std::string(i18n::ui("aucun GPU disponible pour la capture", "no GPU available for the capture")));
  // The offscreen capture comes with the window's renderer.
  return Fail(unavailable_tool_error("screenshot"));
}

}  // namespace vx::tools
