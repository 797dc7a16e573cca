// render_image: the shown view (or a standard one) path-traced into a PNG, the user's camera untouched.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <utility>
#include <string_view>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/documents/document_job.hpp"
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
#include "tools/handler_support.hpp"
#include "tools/handlers.hpp"
#include "tools/output_args.hpp"
#include "tools/view_answers.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// How long render_image waits for its job before it gives up: its longest renders take minutes.
constexpr std::chrono::seconds kRenderWait{3600};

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
  std::optional<raytrace::CollectedScene> collected;
  raytrace::RenderCamera camera;
  {
    CameraRestore restore{viewport.camera, viewport.camera};
    if (read->view) {
      const app::StandardView v = app_standard_view(*read->view);
      app::apply_view_command(viewport, app::view_command::SetView{v, app::standard_view_label(v)});
      app::apply_view_command(viewport, app::view_command::Fit{});
    }
    app::load_appearance_textures(app);
    collected = app::collect_render_scene(app);
    if (!collected) return Fail(std::string(i18n::ui("Rien a rendre", "Nothing to render")));
    camera = app::render_camera(app);
  }
  const doc::RenderSettings& settings = app.document->render;
  // One render at a time: a final render under way is stopped, its file never written.
  app::cancel_final_render(app);
  app::halt_canvas_render(app.render_panel->canvas);
  // The picture is traced by the render's job: every other call is told at once that a task runs, and the
  // call's cancel (or the job card's Stop) ends the render at its next row or dispatch.
  raytrace::RenderJobInput input{std::move(*collected), raytrace::trace_settings_from_render_settings(settings),
                                 std::string(),         camera,
                                 app.render->cache,     read->width,
                                 read->height,          read->passes,
                                 app.render->device,    app.render->gpu};
  auto findings = std::make_shared<app::PictureFindings>();
  if (!app::start_document_job(app, std::string(i18n::ui("Rendu de l'image", "Rendering the picture")),
                               [input = std::move(input), findings](app::DocumentJobLink link) mutable {
                                 app::render_to_file_job(std::move(link), std::move(input), findings);
                               }))
    return Fail(app.status.report ? app.status.report->text : task_too_long());
  return after_document_job(app, kRenderWait, [&app, findings, size = *read]() -> ToolResult {
    std::vector<std::uint8_t> png;
    std::string engine;
    {
      const std::lock_guard held(findings->lock);
      if (findings->refusal) return Fail(*findings->refusal);
      png = std::move(findings->png);
      engine = std::move(findings->device);
    }
    if (png.empty()) {
      const auto said = std::exchange(app.status.report, std::nullopt);
      return Fail(said ? said->text : std::string(i18n::ui("Rendu annule", "Render cancelled")));
    }
    std::optional<std::string> written;
    if (size.path) {
      if (auto error = write_picture_file(*size.path, png)) return Fail(*error);
      written = size.path;
    }
    Json r = picture_answer(size.width, size.height, written,
                            std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), size.inline_png);
    r["engine"] = engine;
    return r;
  });
}

}  // namespace vx::tools
