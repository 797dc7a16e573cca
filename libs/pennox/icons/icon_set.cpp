/*
 * Resolves icon names to embedded SVG documents and to the URIs their textures are cached under. A
 * name is turned into its index in a sorted compile-time list, first through a small per-thread
 * memory of recent names, then by binary search; that index selects a row of a table built on
 * first use. Lookups report an unknown name as none, and the fallback layer above them counts the
 * miss and substitutes FALLBACK_ICON. The views handed out point into static data, so callers may
 * keep them while the program runs.
 */
#include "pennox/icons/icon_set.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/fatal.hpp"
#include "pennox/assets/embedded.hpp"

namespace vx::icons {
namespace {

// In ascending byte order.
constexpr std::array<std::string_view, ICON_COUNT> NAMES = {
    "activity", "align-center", "align-center-horizontal", "align-end-horizontal", "align-left",
    "align-right", "align-start-horizontal", "app-window", "archive", "archive-restore", "arrow-down",
    "arrow-down-a-z", "arrow-down-to-line", "arrow-down-z-a", "arrow-left", "arrow-right",
    "arrow-right-left", "arrow-up", "audio-waveform", "axis-3d", "banknote", "baseline",
    "between-horizontal-start", "bold", "book-a", "book-open", "calculator", "calendar", "car", "chart-bar",
    "chart-column", "chart-line", "chart-pie", "chart-scatter", "check", "chevron-down", "chevron-left",
    "chevron-right", "chevron-up", "circle-check", "circle-dot", "circle-gauge", "circle-help",
    "clipboard-list", "clipboard-paste", "clock", "columns-3", "copy", "copy-minus", "corner-down-right",
    "corner-left-up", "crop", "crosshair", "decimals-arrow-left", "decimals-arrow-right", "download",
    "ellipsis", "eraser", "eye", "eye-off", "file", "file-archive", "file-code", "file-cog", "file-down",
    "file-lock", "file-pen-line", "file-plus", "file-text", "film", "filter", "fingerprint", "flag",
    "folder", "folder-git-2", "folder-open", "folder-plus", "frame", "gauge", "git-compare-arrows", "globe",
    "grid-2x2", "grid-3x3", "group", "hard-drive", "hash", "highlighter", "history", "house", "image",
    "indent-decrease", "indent-increase", "info", "italic", "key-round", "keyboard", "languages",
    "layout-grid", "layout-panel-top", "link", "list", "list-filter", "list-ordered", "loader-circle",
    "lock", "log-out", "map", "map-pin", "merge", "message-square", "minus", "moon", "mountain",
    "move-horizontal", "move-up-right", "music", "omega", "paint-bucket", "paintbrush", "palette",
    "panel-bottom", "panel-left", "panel-left-open", "panel-right", "panel-top", "pause", "pencil",
    "pencil-ruler", "percent", "pilcrow-left", "pin", "play", "plug", "plus", "printer",
    "rectangle-vertical", "redo-2", "replace", "rotate-3d", "rotate-ccw-square", "rotate-cw", "route",
    "ruler", "satellite-dish", "save", "scissors", "search", "separator-horizontal", "settings",
    "settings-2", "shapes", "share-2", "sheet", "shield-alert", "shield-check", "shield-x", "sigma",
    "snowflake", "sparkles", "spell-check", "square", "square-check", "square-dashed", "square-function",
    "square-minus", "square-sigma", "star", "sticky-note", "strikethrough", "sun", "sun-moon", "sunrise",
    "swatch-book", "table", "table-2", "table-cells-merge", "table-properties", "tag", "terminal",
    "text-cursor-input", "timer", "trash-2", "trending-up", "triangle-alert", "type", "underline", "undo-2",
    "ungroup", "unlock", "unplug", "video", "waves", "waypoints", "wrap-text", "x", "zoom-in", "zoom-out"};

// Strict ordering also rules out duplicates. A list shorter than ICON_COUNT would end in empty
// names, which fail here too, so adding or removing an icon means changing the count and keeping
// the order.
static_assert([] {
  for (std::size_t i = 1; i < NAMES.size(); ++i)
    if (!(NAMES[i - 1] < NAMES[i])) return false;
  for (const auto name : NAMES)
    if (name.empty() || name.size() > ICON_NAME_MAX) return false;
  return true;
}());

// One row per name: the URI the textures are cached under and the embedded document, resolved once.
struct Row {
  // Owned here because IconSource only views it; the row must stay in place as long as such views
  // are in use.
  std::string uri;
  std::optional<std::string_view> svg;
};

struct Table {
  std::array<Row, ICON_COUNT> rows;
};

// Built once, at the first call; the language makes concurrent first callers wait for it. The rows
// follow the order of NAMES, so an index from `index_of` fits both.
const Table& table() {
  static const Table t = [] {
    Table out;
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
      const std::string name(NAMES[i]);
      out.rows[i] = {"bytes://lucide/" + name + ".svg", assets::embedded_file("icons/lucide/" + name + ".svg")};
    }
    return out;
  }();
  return t;
}

// The names are sorted (checked above): a binary search, as every icon drawn asks each frame.
// The names asked last are remembered by where they lie (mostly literals, asked every frame), checked
// against the name found then, so that a repeat costs one comparison.
std::optional<std::size_t> index_of(std::string_view name) {
  // Names that cannot be listed leave early. This also ensures that a name compared with the slots
  // below has a non-null address, so that an unused slot never matches.
  if (name.empty() || name.size() > ICON_NAME_MAX) return std::nullopt;
  struct Recent {
    const char* data = nullptr;
    std::size_t index = 0;
  };
  // One memory per thread, so reading and replacing slots needs no lock.
  thread_local std::array<Recent, 64> recent{};
  const auto at = reinterpret_cast<std::uintptr_t>(name.data());
  // Mixes two parts of the address to spread nearby literals: address 0x1000 gives 0x200 ^ 0x8 =
  // 520, and 520 % 64 is slot 8.
  Recent& slot = recent[((at >> 3) ^ (at >> 9)) % recent.size()];
  // The address alone is not enough: a reused buffer may hold another text, and a view of
  // "arrow-down" can start where "arrow-down-a-z" does.
  if (slot.data == name.data() && NAMES[slot.index] == name) return slot.index;
  const auto it = std::lower_bound(NAMES.begin(), NAMES.end(), name);
  // Unknown names are not remembered, so each request for one repeats the search.
  if (it == NAMES.end() || *it != name) return std::nullopt;
  slot = {name.data(), static_cast<std::size_t>(it - NAMES.begin())};
  return slot.index;
}

}  // namespace

