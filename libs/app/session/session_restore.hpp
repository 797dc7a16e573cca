#pragma once
// Start-up side of the session: the session folder (0700), the writer thread, and the documents of the
// previous run brought back from their recovery copies or their files, with the active one's view.
#include <filesystem>
#include <optional>

#include "app/session/session_state.hpp"

namespace vx::app {

// None without the writer thread (nothing is restored or saved this run). Failures become one status
// message; "Session restored after an unexpected stop" (Critical) when the last run did not close.
std::optional<SessionStore> restore_session(AppState& app, const std::filesystem::path& config);

}  // namespace vx::app
