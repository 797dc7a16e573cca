#pragma once
// Start-up side of the session: the session folder (0700), the writer thread, and the documents of the
// previous run brought back from their recovery copies or their files, with the active one's view.
#include <filesystem>
#include <optional>

#include "app/documents/session_state.hpp"

namespace vx::app {

// None without the writer thread (nothing is restored or saved this run). Failures become one status
// message; "Session restored after an unexpected stop" (Critical) when the last run did not close.
std::optional<SessionStore> restore_session(AppState& app, const std::filesystem::path& config);

// The restored view's last steps, for the frame, once: while the session is open, holds a pending view
// and neither a rebuild nor a document job runs, the view is taken out of the store, the cameras are put
// back and, in the Part mode, the sketch or Form editor reopens on its feature when the active part
// still has it. True when the view was applied.
bool apply_pending_view(AppState& app);

}  // namespace vx::app
