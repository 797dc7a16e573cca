#pragma once
// The command bar's left part (brand, File menu, the editing mode's undo and redo, what is edited, the
// Form editor's finish buttons or the model commands) and the status bar's text of the editing mode.
// Both act on the state at once.
#include <cstdint>
#include <string_view>

#include "app/state/app_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::chrome {

void command_bar(app::AppState& app, pennox::Ui& bar);

// The editing mode's status text in its kind's colour: the sketch's, the 3D sketch's, the Form's or the
// assembly's line (the Part and Drawing modes show the application's timed message instead, which the
// caller draws).
void editor_status_text(const app::AppState& app, pennox::Ui& row);

// One large row of the File menu: 52 points high, the 22-point icon, the title in Geist-Medium 15 and the
// hint (none when empty) at the right end in the caller's colour (the File menu's secondary text, the tablet
// drawer's muted text); the row's response.
pennox::Response file_menu_entry(pennox::Ui& ui, std::string_view icon, std::string_view title, std::string_view hint,
                                 pennox::Color hint_colour);

// The File menu's body: the rows of the File menu with their icons and shortcuts, then the recent files.
// A chosen row is carried out; true then.
// Which rows of the file menu: all of them, the commands alone, or the recent files alone (the tablet
// drawer lists them after its settings).
enum class FileMenuPart : std::uint8_t { All, Commands, Recents };
bool file_menu_contents(app::AppState& app, pennox::Ui& menu, FileMenuPart part = FileMenuPart::All);

}  // namespace vx::gui::chrome
