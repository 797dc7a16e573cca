#pragma once
// The one entry through which the ribbon, the study panel, the control tools and the poll act on the
// study (`start_simulation_action`), the job starts behind it, and the per-frame poll that takes each
// finished job's message into the stored meshes and results. UI thread only; nothing here waits.
#include <cstdint>

#include "app/simulation/simulation_state.hpp"

namespace vx::app {

struct AppState;

// A part rebuild or an assembly job runs: simulation starts wait for it.
bool simulation_rebuild_running(const AppState& app);

// Runs one action. A start while a job runs or an action waits is refused with "une simulation est en
// cours" / "a simulation is running" (Warn).
void start_simulation_action(AppState& app, SimAction action, std::uint8_t argument = 0);
void start_meshing(AppState& app);
void start_contact_search(AppState& app);

// Once per frame (and in the tools' wait): a waiting action starts once no rebuild runs, mesh handles
// follow unchanged rebuilds, and every finished job's message is taken and shown on the status line.
void poll_simulation_jobs(AppState& app);

// "une simulation est en cours" / "a simulation is running".
std::string simulation_running_text();

}  // namespace vx::app
