#pragma once
// Where a textured appearance's library material stands, as the render panel shows it beside the
// material: read from the texture cache without starting a load.
#include <cstdint>
#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/records/appearance_records.hpp"

namespace vx::app {

struct LibraryStatus {
  enum class Kind : std::uint8_t { NoFolder = 0, Loading = 1, Ready = 2, Failed = 3 };
  Kind kind = Kind::NoFolder;
  std::string text;  // the load's error, for Failed
  bool operator==(const LibraryStatus&) const = default;
};

// NoFolder without a library folder; otherwise Ready or Failed as the cache holds the material, and
// Loading while it is pending, not asked for yet, or the cache is broken.
LibraryStatus library_material_status(const AppState& app, const doc::AppearanceTexture& texture);

}  // namespace vx::app
