/*
 * Binary search finds one path and a linear scan lists a prefix, both over the same static table,
 * and the views handed out point into it without copying.
 */
#include "pennox/assets/embedded.hpp"

#include <algorithm>
#include <span>

#include "pennox/assets/embedded_table.hpp"

namespace vx::assets {
namespace {

std::span<const detail::RawFile> table() {
  return {detail::EMBEDDED_FILES, detail::EMBEDDED_FILE_COUNT};
}

EmbeddedFile file_of(const detail::RawFile& raw) {
  return {raw.path, std::string_view(raw.begin, static_cast<std::size_t>(raw.end - raw.begin))};
}

}  // namespace

std::optional<std::string_view> embedded_file(std::string_view path) {
  const auto files = table();
  const auto it = std::lower_bound(files.begin(), files.end(), path,
                                   [](const detail::RawFile& raw, std::string_view p) { return raw.path < p; });
  // lower_bound gives the first path not less than the asked one, so "fonts" can land on
  // "fonts/..."; only equality is a hit.
  if (it == files.end() || it->path != path) return std::nullopt;
  return file_of(*it).bytes;
}

std::vector<EmbeddedFile> embedded_files(std::string_view prefix) {
  std::vector<EmbeddedFile> out;
  for (const auto& raw : table()) {
    if (std::string_view(raw.path).starts_with(prefix)) out.push_back(file_of(raw));
  }
  return out;
}

}  // namespace vx::assets
