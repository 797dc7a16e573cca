#pragma once
// The framework's icon set: 197 line icons named by short lower-case names ("save", "chevron-down"), their
// SVG documents compiled into the program. Widgets never fail on a name: an unknown one shows
// "circle-help".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pennox/core/geometry.hpp"

namespace vx::icons {

inline constexpr std::size_t ICON_COUNT = 197;
// The longest name, "between-horizontal-start".
inline constexpr std::size_t ICON_NAME_MAX = 24;
inline constexpr std::string_view FALLBACK_ICON = "circle-help";

// What the texture cache needs to load an icon: the URI its textures are cached under
// ("bytes://lucide/save.svg") and the SVG document. Both are static; nothing is copied.
struct IconSource {
  std::string_view uri;
  std::string_view svg;
};

// The 197 names in ascending byte order.
std::span<const std::string_view> icon_names();

// The SVG document of a listed name; none for any other name (exact, case-sensitive).
std::optional<std::string_view> icon_svg(std::string_view name);

// The source of a listed name, or none.
std::optional<IconSource> icon_source(std::string_view name);

// The source of the name, else of "circle-help"; the program stops if even that one is missing.
IconSource icon_source_or_fallback(std::string_view name);
// How many times a name that is not listed was drawn as "circle-help" since start-up: a test's way to see
// that the icons a panel names all exist.
std::uint64_t fallback_count();

// An icon as a widget draws it: a size × size square in points, every white texel multiplied by the tint
// (a palette colour).
struct IconImage {
  IconSource source;
  float size = 0.0f;
  pennox::Color tint = pennox::kWhite;
};

// The image of the name with the "circle-help" fallback.
IconImage icon_image(std::string_view name, float size, pennox::Color tint);

}  // namespace vx::icons
