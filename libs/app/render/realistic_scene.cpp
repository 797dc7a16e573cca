/*
 * Builds the environment that the realistic view draws with and hands it to the visible viewport.
 * refresh_realistic_scene hashes the inputs, rebuilds the shared scene when the hash differs from
 * the stored one, then converts it with realistic_look for the renderer. The part and assembly
 * views share a single stored scene, so the edit mode is part of the hash. Any new input to the
 * build must also be added to realistic_scene_fingerprint, or the view keeps showing the old scene
 * after it changes.
 */
#include "app/render/realistic_scene.hpp"

#include <algorithm>
#include <string>

#include "app/render/render_collect.hpp"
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

// Writes eight bytes, lowest first, whatever the value: 258 becomes 02 01 and six zero bytes. The
// fixed width keeps neighbouring numbers from running into each other in the hashed text.
void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The first material id the scene lists none of; a part's face ids all count, so that every face
// shows the part's appearance.
std::uint32_t first_free_material(const AppState& app, const render::Viewport& view) {
  if (app.edit_mode == EditMode::Assembly) return static_cast<std::uint32_t>(app.assembly_material_base);
  std::uint32_t free = 0;
  // One past the highest id in use: mesh ids up to 4 give 5, and triangle faces up to 7 then raise
  // it to 8.
  if (!view.mesh_ids.empty()) free = *std::max_element(view.mesh_ids.begin(), view.mesh_ids.end()) + 1;
  if (view.mesh)
    for (std::uint32_t face : view.mesh->triangle_faces)
      if (face != 0xFFFFFFFFu) free = std::max(free, face + 1);
  return free;
}

}  // namespace

std::uint64_t realistic_scene_fingerprint(const AppState& app) {
  const render::Viewport& view = current_view(app);
  std::string bytes;
  bytes.push_back(app.edit_mode == EditMode::Assembly ? 1 : 0);
  // The evaluation and the mesh by their counters, not their addresses: the scene is not held with the
  // fingerprint, and a freed mesh's address may come back for another one while the view is not realistic.
  if (app.evaluation && app.evaluation->snapshot) put_u64(bytes, app.evaluations_stored);
  put_u64(bytes, view.mesh_generation);
  put_u64(bytes, active_part(app));
  bytes.push_back(static_cast<char>(app.realistic_quality));
  put_u64(bytes, material_library_generation(app));
  put_u64(bytes, app.textures ? materials::texture_library_generation(app.textures) : 0);
  // All parts are hashed, not just the active one, so editing another part's appearance also
  // causes a rebuild.
  for (const doc::Part& part : app.document->parts) {
    if (part.appearance) bytes += record::text_form(*part.appearance);
    bytes += record::text_form(part.appearances);
  }
  bytes += record::text_form(app.document->render);
  return record::text_hash(bytes);
}

