#pragma once
// The user's settings that outlive one run: preferences.json in the configuration folder. A missing file
// gives the defaults; a preference that does not read takes its default and is named to the caller; a
// failed write is never reported.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vx::persist {

// Reverses the direction of each axis of the 3D mouse.
struct SpaceMouseAxes {
  bool pan_x = false;
  bool pan_y = false;
  bool zoom = false;
  bool tilt = false;
  bool spin = false;
  bool roll = false;
  bool operator==(const SpaceMouseAxes&) const = default;
};

// Workspace key or ribbon tab name to an ordered list of command or item identifiers.
using NamedLists = std::map<std::string, std::vector<std::string>>;

// Members in the order the file writes them.
struct Preferences {
  bool orthographic = false;
  nlohmann::json appearance;  // the interface appearance settings as JSON; null when never set
  std::optional<std::string> language;
  std::optional<std::string> realistic_quality;
  std::optional<std::string> materials_dir;
  bool frame_rate = false;
  std::optional<bool> tablet;
  NamedLists tablet_pins;
  SpaceMouseAxes spacemouse;
  std::optional<bool> control;
  std::optional<float> ribbon_scale;
  NamedLists ribbon_order;
  std::optional<bool> update_check;
  std::optional<std::uint64_t> update_checked;  // seconds since 1970-01-01 00:00 UTC
  std::optional<std::string> update_skipped;
  std::optional<bool> log_panel;
  // MCP over HTTP without the bearer token, for clients that cannot send one; written only once chosen.
  std::optional<bool> mcp_http_open;
  // Bytes: larger documents and model files (STEP, IGES, STL) are refused before they are read. Both only
  // raise the built-in 2 GiB limits; written only once chosen.
  std::optional<std::uint64_t> document_size_limit;
  std::optional<std::uint64_t> model_file_size_limit;
  bool operator==(const Preferences&) const = default;
};

// The configuration folder joined with "preferences.json"; none without a configuration folder.
std::optional<std::filesystem::path> preferences_path();

// Strict reading: types as declared, a key given twice, trailing text or nesting deeper than 128 levels
// is an error (its text). Unknown keys are skipped; missing ones keep their defaults.
std::expected<Preferences, std::string> read_preferences(std::string_view text);

// Two-space indented JSON, keys in declaration order, no final line feed.
std::string preferences_text(const Preferences& prefs);

// Any failure (missing file, access error, bad UTF-8, bad JSON) gives the default record. A file that
// does not read whole is read preference by preference: each that does not read keeps its default and
// is named in `left_out` ("materials_dir : invalid type: ...").
Preferences load_preferences_at(const std::filesystem::path& path, std::vector<std::string>* left_out = nullptr);

// The one warning naming the preferences that took their defaults; empty when all read.
std::string preferences_left_out_text(const std::vector<std::string>& left_out);
Preferences load_preferences();

// Creates the missing folders and replaces the file atomically, so a crash mid-write never loses the
// stored settings. Failures are ignored.
void write_preferences(const std::filesystem::path& path, const Preferences& prefs);
void save_preferences(const Preferences& prefs);

// Re-reads the file, applies `change` and writes it back, so keys changed elsewhere in the meantime survive.
void update_preferences(const std::function<void(Preferences&)>& change);

// The ribbon scale in use: nearest multiple of 1/16 (half away from zero), clamped to [0.625, 2.0];
// 1.0 when absent or not finite.
float normalise_ribbon_scale(std::optional<float> scale);

// Only "en" exactly selects English.
bool prefers_english(const Preferences& prefs);

// Whether the automatic update check runs at start-up at time `now` (seconds since 1970): not switched off,
// VEXTREL_NO_UPDATE absent, and never checked, checked in the future, or at least a day ago.
bool update_check_due(const Preferences& prefs, std::uint64_t now);

// The document size limit the preferences ask for: the built-in one unless they raise it.
std::uint64_t document_size_limit_from(const Preferences& prefs);
// Sets the limit the document opener uses from the preferences.
void apply_document_size_limit(const Preferences& prefs);

}  // namespace vx::persist
