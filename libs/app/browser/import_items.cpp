/*
 * Answers the item names of an import from the kept copy, and asks the import cache again when the
 * path, format, options or cache generation differ.
 */
#include "app/browser/import_items.hpp"

#include "kernel/adapter/import_cache.hpp"

namespace vx::app {

const std::optional<std::vector<std::string>>& import_item_names(ImportItems& kept, const doc::ImportFeature& import) {
  const std::uint64_t generation = kernel::adapter::import_cache_generation();
  if (kept.read && kept.path == import.path && kept.format == import.format && kept.options == import.options &&
      kept.generation == generation)
    return kept.names;
  // Other options of the same file: its last names stand until the read under the new ones comes in.
  std::optional<std::vector<std::string>> earlier;
  // Moved out before `kept` is overwritten below. While a tolerance is dragged from 0.1 to 0.2 to
  // 0.3 with no read coming in, the names of 0.1 pass from `names` to `earlier`, then from
  // `earlier` to `earlier`.
  if (kept.read && kept.path == import.path && kept.format == import.format)
    earlier = kept.options != import.options && kept.names ? std::move(kept.names) : std::move(kept.earlier);
  // Marked read even if the cache has nothing yet, so the question is repeated only after a
  // change.
  kept = {import.path, import.format, import.options, generation, true, std::nullopt, std::move(earlier)};
  const auto format = import.format == doc::FileFormat::Iges  ? kernel::traits::FileFormat::Iges
                      : import.format == doc::FileFormat::Stl ? kernel::traits::FileFormat::Stl
                                                              : kernel::traits::FileFormat::Step;
  auto names = kernel::adapter::cached_body_names(import.path, format, {import.options.heal, import.options.tolerance});
  if (!names) return kept.names;
  for (std::size_t i = 0; i < names->size(); ++i)
    if ((*names)[i].empty()) (*names)[i] = "#" + std::to_string(i);
  kept.names = std::move(names);
  kept.earlier.reset();
  return kept.names;
}

}  // namespace vx::app
