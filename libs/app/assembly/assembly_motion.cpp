/*
 * Turns elapsed time into component placements or a mate value, writes the result into the
 * document and refreshes the scene. Each animation is an optional in the assembly state, and
 * `step_assembly_motion` advances whichever are set. Preview and transition share one easing curve
 * and one pose blend, while the drive sets its mate's value and solves the mates again. Each step
 * first checks that its assembly still exists and is the one on view, and otherwise ends its
 * animation.
 */
#include "app/assembly/assembly_motion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/state/app_state.hpp"
#include "assembly/frame.hpp"
#include "assembly/mate_solver.hpp"

namespace vx::app {

namespace mk = doc::mate_kind;

namespace {

bool has_active_assembly(const AppState& app) { return app.active_assembly < app.document->assemblies.size(); }

// An animation's start is read from the clock when it is made, while `now` comes from the caller
// and may lie before it; such a negative span counts as 0.
double seconds_since(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point now) {
  const double t = std::chrono::duration<double>(now - start).count();
  return t > 0.0 ? t : 0.0;
}

bool shown(const AppState& app, std::size_t assembly) {
  return app.edit_mode == EditMode::Assembly && app.active_assembly == assembly;
}

// The preview's frame: the pre-preview assembly with every solved component eased towards its target.
bool step_preview(AppState& app, std::chrono::steady_clock::time_point now) {
  AssemblyState& s = *app.assembly;
  if (!s.mate_preview) return false;
  const MatePreview& p = *s.mate_preview;
  if (!shown(app, p.assembly) || p.assembly >= app.document->assemblies.size()) {
    // `p` refers into the preview that this call ends, so it must not be read afterwards.
    end_mate_preview(app);
    if (has_active_assembly(app)) update_assembly_scene(app, false);
    return false;
  }
  const double t = seconds_since(p.started, now);
  const double e = preview_ease(t);
  // Every frame blends from the kept start, not from the last frame's placements, so the pose
  // depends on time alone and no rounding error builds up.
  doc::Assembly copy = p.before;
  for (doc::Component& c : copy.components)
    for (const auto& [id, target] : p.placements)
      if (id == c.id) {
        c.transform = interpolate_pose(c.transform, target, e);
        break;
      }
  doc::Assembly& current = app.document->assemblies[p.assembly];
  // Once the ease has reached 1, later frames give the same copy and the scene is left alone.
  if (!(copy == current)) {
    current = std::move(copy);
    update_assembly_scene(app, true);
  }
  return t < 0.6;
}

// The transition's frame: its start with every component eased towards its solved placement; written
// into the document only when it changed.
bool step_transition(AppState& app, std::chrono::steady_clock::time_point now) {
  AssemblyState& s = *app.assembly;
  if (!s.mate_transition) return false;
  const MateTransition& m = *s.mate_transition;
  if (!shown(app, m.assembly) || m.assembly >= app.document->assemblies.size()) {
    commit_pending_assembly(app);
    return false;
  }
  const double t = seconds_since(m.started, now);
  const double e = preview_ease(t);
  doc::Assembly copy = m.start;
  for (doc::Component& c : copy.components)
    for (const auto& [id, target] : m.targets)
      if (id == c.id) {
        c.transform = interpolate_pose(c.transform, target, e);
        break;
      }
  doc::Assembly& current = app.document->assemblies[m.assembly];
  if (!(copy == current)) {
    current = std::move(copy);
    update_assembly_scene(app, true);
  }
  // The first frame at or past 0.6 s has already written the final placements when it returns
  // false.
  return t < 0.6;
}

// Has no end of its own: it asks for more frames until the drive is ended, its assembly leaves the
// view or the mate is gone.
bool step_drive(AppState& app, std::chrono::steady_clock::time_point now) {
  AssemblyState& s = *app.assembly;
  if (!s.joint_drive) return false;
  JointDrive& d = *s.joint_drive;
  if (!shown(app, d.assembly) || d.assembly >= app.document->assemblies.size()) {
    commit_pending_assembly_pair(app);
    return false;
  }
  const double v = joint_drive_value(d.low, d.high, seconds_since(d.started, now));
  // Each solve begins from the previous frame's placements, which lie nearer to the new solution
  // than those from before the drive.
  doc::Assembly copy = d.driven;
  auto mate = std::find_if(copy.mates.begin(), copy.mates.end(), [&](const doc::Mate& m) { return m.id == d.mate; });
  if (mate == copy.mates.end()) {
    commit_pending_assembly_pair(app);
    return false;
  }
  if (std::holds_alternative<mk::Distance>(mate->kind)) mate->kind = mk::Distance{v};
  else if (std::holds_alternative<mk::Angle>(mate->kind)) mate->kind = mk::Angle{v};
  (void)solve_assembly_copy(app, copy);
  d.driven = copy;
  app.document->assemblies[d.assembly] = std::move(copy);
  update_assembly_scene(app, true);
  return true;
}

}  // namespace

doc::Transform interpolate_pose(const doc::Transform& start, const doc::Transform& end, double s) {
  const assembly::Quat a = assembly::quat_normalized(start.rotation);
  assembly::Quat b = assembly::quat_normalized(end.rotation);
  double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // A quaternion and its negative are the same rotation; a negative dot product means the long way
  // round, so one end is negated.
  if (d < 0.0) {
    for (double& c : b) c = -c;
    d = -d;
  }
  assembly::Quat q{};
  // For nearly equal rotations sin(theta) approaches 0, and dividing by it below would lose
  // accuracy or fail.
  if (d > 0.9995) {
    for (int k = 0; k < 4; ++k) q[k] = a[k] + (b[k] - a[k]) * s;
  } else {
    // Halfway from the identity to 90° about Z, theta is 45° and both weights are 0.5412, giving
    // (0, 0, 0.3827, 0.9239), a turn of 45°.
    const double theta = std::acos(std::min(d, 1.0));
    const double wa = std::sin((1.0 - s) * theta) / std::sin(theta), wb = std::sin(s * theta) / std::sin(theta);
    for (int k = 0; k < 4; ++k) q[k] = a[k] * wa + b[k] * wb;
  }
  doc::Transform out;
  out.rotation = assembly::quat_normalized(q);
  for (int k = 0; k < 3; ++k) out.translation[k] = start.translation[k] + (end.translation[k] - start.translation[k]) * s;
  return out;
}

// The slope is 0 at both ends, so components start and stop softly: 0.15 s gives p = 0.25 and
// 0.15625, 0.3 s gives 0.5.
double preview_ease(double seconds) {
  const double p = std::clamp(seconds / 0.6, 0.0, 1.0);
  return p * p * (3.0 - 2.0 * p);
}

// A cosine wave of 4 s that slows down at both ends; from 0 to 360, 1 s gives 180.
double joint_drive_value(double low, double high, double seconds) {
  return low + (0.5 - 0.5 * std::cos(std::numbers::pi * seconds * 0.5)) * (high - low);
}

std::optional<std::pair<double, double>> joint_drive_range(const doc::Mate& mate) {
  const bool angle = std::holds_alternative<mk::Angle>(mate.kind);
  const auto* distance = std::get_if<mk::Distance>(&mate.kind);
  if (!angle && !distance) return std::nullopt;
  if (mate.limits) return std::pair{(*mate.limits)[0], (*mate.limits)[1]};
  if (angle) return std::pair{0.0, 360.0};
  const double v = distance->value;
  // The floor of 10 keeps a sweep for small values: 4 runs from -6 to 14, 25 from 0 to 50.
  const double half = std::max(std::abs(v), 10.0);
  return std::pair{v - half, v + half};
}

bool start_joint_drive(AppState& app, std::uint32_t mate) {
  AssemblyState& s = *app.assembly;
  // Comes before the assembly is read, or the drive would keep half-animated placements as the
  // state to restore. It takes effect even when the function then returns false.
  end_assembly_motion(app);
  if (!has_active_assembly(app)) return false;
  const doc::Assembly& a = app.document->assemblies[app.active_assembly];
  const auto it = std::find_if(a.mates.begin(), a.mates.end(), [&](const doc::Mate& m) { return m.id == mate; });
  if (it == a.mates.end() || it->suppressed) return false;
  const auto range = joint_drive_range(*it);
  if (!range) return false;
  // One copy of the assembly is changed frame by frame, the other stays untouched for the end of
  // the drive.
  s.joint_drive = JointDrive{a, a, std::chrono::steady_clock::now(), app.active_assembly, range->first, range->second,
                             mate};
  return true;
}

void commit_pending_assembly_pair(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (!s.joint_drive) return;
  JointDrive d = std::move(*s.joint_drive);
  // The drive leaves the state before the document is written, so the refresh below runs with none
  // set.
  s.joint_drive.reset();
  if (d.assembly >= app.document->assemblies.size()) return;
  app.document->assemblies[d.assembly] = std::move(d.restore);
  if (shown(app, d.assembly)) update_assembly_scene(app, false);
}

// The parameter `shown` hides the helper function of that name in this body.
void start_mate_transition(AppState& app, const doc::Assembly& shown) {
  AssemblyState& s = *app.assembly;
  if (!has_active_assembly(app)) return;
  const doc::Assembly& solved = app.document->assemblies[app.active_assembly];
  MateTransition m{solved, {}, std::chrono::steady_clock::now(), app.active_assembly};
  bool moves = false;
  // The start is the solved assembly, new mates included, with only the old placements put back. A
  // component that `shown` lacks keeps its solved placement and stands still.
  for (doc::Component& c : m.start.components) {
    m.targets.emplace_back(c.id, c.transform);
    for (const doc::Component& before : shown.components)
      if (before.id == c.id) {
        moves = moves || !(before.transform == c.transform);
        c.transform = before.transform;
        break;
      }
  }
  if (!moves) return;
  app.document->assemblies[app.active_assembly] = m.start;
  s.mate_transition = std::move(m);
  update_assembly_scene(app, true);
}

void end_assembly_motion(AppState& app) { end_assembly_animations(app); }

bool step_assembly_motion(AppState& app, std::chrono::steady_clock::time_point now) {
  // Three separate calls, because joining them with || would skip the later steps as soon as one
  // returned true.
  const bool driving = step_drive(app, now);
  const bool previewing = step_preview(app, now);
  const bool moving = step_transition(app, now);
  return driving || previewing || moving;
}

}  // namespace vx::app
