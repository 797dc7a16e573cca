#pragma once
// The application's MaterialX library: the folder it was loaded from, its materials once the scan
// thread has listed them, and a counter that every finished load raises (the realistic scene and the
// render panel compare it).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/records/appearance_records.hpp"
#include "jobs/channel.hpp"
#include "materials/library.hpp"

namespace vx::app {

struct MaterialLibraryState {
  std::optional<std::filesystem::path> folder;
  std::optional<jobs::Receiver<materials::LibraryScan>> scan;  // present while loading
  materials::MaterialLibrary materials;
  std::vector<std::string> passed_over;  // by the last scan, "{path} : {why}"
  std::uint64_t generation = 0;
};

// (Re)loads the library from the folder on a thread of its own: the listing and the texture maps loaded
// so far are dropped at once (both raise their generation), and the state is loading until a poll takes
// the new listing. A thread that cannot start leaves the library empty.
void start_material_library_load(AppState& app, std::filesystem::path folder);
// Takes a finished listing without waiting; true when it did. `wait` blocks until the scan has ended.
bool poll_material_library(AppState& app, bool wait = false);
bool material_library_loading(const AppState& app);
std::uint64_t material_library_generation(const AppState& app);

// The loaded maps of a library texture for the renderers; none while they load (the load, started
// here on its own thread, raises the texture cache's generation) or without a folder.
std::function<materials::SharedMapSet(const doc::AppearanceTexture&)> texture_map_lookup(const AppState& app);

// Changes the library folder: loads it again (none forgets it and empties the library), forgets the
// texture maps loaded from the previous folder, stores the folder in the preferences and says so on the
// status line: "Dossier de materiaux : <folder>" / "Material folder: <folder>", or "Dossier de
// materiaux oublie" / "Material folder forgotten".
void set_material_folder(AppState& app, std::optional<std::filesystem::path> folder);

// The texture maps of a library material, loaded on the calling thread into the shared cache unless
// they are loaded already (a failed or still pending entry is loaded again and replaced): "aucun dossier
// de materiaux n'est choisi" / "no material folder is chosen" without a folder, "poisoned lock: another
// task failed inside" once the cache broke, else the loader's text.
std::expected<materials::SharedMapSet, std::string> load_texture_maps(AppState& app,
                                                                      const doc::AppearanceTexture& texture);

}  // namespace vx::app
