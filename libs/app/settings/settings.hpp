#pragma once
// The user's switches while the program runs: language, realistic quality, projection, touch layouts
// and the appearance settings. Each changes the state, then the one preference member it stands for;
// only a state built with a window writes preferences.json.
#include <functional>

#include "app/state/app_state.hpp"

namespace vx::app {

// Loads preferences.json (a file that exists but does not read is first kept aside as
// "preferences.json.unreadable", so the user's other settings are not lost), changes one member and
// writes the whole record back. Nothing without `persist_preferences` or a configuration folder.
void update_preference(const AppState& app, const std::function<void(persist::Preferences&)>& change);

// Both language flags; when the language changed, every part state is marked for a full rebuild and the
// active part is rebuilt at once. The preference is written in any case.
void set_language(AppState& app, bool english);
void set_realistic_quality(AppState& app, RealisticQuality quality);
void set_orthographic(AppState& app, bool orthographic);
// The tablet interface on or off, stored in the preferences; on hides the browser and the inspector.
void set_tablet_mode(AppState& app, bool on);
// The state change of `set_tablet_mode` without the preference write (start-up).
void apply_touch_layouts(AppState& app, bool on);

// Per frame: when `settings` differ from `stored_settings`, copies them and writes `appearance`.
// True when they differed.
bool save_appearance_settings(AppState& app);

}  // namespace vx::app
