// render_image: the shown view (or a standard one) path-traced into a PNG, the user's camera untouched.
#include <atomic>
#include <string_view>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/render/render_collect.hpp"
#include "app/render/render_commands.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/state/app_state.hpp"
#include "app/state/render_state.hpp"
#include "app/view/view_commands.hpp"
#include "control/tool_call.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/write_target.hpp"
#include "raytrace/png_writer.hpp"
#include "tools/handlers.hpp"
#include "tools/output_args.hpp"
#include "tools/view_answers.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// Puts the camera back whichever way the call ends.
struct CameraRestore {
  render::Camera& camera;
  render::Camera saved;
  ~CameraRestore() { camera = saved; }
};

}  // namespace

ToolResult render_image_tool(app::AppState& app, const Json& args) {
  auto read = read_render_image_args(args, app.document->render);
  if (!read) return Fail(read.error());
  // Refused before the render is spent on it.
  if (read->path) {
    if (auto checked = posix::check_write_target(*read->path); !checked)
      return Fail(posix::write_error_text(*read->path, checked.error()));
  }
  app::wait_for_rebuild(app);
  if (app.edit_mode == app::EditMode::Assembly) app::wait_assembly_jobs(app);
  render::Viewport& viewport = app.edit_mode == app::EditMode::Assembly ? app.assembly_viewport : app.viewport;
  std::optional<std::vector<std::uint8_t>> pixels;
  std::string engine;
  {
    CameraRestore restore{viewport.camera, viewport.camera};
    if (read->view) {
      const app::StandardView v = app_standard_view(*read->view);
      app::apply_view_command(viewport, app::view_command::SetView{v, app::standard_view_label(v)});
      app::apply_view_command(viewport, app::view_command::Fit{});
    }
    app::load_appearance_textures(app);
    auto collected = app::collect_render_scene(app);
    if (!collected) return Fail(std::string(i18n::ui("Rien a rendre", "Nothing to render")));
    const doc::RenderSettings& settings = app.document->render;
    // One render at a time: a final render under way is stopped, its file never written.
    app::cancel_final_render(app);
    app::halt_canvas_render(app.render_panel->canvas);
    const raytrace::PreparedScene prepared =
        raytrace::prepare_trace_scene(*app.render->cache, *collected, app.render->device, app.render->gpu);
    raytrace::SilentProgressSink sink;
    // The call's cancel flag stops the render at its next row or dispatch.
    const std::atomic<bool> never{false};
    const std::atomic<bool>& cancel = control::current_call_cancel() ? *control::current_call_cancel() : never;
    auto image = raytrace::run_render_job(prepared, raytrace::trace_settings_from_render_settings(settings),
                                          app::render_camera(app),
                                          raytrace::RenderSize{read->width, read->height, read->passes}, sink, cancel);
    if (!image) return Fail(std::string(i18n::ui("Rendu annule", "Render cancelled")));
    pixels = std::move(image->pixels);
    engine = std::move(image->device);
  }
  auto png = raytrace::write_png(read->width, read->height, *pixels);
  if (!png) return Fail(png.error());
  std::optional<std::string> written;
  if (read->path) {
    if (auto error = write_picture_file(*read->path, *png)) return Fail(*error);
    written = read->path;
  }
  Json r = picture_answer(read->width, read->height, written,
                          std::string_view(reinterpret_cast<const char*>(png->data()), png->size()), read->inline_png);
  r["engine"] = engine;
  return r;
}

}  // namespace vx::tools
