#include "app/render/realistic_scene.hpp"

#include <algorithm>
#include <string>

#include "app/settings/material_library.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "materials/library_jobs.hpp"
#include "raytrace/render_scene.hpp"
#include "record/record.hpp"
#include "record/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

render::Viewport& current_view(AppState& app) {
  return app.edit_mode == EditMode::Assembly ? app.assembly_viewport : app.viewport;
}
const render::Viewport& current_view(const AppState& app) {
  return app.edit_mode == EditMode::Assembly ? app.assembly_viewport : app.viewport;
}

void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint64_t identity(const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// The first material id the scene lists none of.
std::uint32_t first_free_material(const AppState& app, const render::Viewport& view) {
  if (app.edit_mode == EditMode::Assembly) return static_cast<std::uint32_t>(app.assembly_material_base);
  if (view.mesh_ids.empty()) return 0;
  return *std::max_element(view.mesh_ids.begin(), view.mesh_ids.end()) + 1;
}

}  // namespace

std::uint64_t realistic_scene_fingerprint(const AppState& app) {
  const render::Viewport& view = current_view(app);
  std::string bytes;
  bytes.push_back(app.edit_mode == EditMode::Assembly ? 1 : 0);
  if (app.evaluation && app.evaluation->snapshot) put_u64(bytes, identity(app.evaluation->snapshot.get()));
  put_u64(bytes, identity(view.mesh.get()));
  put_u64(bytes, active_part(app));
  bytes.push_back(static_cast<char>(app.realistic_quality));
  put_u64(bytes, material_library_generation(app));
  put_u64(bytes, app.textures ? materials::texture_library_generation(app.textures) : 0);
  for (const doc::Part& part : app.document->parts) {
    if (part.appearance) bytes += record::text_form(*part.appearance);
    bytes += record::text_form(part.appearances);
  }
  bytes += record::text_form(app.document->render);
  return record::text_hash(bytes);
}

void refresh_realistic_scene(AppState& app) {
  render::Viewport& view = current_view(app);
  if (view.display_mode != render::DisplayMode::Realistic || !view.mesh) return;
  const std::uint64_t fingerprint = realistic_scene_fingerprint(app);
  if (fingerprint != app.scene_fingerprint || !app.realistic_scene) {
    const std::uint32_t base = first_free_material(app, view);
    // Every material id of the scene shows the active part's appearance.
    std::vector<doc::Appearance> appearances;
    if (active_part(app) < app.document->parts.size())
      appearances.push_back(raytrace::part_appearance(app.document->parts[active_part(app)]));
    raytrace::RenderMaterials materials = raytrace::build_render_materials(appearances, texture_map_lookup(app));
    std::vector<std::int32_t> slots(std::max<std::uint32_t>(base, 1), 0);
    app.realistic_scene = std::make_shared<const raytrace::ViewportEnvironment>(raytrace::build_viewport_environment(
        app.document->render, std::move(slots), std::move(materials.materials), std::move(materials.map_sets),
        static_cast<std::uint8_t>(app.realistic_quality)));
    app.scene_fingerprint = fingerprint;
  }
  view.realistic_scene = app.realistic_scene;
}

}  // namespace vx::app
