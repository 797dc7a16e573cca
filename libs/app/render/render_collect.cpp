/*
 * Gathers what a picture needs from the application state (mesh, appearance of each face, textures
 * and camera) and runs the render to a file as a document job. start_render loads the textures,
 * collects the scene, limits the size and starts the job; the job's cancel flag is then kept so
 * that the later calls can recognise and stop it. collect_part_appearances does the central work,
 * giving each face id an index into one flat list of appearances. The realistic view uses that
 * same table, so changes to its layout affect both.
 */
#include "app/render/render_collect.hpp"

#include <algorithm>
#include <iterator>

#include "app/assembly_scene/appearances.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/documents/document_job.hpp"
#include "app/jobs/document_jobs.hpp"
#include "app/render/appearance_edit.hpp"
#include "app/render/render_commands.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/settings/material_library.hpp"
#include "app/state/render_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

render::Viewport& shown_viewport(AppState& app) {
  return app.edit_mode == EditMode::Assembly ? app.assembly_viewport : app.viewport;
}

// The renderers' copy of the shown mesh, made once per mesh.
raytrace::SharedSceneMesh scene_mesh(AppState& app, const std::shared_ptr<const tessellate::DisplayMesh>& mesh) {
  // The source mesh is kept with its copy, which holds it in memory, so comparing pointers cannot
  // mistake a new mesh at a reused address for the old one.
  RenderState& render = *app.render;
  if (render.converted_from != mesh || !render.converted) {
    auto m = std::make_shared<raytrace::SceneMesh>();
    m->positions = mesh->positions;
    m->normals = mesh->normals;
    m->indices = mesh->triangles;
    m->triangle_ids = mesh->triangle_faces;
    render.converted_from = mesh;
    render.converted = std::move(m);
  }
  return render.converted;
}

}  // namespace

// Each part adds its own appearance and then its overrides. With two overrides on the first part
// and one on the second, the bases are 0 and 3 and the list has five entries. Override j of part p
// is therefore at base[p] + 1 + j, the sum used throughout below.
AppearanceTable collect_part_appearances(const AppState& app, std::size_t ids) {
  const std::vector<doc::Part>& parts = app.document->parts;
  AppearanceTable table;
  std::vector<std::size_t> base;
  for (const doc::Part& part : parts) {
    base.push_back(table.appearances.size());
    table.appearances.push_back(raytrace::part_appearance(part));
    std::ranges::move(override_appearances(part.appearances), std::back_inserter(table.appearances));
  }
  // -1 means no appearance; it remains for ids that nothing below assigns, such as all of them
  // when the active part does not exist.
  table.slots.assign(ids, -1);
  if (app.edit_mode == EditMode::Assembly) {
    assembly_appearance_slots(*app.assembly, parts, base, table.slots);
    return table;
  }
  const std::size_t active = active_part(app);
  if (active >= parts.size()) return table;
  // The slots are written from the weakest claim to the strongest: part, then body, then face,
  // each overwriting the one before.
  std::fill(table.slots.begin(), table.slots.end(), static_cast<std::int32_t>(base[active]));
  const doc::Part& part = parts[active];
  const features::PartEvaluation* evaluation = app.evaluation.get();
  // Without an evaluation there are no face ranges or names to match overrides against, so every
  // face keeps the part's appearance.
  if (!evaluation) return table;
  auto mark_body = [&](doc::BodyId body, std::int32_t slot) {
    for (std::size_t b = 0; b < evaluation->bodies.size() && b < evaluation->body_face_ranges.size(); ++b) {
      if (evaluation->bodies[b].id != body) continue;
      const auto [start, end] = evaluation->body_face_ranges[b];
      // The range excludes its end and is also cut at the number of ids: faces 6 to 12 with ten
      // ids mark 6, 7, 8 and 9.
      for (std::uint64_t f = start; f < end && f < ids; ++f) table.slots[f] = slot;
    }
  };
  // All body overrides are applied before any face override, in separate passes, so a face's own
  // appearance wins wherever it stands in the list.
  for (std::size_t j = 0; j < part.appearances.size(); ++j)
    if (const auto* body = std::get_if<doc::appearance_target::Body>(&part.appearances[j].target))
      mark_body(body->value, static_cast<std::int32_t>(base[active] + 1 + j));
  // A face override whose face is no longer found in the current topology is skipped, and the face
  // set beneath it stays as it was.
  if (evaluation->snapshot)
    for (std::size_t j = 0; j < part.appearances.size(); ++j)
      if (const auto* face = std::get_if<doc::appearance_target::Face>(&part.appearances[j].target))
        if (auto f = features::find_face(evaluation->snapshot->topology, face->value); f && *f < ids)
          table.slots[*f] = static_cast<std::int32_t>(base[active] + 1 + j);
  // Faces still in the part's own appearance wear their body's colour: one copy of that appearance per
  // distinct colour.
  const std::int32_t own = static_cast<std::int32_t>(base[active]);
  std::vector<std::pair<doc::Color, std::int32_t>> variants;
  const std::vector<std::optional<doc::Color>> colors = face_body_colors(part, *evaluation);
  for (std::size_t f = 0; f < colors.size() && f < ids; ++f) {
    // Only faces still on the part's own slot take the body colour; one reached by an override
    // keeps that override's colour.
    if (!colors[f] || table.slots[f] != own) continue;
    // Two red bodies and a blue one add two copies, not three, and the red faces share a slot.
    auto same = std::find_if(variants.begin(), variants.end(), [&](const auto& v) { return v.first == *colors[f]; });
    if (same == variants.end()) {
      doc::Appearance variant = table.appearances[base[active]];
      variant.color = *colors[f];
      // Copies go at the end of the list, after every part's block, so the bases and the slots
      // already handed out stay valid.
      table.appearances.push_back(std::move(variant));
      same = variants.insert(variants.end(), {*colors[f], static_cast<std::int32_t>(table.appearances.size() - 1)});
    }
    table.slots[f] = same->second;
  }
  return table;
}

