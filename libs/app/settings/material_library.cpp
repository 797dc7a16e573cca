/*
 * Keeps the material library in step with the chosen folder and gives access to the texture maps
 * of its materials. A load empties the state and starts a scan thread; nothing of its answer shows
 * until poll_material_library takes it from the channel. Texture maps live apart, in a cache
 * shared with other threads behind a lock, and are reached either through the non-blocking lookup
 * or through the blocking load_texture_maps. The library and the cache each have a generation
 * counter, raised when their contents change, so that users can tell when to look again.
 */
#include "app/settings/material_library.hpp"

#include <fmt/format.h>

#include "app/log/operation_log.hpp"
#include "app/settings/settings.hpp"
#include "jobs/guarded.hpp"
#include "materials/library.hpp"
#include "materials/library_jobs.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "persist/preferences.hpp"

namespace vx::app {

namespace {

// Every map loaded so far belongs to the folder being left; a load still running finds its entry gone
// and drops its work.
void forget_texture_maps(AppState& app) {
  if (!app.textures) return;
  // When the lock cannot be had, the cache is left as it is and its generation does not move.
  if (auto lock = app.textures->lock()) {
    (*lock)->entries.clear();
    ++(*lock)->generation;
  }
}

}  // namespace

void start_material_library_load(AppState& app, std::filesystem::path folder) {
  MaterialLibraryState& library = *app.material_library;
  // Copied, since the parameter itself is moved into the scan below.
  library.folder = folder;
  // The old listing goes at once: until the scan answers, the library is empty, not the previous folder.
  library.scan.reset();
  library.materials.clear();
  library.passed_over.clear();
  // Raised here for the emptying and once more when a poll takes the listing: from 4, a load goes
  // to 5 and then to 6.
  ++library.generation;
  forget_texture_maps(app);
  if (!app.textures) app.textures = materials::new_texture_library();
  auto scan = materials::start_library_scan(std::move(folder), app.textures);
  // Without a thread `scan` stays empty, so the library counts as not loading rather than as
  // loading for ever.
  if (scan) library.scan = std::move(*scan);
}

bool poll_material_library(AppState& app, bool wait) {
  MaterialLibraryState& library = *app.material_library;
  if (!library.scan) return false;
  auto listing = wait ? library.scan->recv() : library.scan->try_recv();
  // Empty means the scan is still running, so the receiver is kept for the next poll; any other
  // error means no listing will come.
  if (!listing && listing.error() == jobs::RecvError::Empty) return false;
  library.scan.reset();
  if (!listing) return false;  // the scan thread ended without an answer
  // Only the MaterialLibrary part is moved out here, which leaves passed_over intact for the next
  // line.
  library.materials = std::move(static_cast<materials::MaterialLibrary&>(*listing));
  library.passed_over = std::move(listing->passed_over);
  for (const std::string& line : library.passed_over)
    log_operation("Materiaux", fmt::format("{}{}", i18n::ui("passe : ", "passed over: "), line));
  ++library.generation;
  return true;
}

// Stays true after the scan thread has finished, until a poll collects the result.
bool material_library_loading(const AppState& app) { return app.material_library->scan.has_value(); }

std::uint64_t material_library_generation(const AppState& app) { return app.material_library->generation; }

// The returned function holds its own copies of the cache handle and the folder, not a reference
// to the state, so one made before a change of folder goes on asking for the old folder: fetch a
// new one after the change.
std::function<materials::SharedMapSet(const doc::AppearanceTexture&)> texture_map_lookup(const AppState& app) {
  return [library = app.textures,
          folder = app.material_library->folder](const doc::AppearanceTexture& texture) -> materials::SharedMapSet {
    if (!library || !folder) return nullptr;
    auto entry = materials::request_texture_maps(library, *folder, {texture.file, texture.material});
    if (!entry) return nullptr;
    // An entry that is pending or failed gives null just as a missing one does; the caller cannot
    // tell them apart.
    const auto* loaded = std::get_if<materials::texture_entry::Loaded>(&*entry);
    return loaded ? loaded->maps : nullptr;
  };
}

void set_material_folder(AppState& app, std::optional<std::filesystem::path> folder) {
  MaterialLibraryState& library = *app.material_library;
  if (folder) {
    start_material_library_load(app, *folder);
  } else {
    // The same emptying as at the start of a load, but with no scan to follow. Dropping the
    // receiver keeps a listing still under way from filling the library again.
    forget_texture_maps(app);
    library.folder.reset();
    library.scan.reset();
    library.materials.clear();
    library.passed_over.clear();
    ++library.generation;
  }
  update_preference(app, [&](persist::Preferences& p) {
    p.materials_dir = folder ? std::optional<std::string>(persist::path_text(*folder)) : std::nullopt;
  });
  set_status_owned(app.status,
                   folder ? fmt::format("{}{}", i18n::ui("Dossier de materiaux : ", "Material folder: "),
                                        persist::path_text(*folder))
                          : std::string(i18n::ui("Dossier de materiaux oublie", "Material folder forgotten")),
                   StatusKind::Neutral);
}

std::expected<materials::SharedMapSet, std::string> load_texture_maps(AppState& app,
                                                                      const doc::AppearanceTexture& texture) {
  const MaterialLibraryState& library = *app.material_library;
  if (!library.folder)
    return std::unexpected(
        std::string(i18n::ui("aucun dossier de materiaux n'est choisi", "no material folder is chosen")));
  if (!app.textures) app.textures = materials::new_texture_library();
  const std::string poisoned = "poisoned lock: another task failed inside";
  const materials::TextureKey key{texture.file, texture.material};
  {
    // Held only for the look-up: the block ends before the files are read, so other threads can
    // use the cache during a slow load.
    auto lock = app.textures->lock();
    if (!lock) return std::unexpected(poisoned);
    const auto found = (*lock)->entries.find(key);
    if (found != (*lock)->entries.end())
      if (const auto* loaded = std::get_if<materials::texture_entry::Loaded>(&found->second)) return loaded->maps;
  }
  // Absent, still loading elsewhere or failed before (the file may have been mended since): loaded here,
  // outside the lock, and stored over whatever the entry holds by then.
  auto read = materials::load_library_material(*library.folder / key.document, key.name, *library.folder);
  auto lock = app.textures->lock();
  if (!lock) return std::unexpected(poisoned);
  // Raised for a failure as well, since the entry changes either way, and under the same lock as
  // the entry, so that nobody holding the lock sees one without the other.
  ++(*lock)->generation;
  if (!read) {
    (*lock)->entries.insert_or_assign(key, materials::texture_entry::Failed{read.error()});
    return std::unexpected(std::move(read.error()));
  }
  // The cache and the caller share this one set, const because other threads may be reading it; it
  // outlives a clearing of the cache for as long as someone holds it.
  auto maps = std::make_shared<const materials::MapSet>(std::move(*read));
  (*lock)->entries.insert_or_assign(key, materials::texture_entry::Loaded{maps});
  return maps;
}

}  // namespace vx::app
