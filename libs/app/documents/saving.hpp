#pragma once
// Saving the current document: Save, Save as (the file dialog) and the save to a path, which names the
// root item after the file, writes the document with its history and embedded imports whole or not at
// all, reports on the status line and runs the file action that waited for the save. UI thread only.
#include <filesystem>
#include <optional>
#include <string>

#include "app/state/app_state.hpp"

namespace vx::app {

// To the document's own file, or through Save as when it has none. True when it saved.
bool save_document(AppState& app);
void save_document_as(AppState& app);
// The path gets ".vxtl" unless it ends in ".vxtl" or ".json". True on success; a failure leaves the
// document's path and saved state as they were and drops the action waiting for the save.
bool save_document_to(AppState& app, const std::filesystem::path& path);

// A path holding a control character (C0, DEL or C1), which a written file would carry in its name: the
// refusal, naming the character by its code and the file without it. None otherwise; a NUL is left to
// the write's own refusal.
std::optional<std::string> path_control_character_error(const std::filesystem::path& path);

}  // namespace vx::app
