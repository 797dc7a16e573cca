#include "app/render/render_commands.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "app/document/titles.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/render/render_collect.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/selection/selection.hpp"
#include "app/settings/material_library.hpp"
#include "app/state/render_state.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/atomic_write.hpp"
#include "jobs/thread.hpp"
#include "raytrace/gpu_tracer.hpp"
#include "raytrace/png_writer.hpp"
#include "raytrace/render_job.hpp"
#include "raytrace/render_scene.hpp"
#include "record/record.hpp"
#include "record/text.hpp"

namespace vx::app {
namespace {

constexpr std::string_view kTimes = " \u00d7 ";
constexpr std::string_view kDot = " \u00b7 ";

void write_u64(record::Sip13& hash, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) hash.write_byte(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}
void write_f32(record::Sip13& hash, float v) {
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof v);
  write_u64(hash, bits);
}

struct GpuSearch {
  std::mutex mutex;
  bool started = false;
  bool done = false;
  std::optional<std::string> adapter;
};
GpuSearch& gpu_search() {
  static GpuSearch search;
  return search;
}

// Where the in-canvas render stops. VEXTREL_CANVAS_PASSES (a whole number from 1) stops it earlier, so
// that the window tests compare the processor's and the graphics card's pictures at one pass count.
std::uint32_t canvas_pass_limit() {
  const char* chosen = std::getenv("VEXTREL_CANVAS_PASSES");
  if (!chosen || !*chosen) return raytrace::CANVAS_PASSES;
  std::uint32_t n = 0;
  const char* end = chosen + std::strlen(chosen);
  const auto [at, ec] = std::from_chars(chosen, end, n);
  if (ec != std::errc{} || at != end || n == 0) return raytrace::CANVAS_PASSES;
  return std::min(n, raytrace::CANVAS_PASSES);
}

}  // namespace

void start_gpu_warmup() {
  GpuSearch& search = gpu_search();
  std::lock_guard lock(search.mutex);
  if (search.started) return;
  search.started = true;
  auto started = jobs::spawn_thread("", [] {
    const raytrace::SharedGpuContext context = raytrace::shared_gpu_context();
    GpuSearch& s = gpu_search();
    std::lock_guard done(s.mutex);
    if (context) s.adapter = raytrace::gpu_adapter_name(*context);
    s.done = true;
  });
  if (!started) search.done = true;
}

bool gpu_search_pending() {
  GpuSearch& search = gpu_search();
  std::lock_guard lock(search.mutex);
  return !search.done;
}

std::string gpu_status_text() {
  GpuSearch& search = gpu_search();
  std::unique_lock lock(search.mutex);
  if (!search.done) return std::string(i18n::ui("Recherche du GPU...", "Looking for a GPU..."));
  if (search.adapter) {
    const raytrace::SharedGpuContext context = raytrace::shared_gpu_context();
    if (context && !raytrace::gpu_lost(*context)) return "GPU : " + *search.adapter;
  }
  return std::string(
      i18n::ui("Aucun GPU compatible : calcul sur le processeur", "No compatible GPU: rendering on the processor"));
}

bool in_render_workspace(const AppState& app) {
  return app.render_workspace && (app.edit_mode == EditMode::Part || app.edit_mode == EditMode::Assembly);
}

void stop_canvas_render(CanvasRender& canvas) {
  if (canvas.job) {
    if (canvas.job->stop) canvas.job->stop->store(true);
    canvas.job.reset();  // the receiver goes: the thread ends at its next image, nobody waits for it
  }
  canvas.pending.reset();
  canvas.image.reset();
}

void halt_canvas_render(CanvasRender& canvas) {
  canvas.pending.reset();
  if (!canvas.job) return;
  if (canvas.job->stop) canvas.job->stop->store(true);
  // The thread notices the flag after its current pass or row; its sender goes when it ends.
  while (canvas.job->frames.recv()) {
  }
  canvas.job.reset();
}

