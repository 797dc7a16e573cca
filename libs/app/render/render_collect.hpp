#pragma once
// What the photoreal renders take from the application: the appearance of every triangle id of the shown
// view, the collected scene, the textures loaded ahead, the camera, and the final render to a PNG file
// as the document job.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/records/appearance_records.hpp"
#include "raytrace/render_scene.hpp"

namespace vx::app {

struct AppearanceTable {
  std::vector<doc::Appearance> appearances;
  std::vector<std::int32_t> slots;  // per triangle id; -1 where nothing is known
};

// Every part's appearance followed by its overrides' appearances; then a slot per triangle id below
// `ids`. In the part workspace the ids are the active part's faces: its own appearance, then its body
// overrides over their bodies' faces, then its face overrides (later overrides over earlier ones), and
// the faces left in the part's appearance take their body colour in a copy of it made once per colour. In
// the assembly they are the merged scene's faces, each wearing its component part's appearance or the
// part's override that covers it.
AppearanceTable collect_part_appearances(const AppState& app, std::size_t ids);

// The shown view's scene: its triangles with their appearances and the
// texture maps already loaded; none when there is nothing to draw.
std::optional<raytrace::CollectedScene> collect_render_scene(AppState& app);

// Loads the texture maps of every textured appearance of the document on the calling thread.
void load_appearance_textures(AppState& app);

// The render camera of the shown view with the document's depth of field.
raytrace::RenderCamera render_camera(const AppState& app);

// The final render of the shown view to `output` at the document's size and passes, as the document
// job ("Rendu de <file>"); "Rien a rendre" / "Nothing to render" (Warn) when nothing is shown. Every
// textured appearance's maps are loaded first, on the calling thread, a failed one tried again.
void start_render(AppState& app, const std::filesystem::path& output);

// The document job slot holds the final render that start_render started.
bool final_render_running(const AppState& app);
// Tells that render to stop and empties the slot; false when no final render runs.
bool cancel_final_render(AppState& app);

}  // namespace vx::app
