/*
 * Finds the image for an icon name, looking first in a fixed table and then in the framework's
 * icon set. A name becomes an index into the table through a small per-thread memory of recent
 * lookups, and the same index picks the row with the icon's address and embedded drawing, so names
 * and rows must stay in one order. A painted icon and its optional overlay both take this path and
 * share one centred square. Menu rows go another way and get a framework icon's name from a
 * separate alias list.
 */
#include "gui/kit/app_icons.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "pennox/assets/embedded.hpp"

namespace vx::kit {
namespace {

// In table order: the touch and window icons, the tool icons, the freeform tools, the sketch glyphs.
constexpr std::array<std::string_view, APP_ICON_COUNT> NAMES = {
    "t-menu", "t-layers", "t-hand", "t-fit", "t-tablet", "t-desktop", "t-sliders", "t-share", "line",
    "fillet", "chamfer", "ellipse", "magnet", "slot", "polygon", "sweep", "loft", "pipe", "coil", "hole",
    "thicken", "press-pull", "draft", "split", "scale", "move", "mirror", "pattern-rect", "pattern-circ",
    "patch", "ruled", "surface-offset", "trim", "untrim", "extend", "stitch", "unstitch", "reverse-normal",
    "f-box", "f-bridge", "f-crease", "f-cylinder", "f-edit", "f-erase", "f-face", "f-fill", "f-flatten",
    "f-form", "f-insert-edge", "f-insert-point", "f-interpolate", "f-isolate", "f-loop", "f-match",
    "f-merge", "f-plane", "f-pull", "f-quadball", "f-repair", "f-ring", "f-slide", "f-sphere",
    "f-subdivide", "f-torus", "f-uncrease", "f-uniform", "f-weld", "g/ang-a", "g/ang-b", "g/axis-a",
    "g/blend-a", "g/blend-b", "g/brk-a", "g/brk-b", "g/coi-a", "g/coi-b", "g/col-a", "g/col-b", "g/conc-a",
    "g/conc-b", "g/constr-a", "g/constr-b", "g/dia-a", "g/dia-b", "g/dist-a", "g/dist-b", "g/eq-a",
    "g/eq-b", "g/fix-a", "g/fix-b", "g/hv-a", "g/hv-b", "g/len-a", "g/len-b", "g/ll-a", "g/ll-b", "g/mid-a",
    "g/mid-b", "g/offset-a", "g/offset-b", "g/par-a", "g/par-b", "g/perp-a", "g/perp-b", "g/ptl-a",
    "g/ptl-b", "g/pts-b", "g/rad-a", "g/rad-b", "g/ref-a", "g/ref-b", "g/sym-a", "g/sym-b", "g/tan-a",
    "g/tan-b"};

// Searched before the prefix rules in menu_icon_alias, so an entry here overrides them: "g/axis-a"
// gives "minus", while "g/dia-a", which has no entry, gives "ruler".
constexpr std::pair<std::string_view, std::string_view> MENU_ALIASES[] = {
    {"t-menu", "list"},
    {"t-layers", "layout-grid"},
    {"t-hand", "move-horizontal"},
    {"t-fit", "frame"},
    {"t-tablet", "rectangle-vertical"},
    {"t-desktop", "app-window"},
    {"t-sliders", "settings-2"},
    {"t-share", "share-2"},
    {"line", "minus"},
    {"g/axis-a", "minus"},
    {"g/constr-a", "minus"},
    {"g/constr-b", "minus"},
    {"fillet", "circle-dot"},
    {"ellipse", "circle-dot"},
    {"hole", "circle-dot"},
    {"g/pts-b", "circle-dot"},
    {"chamfer", "crop"},
    {"magnet", "grid-3x3"},
    {"slot", "square-dashed"},
    {"untrim", "square-dashed"},
    {"g/offset-a", "square-dashed"},
    {"g/offset-b", "square-dashed"},
    {"polygon", "shapes"},
    {"sweep", "route"},
    {"pipe", "route"},
    {"loft", "layout-panel-top"},
    {"draft", "layout-panel-top"},
    {"patch", "layout-panel-top"},
    {"ruled", "layout-panel-top"},
    {"surface-offset", "layout-panel-top"},
    {"extend", "layout-panel-top"},
    {"thicken", "layout-panel-top"},
    {"coil", "waves"},
    {"g/blend-a", "waves"},
    {"g/blend-b", "waves"},
    {"press-pull", "arrow-up"},
    {"reverse-normal", "arrow-down"},
    {"split", "scissors"},
    {"trim", "scissors"},
    {"g/brk-a", "scissors"},
    {"g/brk-b", "scissors"},
    {"scale", "zoom-in"},
    {"move", "move-up-right"},
    {"mirror", "between-horizontal-start"},
    {"pattern-rect", "grid-2x2"},
    {"pattern-circ", "rotate-cw"},
    {"stitch", "merge"},
    {"unstitch", "ungroup"},
};

// `svg` is empty when no embedded file exists under the icon's path; the name then counts as
// having no source of its own.
struct Row {
  std::string uri;
  std::optional<std::string_view> svg;
};

// Built on the first call and kept for the rest of the program; the language makes that first
// build happen once even when threads race for it.
const std::array<Row, APP_ICON_COUNT>& rows() {
  static const std::array<Row, APP_ICON_COUNT> table = [] {
    std::array<Row, APP_ICON_COUNT> out;
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
      const std::string name(NAMES[i]);
      out[i] = {"bytes://vextrel/" + name + ".svg", assets::embedded_file("icons/app/" + name + ".svg")};
    }
    return out;
  }();
  return table;
}

}  // namespace