void set_in_canvas_render(AppState& app, bool on) {
  RenderPanelState& panel = *app.render_panel;
  panel.in_canvas = on;
  if (!on) stop_canvas_render(panel.canvas);
}

void leave_render_workspace(AppState& app) {
  if (in_render_workspace(app)) return;
  CanvasRender& canvas = app.render_panel->canvas;
  if (canvas.job || canvas.image || canvas.pending) stop_canvas_render(canvas);
  // The bodies the render view lit share the part view's viewport: they go with the workspace.
  if (std::exchange(app.render_panel->lit_faces, false)) app.viewport.highlighted_faces.clear();
}

void render_command(AppState& app, RenderAction action) {
  RenderPanelState& panel = *app.render_panel;
  switch (action) {
    case RenderAction::Live: set_in_canvas_render(app, !panel.in_canvas); break;
    case RenderAction::Capture: capture_canvas(app); break;
    case RenderAction::Render: panel.dialog_open = !panel.dialog_open; break;
    case RenderAction::Appearances: panel.library_open = !panel.library_open; break;
    case RenderAction::Gallery: app.render->gallery_open = !app.render->gallery_open; break;
    case RenderAction::Scene: app.commands.side_panel_requested = true; break;
  }
}

void capture_canvas(AppState& app) {
  RenderPanelState& panel = *app.render_panel;
  const std::optional<CanvasImage>& image = panel.canvas.image;
  if (!image || !image->pixels) {
    set_status(app.status, i18n::ui("Lancez d'abord le rendu dans la vue", "Start the in-canvas render first"),
               StatusKind::Warn);
    return;
  }
  panel.capture = PendingCapture{image->pixels, image->width, image->height, image->passes};
  open_render_save_dialog(app, true);
}

void open_render_save_dialog(AppState& app, bool capture) {
  FileDialog dialog;
  dialog.save = true;
  dialog.title = i18n::ui("Enregistrer le rendu", "Save the render");
  dialog.filters = {FileFilter{"PNG", {"png"}}};
  dialog.proposed_name = active_document_name(app) + ".png";  // the part or assembly shown
  dialog.id = "vextrel-render";
  dialog.purpose = capture ? DialogPurpose::SaveCapture : DialogPurpose::SaveRender;
  app.files->dialog = std::move(dialog);
}

