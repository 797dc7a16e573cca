// set_view, screenshot: the camera of the active viewport, and its picture drawn offscreen.
#include <cmath>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/render/realistic_scene.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_commands.hpp"
#include "pennox/i18n/text.hpp"
#include "raytrace/png_writer.hpp"
#include "render/offscreen.hpp"
#include "tools/dispatch.hpp"
#include "tools/dispatch_text.hpp"
#include "tools/handlers.hpp"
#include "tools/output_args.hpp"
#include "tools/view_answers.hpp"
#include "tools/words.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// Degrees in one radian, 180 / pi: the camera keeps its angles in radians, and a yaw of 1.5708 is
// reported as about 90.
constexpr float kToDegrees = 57.29578f;

}  // namespace

// Maps by name, so the two enums may order their views differently. Iso and any value outside the
// enumerators give Isometric.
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

// Every mode other than Assembly works on the part viewport. The reference is to the live
// viewport, so changes made through it show in the window.
render::Viewport& active_viewport(app::AppState& app) {
  return app.edit_mode == app::EditMode::Assembly ? app.assembly_viewport : app.viewport;
}

// The camera object over the viewport's camera: what was applied before an error stays.
std::optional<std::string> apply_camera_arg(render::Camera& camera, const Json& value) {
  // A camera argument that is not an object is ignored without an error.
  if (!value.is_object()) return std::nullopt;
  // Starting from the current values lets the caller give only some of the fields. The angles are
  // passed in the camera's own radians.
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
  // The test runs on the converted value, so an angle that overflows when multiplied into degrees
  // is caught as well.
  auto finite = [](float v) { return record::num_f(std::isfinite(v) ? static_cast<double>(v) : NAN); };
  Json r = Json::object();
  r["yaw"] = finite(camera.yaw * kToDegrees);
  r["pitch"] = finite(camera.pitch * kToDegrees);
  // With these two a client projects a model point where the view draws it.
  r["roll"] = finite(camera.roll * kToDegrees);
  r["fov"] = finite(camera.fov_y * kToDegrees);
  r["distance"] = finite(camera.distance);
  r["target"] = Json::array({finite(camera.target[0]), finite(camera.target[1]), finite(camera.target[2])});
  return r;
}

// The view and display words are parsed before anything is changed, so a wrong word leaves the
// viewport as it was. The steps then run as view, display, fit and camera, each able to override
// what came before.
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
  // Fitting is the default only when no camera is given: an empty request refits the view, while
  // one with a camera keeps the distance unless "fit" is true.
  const bool fit = arg_bool(args, "fit").value_or(camera == nullptr);
  // The fit below should frame the rebuilt model and not the one before it.
  app::wait_for_rebuild(app);
  render::Viewport& viewport = active_viewport(app);
  std::optional<std::string_view> label;
  if (view) {
    const app::StandardView v = app_standard_view(*view);
    label = app::apply_view_command(viewport, app::view_command::SetView{v, app::standard_view_label(v)});
  }
  // The cast relies on both DisplayMode enums giving the same number to the same mode; reordering
  // one of them would select another display.
  if (display) viewport.display_mode = static_cast<render::DisplayMode>(*display);
  if (fit) app::apply_view_command(viewport, app::view_command::Fit{});
  // Applied after the fit, so an explicit target or distance is not overwritten by it.
  if (camera)
    if (auto error = apply_camera_arg(viewport.camera, *camera)) return Fail(*error);
  if (label) app.view_name = std::string(*label);
  Json r = Json::object();
  r["mode"] = std::string(app::edit_mode_name(app.edit_mode));
  r["camera"] = camera_json(viewport.camera);
  return r;
}

namespace {

// The viewport's camera, display mode and both highlight lists, emptied while the picture is taken and
// put back on every way out.
class SavedView {
 public:
  // The two highlight lists are moved out, while the look and the realistic scene are copied,
  // because the drawing still needs them in the viewport.
  explicit SavedView(render::Viewport& v)
      : v_(v), camera_(v.camera), mode_(v.display_mode), selection_(std::move(v.selection)),
        marked_(std::move(v.marked_faces)), look_(v.look), scene_(v.realistic_scene) {
    // A moved-from object has no guaranteed content, so both lists are emptied explicitly.
    v.selection = {};
    v.marked_faces.clear();
  }
  ~SavedView() {
    v_.camera = camera_;
    v_.display_mode = mode_;
    v_.selection = std::move(selection_);
    v_.marked_faces = std::move(marked_);
    v_.look = std::move(look_);
    v_.realistic_scene = std::move(scene_);
  }
  // A copy would put the state back a second time, so copying is disabled.
  SavedView(const SavedView&) = delete;
  SavedView& operator=(const SavedView&) = delete;

