#pragma once
// The operation log at the bottom of the window: a header with the log file's path (a click copies it),
// the buttons that hide the panel and empty the list, and the entries, of which only the rows in view
// are read from the log and drawn.
#include "app/log/operation_log.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::chrome {

// The entries' rows: the style's control height and 16 px of air, so that a touch style's taller
// controls give taller rows.
float log_row_height(const pennox::Ui& ui);

// The header row; `hide` is set by the "x" button. The eraser empties the log's memory at once.
void log_header(pennox::Ui& ui, bool& hide);
void log_header_buttons(pennox::Ui& ui, bool& hide);
// One entry: its time, its category and its text, with " (x3)" for an entry seen three times.
void log_row(pennox::Ui& ui, const app::OperationLogEntry& entry);
std::string log_row_text(const app::OperationLogEntry& entry);

// The panel, while `log_panel_visible` is set. Hiding it clears the flag and stores the choice in the
// preferences, so that the next start keeps it hidden.
void operation_log_panel(app::AppState& app, pennox::Ui& root);
// At the frame's end: an entry logged after the panel was drawn (a click in the view, a job) asks for the
// frame that shows it.
void follow_operation_log(const app::AppState& app, pennox::Context& ctx);

}  // namespace vx::gui::chrome