void save_capture(AppState& app, const std::filesystem::path& path) {
  std::optional<PendingCapture> capture = std::exchange(app.render_panel->capture, std::nullopt);
  if (!capture || !capture->pixels) return;
  const auto w = static_cast<std::uint32_t>(capture->width), h = static_cast<std::uint32_t>(capture->height);
  auto png = raytrace::write_png(w, h, *capture->pixels);
  if (!png) {
    set_status_owned(app.status, png.error(), StatusKind::Critical);
    return;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
  if (auto written = persist::write_file_atomically(bytes, path); !written) {
    set_status_owned(app.status, written.error().message(), StatusKind::Critical);
    return;
  }
  const std::optional<CanvasImage>& image = app.render_panel->canvas.image;
  const std::string info = fmt::format("Capture{}{}{}{}{}{} passes", kDot, w, kTimes, h, kDot, image ? image->passes : 0);
  app.render->gallery.push_back(
      std::make_shared<const raytrace::RenderShot>(raytrace::make_render_shot(path.string(), info, *capture->pixels, w, h)));
  set_status_owned(app.status, fmt::format("{}{}{}", i18n::ui("Ecrit", "Written"), " : ", path.string()), StatusKind::Ok);
}

bool confirm_render_dialog(AppState& app, const std::filesystem::path& path) {
  auto& dialog = app.files->dialog;
  if (!dialog) return false;
  const DialogPurpose purpose = dialog->purpose;
  if (purpose != DialogPurpose::SaveRender && purpose != DialogPurpose::SaveCapture &&
      purpose != DialogPurpose::MaterialFolder)
    return false;
  dialog.reset();
  if (purpose == DialogPurpose::SaveCapture) save_capture(app, path);
  else if (purpose == DialogPurpose::SaveRender) start_render(app, path);
  else set_material_folder(app, path);
  return true;
}

std::string size_text(std::uint32_t width, std::uint32_t height) { return fmt::format("{}{}{}", width, kTimes, height); }

std::vector<SizeEntry> render_size_entries(float view_ratio) {
  const double r = view_ratio > 0.0f ? view_ratio : 16.0 / 9.0;
  const auto h = static_cast<std::uint32_t>(std::clamp(std::round(1920.0 / r), 16.0, 4000.0));
  std::vector<SizeEntry> out;
  out.push_back({fmt::format("{} ({})", i18n::ui("Proportions de la vue", "View proportions"), size_text(1920, h)),
                 1920, h});
  out.push_back({size_text(800, 600), 800, 600});
  out.push_back({size_text(1280, 720) + " (HD)", 1280, 720});
  out.push_back({size_text(1920, 1080) + " (Full HD)", 1920, 1080});
  out.push_back({size_text(2560, 1440), 2560, 1440});
  out.push_back({size_text(3840, 2160) + " (4K)", 3840, 2160});
  out.push_back({size_text(4000, 4000), 4000, 4000});
  return out;
}

ChoiceList<ImageSize> render_size_list(float view_ratio, ImageSize current) {
  ChoiceList<ImageSize> list;
  const std::vector<SizeEntry> entries = render_size_entries(view_ratio);
  for (std::size_t i = 0; i < entries.size(); ++i)
    list.add(entries[i].label, {entries[i].width, entries[i].height}, current, i > 0);
  list.closed = size_text(current.first, current.second);
  return list;
}

ChoiceList<doc::RenderEnvironment> render_environment_list(doc::RenderEnvironment current) {
  using E = doc::RenderEnvironment;
  ChoiceList<E> list;
  list.add(std::string(i18n::ui("Studio photo", "Photo studio")), E::Studio, current)
      .add(std::string(i18n::ui("Exterieur ensoleille", "Sunny outdoor")), E::Outdoor, current)
      .add(std::string(i18n::ui("Ciel couvert", "Overcast sky")), E::Overcast, current)
      .add(std::string(i18n::ui("Gris neutre", "Neutral grey")), E::Neutral, current)
      .add(std::string(i18n::ui("Contraste sombre", "Dark contrast")), E::Dark, current);
  return list;
}

std::vector<std::pair<std::uint32_t, std::string>> quality_presets() {
  return {{32, std::string(i18n::ui("Brouillon", "Draft"))},
          {128, "Standard"},
          {512, std::string(i18n::ui("Finale", "Final"))}};
}

std::uint64_t render_key(std::uint64_t scene_key, const doc::RenderSettings& settings,
                         const raytrace::RenderCamera& camera, std::uint64_t width, std::uint64_t height,
                         raytrace::ComputeDevice device) {
  record::Sip13 hash;
  write_u64(hash, scene_key);
  hash.write(record::text_form(settings));
  for (const auto& v : {camera.eye, camera.target, camera.up}) {
    write_f32(hash, v.x);
    write_f32(hash, v.y);
    write_f32(hash, v.z);
  }
  write_f32(hash, camera.fov);
  write_f32(hash, camera.aperture);
  hash.write_byte(camera.orthographic ? 1 : 0);
  hash.write_byte(255);
  write_u64(hash, width);
  write_u64(hash, height);
  write_u64(hash, static_cast<std::uint64_t>(device));
  return hash.finish();
}

std::pair<std::uint64_t, std::uint64_t> canvas_render_size(float width, float height) {
  const double w = std::max(1.0, static_cast<double>(width)), h = std::max(1.0, static_cast<double>(height));
  const double s = std::min(1.0, std::sqrt(1'000'000.0 / (w * h)));
  return {std::max<std::uint64_t>(1, static_cast<std::uint64_t>(w * s)),
          std::max<std::uint64_t>(1, static_cast<std::uint64_t>(h * s))};
}

void canvas_intake(CanvasRender& canvas, double now) {
  if (!canvas.job) return;
  std::optional<ViewportFrame> last;
  while (auto frame = canvas.job->frames.try_recv()) last = std::move(*frame);
  if (!last || !last->pixels || last->pixels->size() < last->width * last->height * 4) return;
  CanvasImage image;
  image.pixels = std::move(last->pixels);
  image.width = last->width;
  image.height = last->height;
  image.passes = last->samples;
  image.seconds = now - canvas.job->started;
  image.description = std::move(last->label);
  image.key = canvas.job->key;
  image.serial = ++canvas.serial;
  canvas.image = std::move(image);
}

RestartAnswer canvas_restart(CanvasRender& canvas, std::uint64_t key, double now, bool file_job) {
  using namespace std::chrono_literals;
  if (canvas.job && canvas.job->key == key) return {};
  if (file_job) return {};
  if (canvas.pending && canvas.pending->first == key) {
    if (now - canvas.pending->second >= 0.15) {
      canvas.pending.reset();
      return {true, std::nullopt};
    }
    return {false, 60ms};
  }
  if (canvas.job) {
    if (canvas.job->stop) canvas.job->stop->store(true);
    canvas.job.reset();
  }
  canvas.pending = {key, now};
  return {false, 160ms};
}

CanvasStep canvas_render_frame(AppState& app, float view_width, float view_height, double now) {
  CanvasRender& canvas = app.render_panel->canvas;
  canvas_intake(canvas, now);
  CanvasStep step;
  std::optional<raytrace::CollectedScene> scene = collect_render_scene(app);
  if (!scene) {
    stop_canvas_render(canvas);
    return step;
  }
  step.scene = true;
  const auto [w, h] = canvas_render_size(view_width, view_height);
  const raytrace::RenderCamera camera = render_camera(app);
  const raytrace::ComputeDevice device = app.render->device;
  step.key = render_key(scene->key, app.document->render, camera, w, h, device);
  const RestartAnswer answer = canvas_restart(canvas, step.key, now, app.file_task->has_value());
  step.repaint = answer.repaint;
  if (!answer.start) return step;
  if (canvas.job) {
    if (canvas.job->stop) canvas.job->stop->store(true);
    canvas.job.reset();
  }
  ViewportRenderInput input;
  input.cache = app.render->cache;
  raytrace::SharedSceneMesh mesh = scene->mesh;
  input.scene = std::move(*scene);
  input.settings = raytrace::trace_settings_from_render_settings(app.document->render);
  input.camera = camera;
  input.width = w;
  input.height = h;
  input.device = device;
  input.gpu = app.render->gpu;
  input.samples = canvas_pass_limit();
  auto started = start_viewport_render(std::move(input));
  if (!started) {
    set_status(app.status, started.error().ui(), StatusKind::Critical);
    return step;
  }
  canvas.job = CanvasJob{std::move(started->frames), std::move(started->stop), now, step.key, std::move(mesh)};
  return step;
}

void delete_gallery_shot(AppState& app, std::size_t index) {
  auto& gallery = app.render->gallery;
  if (index < gallery.size()) gallery.erase(gallery.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string canvas_label(const CanvasRender& canvas, std::uint64_t key) {
  if (!canvas.image || canvas.image->key != key)
    return std::string(i18n::ui("Rendu en preparation...", "Preparing the render..."));
  const CanvasImage& image = *canvas.image;
  return fmt::format("{}{}{} passes{}{}{}{}{}{:.0f} s{}{}", i18n::ui("Rendu", "Render"), kDot, image.passes, kDot,
                     image.width, kTimes, image.height, kDot, image.seconds, kDot, image.description);
}

std::optional<std::pair<std::uint32_t, std::string>> canvas_image_rows(const AppState& app) {
  const std::optional<CanvasImage>& image = app.render_panel->canvas.image;
  if (!image) return std::nullopt;
  return std::pair{image->passes, image->description};
}

}  // namespace vx::app