 private:
  // Held by reference, so the viewport must outlive this object.
  render::Viewport& v_;
  render::Camera camera_;
  render::DisplayMode mode_;
  render::SelectionSet selection_;
  std::vector<std::uint32_t> marked_;
  render::SharedLook look_;
  std::shared_ptr<const void> scene_;
};

}  // namespace

// Draws with temporary view settings in the user's own viewport, encodes the pixels as PNG, then
// writes a file if a path was given and builds the answer.
ToolResult screenshot_tool(app::AppState& app, const Json& args, GraphicsHandles* graphics) {
  // The arguments first: a wrong one is refused alike with or without a GPU.
  auto read = read_screenshot_args(args);
  if (!read) return Fail(read.error());
  render::OffscreenRenderer* renderer = graphics ? graphics->offscreen() : nullptr;
  if (!renderer)
    return Fail(std::string(i18n::ui("aucun GPU disponible pour la capture", "no GPU available for the capture")));
  app::wait_for_rebuild(app);
  // An assembly has jobs of its own beyond the rebuild, and the picture waits for those too.
  if (app.edit_mode == app::EditMode::Assembly) app::wait_assembly_jobs(app);
  render::Viewport& viewport = active_viewport(app);
  if (!viewport.mesh) return Fail(std::string(i18n::ui("rien a afficher", "nothing to show")));
  const std::uint32_t width = read->width, height = read->height;
  // Declared outside the block so that the pixels outlive SavedView, which restores the window's
  // view before the encoding starts.
  std::expected<std::vector<std::uint8_t>, i18n::TextPair> pixels;
  {
    SavedView saved(viewport);
    if (read->display) viewport.display_mode = static_cast<render::DisplayMode>(*read->display);
    if (read->view) {
      const app::StandardView v = app_standard_view(*read->view);
      app::apply_view_command(viewport, app::view_command::SetView{v, app::standard_view_label(v)});
      // A standard view is fitted here without being asked; with no view named, the picture keeps
      // the current framing.
      app::apply_view_command(viewport, app::view_command::Fit{});
    }
    // An error here returns through SavedView's destructor, so a half-applied camera does not
    // remain in the window.
    if (read->camera)
      if (auto error = apply_camera_arg(viewport.camera, *read->camera)) return Fail(*error);
    // Runs after the requested display is set, so a request that switches to Realistic gets its
    // scene too; SavedView puts the former scene back.
    if (viewport.display_mode == render::DisplayMode::Realistic) app::refresh_realistic_scene(app);
    // The Realistic display refines over successive frames of one camera.
    const std::uint32_t frames = viewport.display_mode == render::DisplayMode::Realistic ? 16 : 1;
    pixels = render::render_instances_to_image(*renderer, viewport, viewport.camera, width, height, frames,
                                               app.view_colours);
  }
  // Four bytes per pixel are expected, so 800 by 600 must give 1,920,000 bytes. The width is
  // widened first so that the product is not computed in 32 bits.
  if (!pixels || pixels->size() != static_cast<std::size_t>(width) * height * 4)
    return Fail(std::string(i18n::ui("la capture a echoue", "the capture failed")));
  auto png = raytrace::write_png(width, height, *pixels);
  if (!png) return Fail(png.error());
  std::optional<std::string> written;
  if (read->path) {
    // A failed write fails the whole request, even if the picture was also wanted inline.
    if (auto error = write_picture_file(*read->path, *png)) return Fail(*error);
    written = read->path;
  }
  // The view borrows the bytes of png, which stays alive until the answer has been built.
  return picture_answer(width, height, written,
                        std::string_view(reinterpret_cast<const char*>(png->data()), png->size()), read->inline_png);
}

}  // namespace vx::tools
