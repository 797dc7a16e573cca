#pragma once
// The application's exit path, shared by the window and the windowless programs: every job that can be
// told to stop is told, the session gets its final clean write and its writer thread ends, and the job
// threads are waited for, so that no thread is still inside the kernel while the process tears it down.
#include <chrono>

#include "app/state/app_state.hpp"

namespace vx::app {

// True when every job thread ended within `limit` (logged otherwise). Safe to call twice.
bool close_application(AppState& app, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace vx::app