std::span<const std::string_view> app_icon_names() { return NAMES; }

namespace {

// The table's index of a name, or NAMES.size(). Icons are asked for by name every frame, mostly through
// the same literals: the last answers are remembered by where the name lies and checked against it, so
// that a repeat costs one comparison rather than a walk through the table.
std::size_t app_icon_index(std::string_view name) {
  // `data` is an address to compare with and is never read through, since the caller's buffer may
  // be gone by the next lookup.
  struct Recent {
    const char* data = nullptr;
    std::uint8_t size = 0;
    std::array<char, 47> text{};  // the name as it was then: a miss has no table entry to check it by
    std::size_t index = 0;
  };
  // One set per thread, so lookups need no lock.
  thread_local std::array<Recent, 64> recent{};
  const auto at = reinterpret_cast<std::uintptr_t>(name.data());
  // Mixes the address with the length: address 0x1000 and 6 characters give 512 ^ 8 ^ 6 = 526,
  // slot 14 of 64. Names that meet in a slot replace one another, which costs a new walk but not a
  // wrong answer.
  Recent& slot = recent[((at >> 3) ^ (at >> 9) ^ name.size()) % recent.size()];
  // An unused slot holds a null address, size 0 and index 0; without the null test a
  // default-constructed view would match it and come back as "t-menu". The text is compared as
  // well because a reused buffer can hold another name of the same length.
  if (slot.data != nullptr && slot.data == name.data() && slot.size == name.size() &&
      std::string_view(slot.text.data(), slot.size) == name)
    return slot.index;
  // Stays at this value for an unknown name, and that miss is remembered too, so framework icons
  // asked for again skip the walk.
  std::size_t found = NAMES.size();
  for (std::size_t i = 0; i < NAMES.size(); ++i)
    if (NAMES[i] == name) {
      found = i;
      break;
    }
  // A name over 47 characters is not remembered and walks the table each time; the limit also
  // keeps the length within `size`'s eight bits.
  if (!name.empty() && name.size() <= slot.text.size()) {
    slot.data = name.data();
    slot.size = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), slot.text.begin());
    slot.index = found;
  }
  return found;
}

}  // namespace

// None both for a name outside the table and for a table name with no embedded drawing. The index
// must be tested first, as the miss value lies one past the last row.
std::optional<icons::IconSource> app_icon_source(std::string_view name) {
  const std::size_t i = app_icon_index(name);
  if (i == NAMES.size()) return std::nullopt;
  const Row& row = rows()[i];
  if (!row.svg) return std::nullopt;
  return icons::IconSource{row.uri, *row.svg};
}

// The framework gets the name unchanged, without the menu aliases.
icons::IconImage app_icon_image(std::string_view name, float side, pennox::Color tint) {
  if (auto source = app_icon_source(name)) return {*source, side, tint};
  return icons::icon_image(name, side, tint);
}

// The result is either a literal or the caller's own view, so an unaliased name must outlive its
// use.
std::string_view menu_icon_alias(std::string_view name) {
  for (const auto& [app, framework] : MENU_ALIASES) {
    if (app == name) return framework;
  }
  if (name.starts_with("f-")) return "shapes";
  if (name.starts_with("g/")) return "ruler";
  return name;
}

std::optional<pennox::Rect> icon_square(const pennox::Rect& rect) {
  // A degenerate or non-finite rectangle paints nothing rather than an image of no size or of any size;
  // every corner is checked, as std::min drops a NaN side.
  if (!std::isfinite(rect.x0) || !std::isfinite(rect.y0) || !std::isfinite(rect.x1) || !std::isfinite(rect.y1))
    return std::nullopt;
  // For a rectangle from (10, 20) to (50, 44) the side is 24 and the centre (30, 32), giving the
  // square (18, 20) to (42, 44).
  const float side = std::min(rect.x1 - rect.x0, rect.y1 - rect.y0);
  // Reversed corners give a negative side, and finite corners can still lie so far apart that both
  // differences overflow.
  if (!std::isfinite(side) || !(side > 0.0f)) return std::nullopt;
  const float cx = (rect.x0 + rect.x1) * 0.5f;
  const float cy = (rect.y0 + rect.y1) * 0.5f;
  return pennox::Rect{cx - side * 0.5f, cy - side * 0.5f, cx + side * 0.5f, cy + side * 0.5f};
}

// The order is the paint order: the overlay comes last and so lies on top.
std::vector<IconLayer> icon_layers(const pennox::Rect& rect, std::string_view icon, std::string_view overlay,
                                   pennox::Color tint, pennox::Color overlay_tint) {
  std::vector<IconLayer> layers;
  const auto square = icon_square(rect);
  if (!square) return layers;
  const float side = square->width();
  if (!icon.empty()) layers.push_back({app_icon_image(icon, side, tint), *square});
  if (!overlay.empty()) layers.push_back({app_icon_image(overlay, side, overlay_tint), *square});
  return layers;
}

}  // namespace vx::kit