std::optional<raytrace::CollectedScene> collect_render_scene(AppState& app) {
  const render::Viewport& view = shown_viewport(app);
  if (!view.mesh) return std::nullopt;
  const auto& ids = view.mesh->triangle_faces;
  // Slots are indexed by face id, so the table needs the highest id plus one, not the number of
  // distinct ids: faces 0 and 3 alone need four slots. An empty mesh needs none.
  const std::size_t id_count = ids.empty() ? 0 : std::size_t{*std::max_element(ids.begin(), ids.end())} + 1;
  // The part view's mesh is not the part's bodies while another workspace shows its own meshes there.
  if (app.edit_mode != EditMode::Assembly && !view.show_model) return std::nullopt;
  AppearanceTable table = collect_part_appearances(app, id_count);
  // What the tree hides stays out of the picture, as it does in the view.
  return raytrace::collect_scene(scene_mesh(app, view.mesh), std::move(table.slots), view.hidden_faces,
                                 table.appearances, texture_map_lookup(app));
}

// Covers every part and override, not only what is on screen, and ignores the results: a texture
// that fails to load does not stop the render.
void load_appearance_textures(AppState& app) {
  for (const doc::Part& part : app.document->parts) {
    if (part.appearance && part.appearance->texture) (void)load_texture_maps(app, *part.appearance->texture);
    for (const doc::AppearanceOverride& o : part.appearances)
      if (o.appearance.texture) (void)load_texture_maps(app, *o.appearance.texture);
  }
}

// Starts from the camera of the view being shown, so the picture follows what the user sees; the
// document's render settings are applied on top.
raytrace::RenderCamera render_camera(const AppState& app) {
  const render::Camera& c = app.edit_mode == EditMode::Assembly ? app.assembly_viewport.camera : app.viewport.camera;
  const raytrace::ViewCamera view{
      {c.target[0], c.target[1], c.target[2]}, c.yaw, c.pitch, c.roll, c.distance, c.fov_y, c.orthographic};
  return raytrace::camera_from_viewport(view, app.document->render);
}

void start_render(AppState& app, const std::filesystem::path& output) {
  // A map still loading, or once failed, would be missing from the written picture.
  load_appearance_textures(app);
  auto collected = collect_render_scene(app);
  // Nothing has been halted or started yet, so a running canvas render survives this early return.
  if (!collected) {
    set_status(app.status, i18n::ui("Rien a rendre", "Nothing to render"), StatusKind::Warn);
    return;
  }
  const doc::RenderSettings& settings = app.document->render;
  // The limited values are the ones given to the job below; the document's own settings are not
  // changed.
  const raytrace::RenderSize size = raytrace::clamp_render_size(settings.width, settings.height, settings.passes);
  raytrace::RenderJobInput input{std::move(*collected), raytrace::trace_settings_from_render_settings(settings),
                                 output.string(),       render_camera(app),
                                 app.render->cache,     size.width,
                                 size.height,           size.passes,
                                 app.render->device,    app.render->gpu};
  halt_canvas_render(app.render_panel->canvas);
  // The title must be made before the input is moved into the job, which takes the output path
  // with it.
  const std::string title = raytrace::render_title(input.output_path);
  // The job owns its whole input, so later edits of the document do not reach a render in
  // progress. It moves that input onward and can therefore run only once. When the start succeeds,
  // the file task's cancel flag is remembered; after a refused start the earlier value stays.
  if (start_document_job(app, title, [input = std::move(input)](DocumentJobLink link) mutable {
        render_to_file_job(std::move(link), std::move(input));
      }))
    app.render->final_render = app.file_task->value().cancel;
}

// The file task slot is shared with other document jobs, so the render is recognised by its cancel
// flag being the same object. The test for a null flag keeps a task without one from matching an
// empty final_render.
bool final_render_running(const AppState& app) {
  const auto& slot = *app.file_task;
  return slot && slot->cancel && slot->cancel == app.render->final_render;
}

bool cancel_final_render(AppState& app) {
  if (!final_render_running(app)) return false;
  // The flag is raised before both references to it are dropped, since it is how the job learns
  // that it should stop.
  app.render->final_render->store(true);
  app.file_task->reset();
  app.render->final_render.reset();
  return true;
}

}  // namespace vx::app