std::span<const std::string_view> icon_names() { return NAMES; }

// None can mean two things: the name is not listed, or it is listed but no document was found for
// it when the table was built.
std::optional<std::string_view> icon_svg(std::string_view name) {
  const auto i = index_of(name);
  if (!i) return std::nullopt;
  return table().rows[*i].svg;
}

std::optional<IconSource> icon_source(std::string_view name) {
  const auto i = index_of(name);
  if (!i) return std::nullopt;
  // The second lookup of the same name is the remembered one: a single comparison.
  const std::optional<std::string_view> svg = icon_svg(name);
  if (!svg) return std::nullopt;
  return IconSource{table().rows[*i].uri, *svg};
}

namespace {
// A plain tally that orders no other data, so relaxed access is enough.
std::atomic<std::uint64_t> fallbacks{0};
}  // namespace

std::uint64_t fallback_count() { return fallbacks.load(std::memory_order_relaxed); }

IconSource icon_source_or_fallback(std::string_view name) {
  if (auto source = icon_source(name)) return *source;
  // Counts calls, not distinct names: an unknown icon drawn in ten frames adds ten. A listed name
  // without a document counts as well.
  fallbacks.fetch_add(1, std::memory_order_relaxed);
  if (auto source = icon_source(FALLBACK_ICON)) return *source;
  jobs::fatal_error("circle-help est embarquée");
}

// The size and the tint are passed on unchecked; only the name is resolved here.
IconImage icon_image(std::string_view name, float size, pennox::Color tint) {
  return {icon_source_or_fallback(name), size, tint};
}

}  // namespace vx::icons