void refresh_realistic_scene(AppState& app) {
  render::Viewport& view = current_view(app);
  // The stored scene and fingerprint are left alone here, so returning to the realistic mode with
  // unchanged inputs reuses them.
  if (view.display_mode != render::DisplayMode::Realistic || !view.mesh) return;
  const std::uint64_t fingerprint = realistic_scene_fingerprint(app);
  // The null test forces the first build even if the stored fingerprint happens to match.
  if (fingerprint != app.scene_fingerprint || !app.realistic_scene) {
    const std::uint32_t base = first_free_material(app, view);
    std::vector<doc::Appearance> appearances;
    // At least one slot exists even when the scene uses no ids. The zeros point to the first
    // appearance, which is what the assembly branch relies on.
    std::vector<std::int32_t> slots(std::max<std::uint32_t>(base, 1), 0);
    if (app.edit_mode != EditMode::Assembly && active_part(app) < app.document->parts.size()) {
      // Each face wears what the photoreal render gives it: its override, its body's, else the part's.
      AppearanceTable table = collect_part_appearances(app, slots.size());
      std::size_t own = 0;
      // Each earlier part takes one place for its own appearance plus one per override. With two
      // overrides on part 0 and none on part 1, part 2 starts at 3 + 1 = 4. This must match the
      // order in which collect_part_appearances fills its table.
      for (std::size_t p = 0; p < active_part(app); ++p) own += 1 + app.document->parts[p].appearances.size();
      // A negative slot means that no appearance was assigned, and falls back to the active part's
      // own.
      for (std::size_t f = 0; f < slots.size(); ++f)
        slots[f] = table.slots[f] < 0 ? static_cast<std::int32_t>(own) : table.slots[f];
      appearances = std::move(table.appearances);
    } else if (active_part(app) < app.document->parts.size()) {
      // In the assembly every material id of the scene shows the active part's appearance.
      appearances.push_back(raytrace::part_appearance(app.document->parts[active_part(app)]));
    }
    raytrace::RenderMaterials materials = raytrace::build_render_materials(appearances, texture_map_lookup(app));
    app.realistic_scene = std::make_shared<const raytrace::ViewportEnvironment>(raytrace::build_viewport_environment(
        app.document->render, std::move(slots), std::move(materials.materials), std::move(materials.map_sets),
        static_cast<std::uint8_t>(app.realistic_quality)));
    app.scene_fingerprint = fingerprint;
  }
  // Compares pointers, so the look is converted once per scene and view rather than on every call.
  // A view that was not shown during the rebuild picks up the scene here too.
  if (view.realistic_scene != app.realistic_scene) {
    view.realistic_scene = app.realistic_scene;
    view.look = std::make_shared<const render::LookSettings>(realistic_look(*app.realistic_scene));
  }
}

render::LookSettings realistic_look(const raytrace::ViewportEnvironment& scene) {
  render::LookSettings look;
  for (const raytrace::RenderMaterial& m : scene.materials) {
    render::RenderMaterial r;
    r.texture = m.map_set;
    r.color = {m.color.x, m.color.y, m.color.z};
    r.roughness = m.roughness;
    r.emission = m.emission;
    r.tile = m.pattern_size;
    // A finish number beyond the last one the renderer knows is drawn as plastic instead of being
    // cast to an invalid value.
    r.finish = m.finish <= static_cast<std::uint8_t>(render::Finish::Wood) ? static_cast<render::Finish>(m.finish)
                                                                          : render::Finish::Plastic;
    look.materials.push_back(r);
  }
  if (scene.map_sets) look.textures = *scene.map_sets;
  for (const auto& stop : scene.sky) look.sky.push_back({stop.x, stop.y, stop.z});
  for (const raytrace::TraceLight& l : scene.lights)
    look.lights.push_back({{l.direction.x, l.direction.y, l.direction.z}, l.cos_max, {l.radiance.x, l.radiance.y, l.radiance.z}});
  // In other background modes the look's background keeps its default.
  if (scene.background_mode == 1)
    look.background = render::Rgb{scene.background_color.x, scene.background_color.y, scene.background_color.z};
  std::vector<std::uint32_t> faces;
  faces.reserve(scene.slot_map.size());
  // The renderer's ids are unsigned, so a negative slot becomes 0xFFFFFFFF: slots 0, -1, 2 turn
  // into 0, 0xFFFFFFFF, 2.
  for (std::int32_t slot : scene.slot_map) faces.push_back(slot < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(slot));
  look.face_materials = std::make_shared<const std::vector<std::uint32_t>>(std::move(faces));
  look.exposure = scene.exposure;
  look.reflection = scene.reflection;
  look.aperture = scene.aperture;
  look.outdoor = scene.outdoor;
  look.ground = scene.ground;
  // Tags 0 to 3 convert directly to a quality; larger ones become Auto.
  look.quality = scene.tag <= 3 ? static_cast<render::RealisticQuality>(scene.tag) : render::RealisticQuality::Auto;
  return look;
}

}  // namespace vx::app
