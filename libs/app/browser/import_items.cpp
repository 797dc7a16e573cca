#include "app/browser/import_items.hpp"

#include <filesystem>
#include <system_error>

#include "kernel/adapter/import_cache.hpp"

namespace vx::app {

const std::optional<std::vector<std::string>>& import_item_names(ImportItems& kept, const doc::ImportFeature& import) {
  std::error_code error;
  const std::filesystem::path path(import.path);
  const auto time = std::filesystem::last_write_time(path, error);
  const std::int64_t stamp = error ? 0 : static_cast<std::int64_t>(time.time_since_epoch().count());
  std::uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
  if (error) size = 0;
  if (kept.read && kept.path == import.path && kept.format == import.format && kept.options == import.options &&
      kept.stamp == stamp && kept.size == size)
    return kept.names;
  kept = {import.path, import.format, import.options, stamp, size, true, std::nullopt};
  const auto format = import.format == doc::FileFormat::Iges  ? kernel::traits::FileFormat::Iges
                      : import.format == doc::FileFormat::Stl ? kernel::traits::FileFormat::Stl
                                                              : kernel::traits::FileFormat::Step;
  const auto summary =
      kernel::adapter::import_bodies(import.path, format, {import.options.heal, import.options.tolerance}, {});
  if (!summary) return kept.names;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < summary->bodies.size(); ++i)
    names.push_back(summary->bodies[i].name.empty() ? "#" + std::to_string(i) : summary->bodies[i].name);
  kept.names = std::move(names);
  return kept.names;
}

}  // namespace vx::app
