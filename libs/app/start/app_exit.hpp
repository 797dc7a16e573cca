#pragma once
// The application's exit path, shared by the window and the windowless programs: every job that can be
// told to stop is told, the session gets its final clean write and its writer thread ends, and the job
// threads are waited for, so that no thread is still inside the kernel while the process tears it down.
#include <chrono>

#include "app/state/app_state.hpp"

namespace vx::app {

// How long the exit waits for work that only computes in memory (the rebuild) once it is told to stop:
// past that it is left running as the process ends.
inline constexpr std::chrono::milliseconds kLeaveComputingAfter{500};

// True when every job thread ended within `limit`, the rebuild within kLeaveComputingAfter (logged
// otherwise; the caller then ends the process without tearing down what a left thread uses). Safe to call
// twice.
bool close_application(AppState& app, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace vx::app
