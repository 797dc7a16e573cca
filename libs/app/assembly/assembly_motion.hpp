#pragma once
// The assembly's animations, stepped once a frame before the panes: the mate preview easing the
// components into their solved placements, the joint drive moving one Distance or Angle mate
// through its range, and the mate transition moving the components into the placements solved once a
// mate was added. All write animated placements into the document, so anything that stores,
// exports or changes it ends them first (`end_assembly_motion`).
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "doc-model/records/assembly_records.hpp"

namespace vx::app {

struct AppState;

// Spherical blend of the rotations along the shorter arc (a straight normalised one when they are
// nearly equal) and a straight one of the translations; s = 0 the start, 1 the end. A zero or
// non-finite rotation reads as the identity.
doc::Transform interpolate_pose(const doc::Transform& start, const doc::Transform& end, double s);

// The preview's eased progress after `seconds`: p = min(t / 0.6, 1), p² (3 − 2p).
double preview_ease(double seconds);

// The driven value after `seconds`: low at 0, high at 2 s, low again at 4 s.
double joint_drive_value(double low, double high, double seconds);

// The range a drive sweeps: the mate's limits, else 0 to 360 for an Angle, else v ± max(|v|, 10).
// None for other kinds.
std::optional<std::pair<double, double>> joint_drive_range(const doc::Mate& mate);

// Starts driving the mate of the active assembly (a running drive ends first); false when it is no
// Distance or Angle mate, or is suppressed.
bool start_joint_drive(AppState& app, std::uint32_t mate);
// Ends the drive, the assembly from before it back in the document.
void commit_pending_assembly_pair(AppState& app);
// Eases the active assembly's components from their placements in `shown` (what the view showed
// before the solve) to the solved ones the document now holds, over 0.6 s; nothing when none moved.
void start_mate_transition(AppState& app, const doc::Assembly& shown);
// Ends the preview and the drive, restoring what they animated, and commits the mate transition.
void end_assembly_motion(AppState& app);

// One frame of both animations; true while one still moves (the view asks for more frames).
bool step_assembly_motion(AppState& app, std::chrono::steady_clock::time_point now);

}  // namespace vx::app
