#pragma once
// The window as a whole: its title, the answer to a close request, and the unsaved-changes prompt.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/state/app_state.hpp"

namespace vx::app {

// Unsaved: the journal moved since the last save, or a sketch, Form or 3D sketch editor is open.
bool document_unsaved(const AppState& app);

// "{title}{ *} - Vextrel".
std::string window_title(const AppState& app);

// The title with what it was made from (the path, the unsaved mark, the language), so that a frame
// remakes it only when one of those changed.
struct WindowTitleMemory {
  bool made = false;
  std::optional<std::filesystem::path> path;
  bool unsaved = false;
  bool english = false;
  std::string text;
};
// True when the title changed since the last call (always on the first); `memory.text` holds it.
bool refresh_window_title(const AppState& app, WindowTitleMemory& memory);

// The close request of the window follows the Quit rule: it closes at once when nothing would be lost
// or when the session holds copies of every change; otherwise the first unsaved document (the current
// one, else the first unsaved background one, brought forward) waits for the prompt. True: close now,
// after "Fermeture de l'application" / "Closing the application" was logged.
bool answer_close_request(AppState& app);

// Whether the frame should now let the window close (the Quit rule confirmed it).
bool close_confirmed(const AppState& app);

enum class PromptChoice : std::uint8_t { None, Save, DontSave, Cancel };

// The prompt's answer: Cancel, or a close asked of the dialog, forgets the request and any installer;
// Don't save runs it; Save closes an open editor keeping its changes and saves, the request then running
// after a successful save.
void answer_unsaved_prompt(AppState& app, PromptChoice choice, bool close_requested);

// Whether the prompt is to be shown.
bool unsaved_prompt_pending(const AppState& app);

}  // namespace vx::app
