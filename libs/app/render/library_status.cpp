/*
 * Reports how far a library material has got by looking it up in the shared texture cache under
 * its file and material name. The answer starts as Loading and changes only when a cache entry
 * proves otherwise.
 */
#include "app/render/library_status.hpp"

#include <variant>

#include "app/settings/material_library.hpp"
#include "materials/library_jobs.hpp"

namespace vx::app {

LibraryStatus library_material_status(const AppState& app, const doc::AppearanceTexture& texture) {
  if (!app.material_library->folder) return {};
  LibraryStatus status{LibraryStatus::Kind::Loading, {}};
  if (!app.textures) return status;
  // Held until the function returns, because the iterator and the failure text read below point
  // into the locked cache.
  auto lock = app.textures->lock();
  if (!lock) return status;
  const auto it = (*lock)->entries.find({texture.file, texture.material});
  if (it == (*lock)->entries.end()) return status;
  if (std::holds_alternative<materials::texture_entry::Loaded>(it->second)) status.kind = LibraryStatus::Kind::Ready;
  if (const auto* failed = std::get_if<materials::texture_entry::Failed>(&it->second))
    status = {LibraryStatus::Kind::Failed, failed->text};
  return status;
}

}  // namespace vx::app
