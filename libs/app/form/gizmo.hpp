#pragma once
// The Form gizmo as logic: its frame over the selection, the soft modification's followers, the press
// that starts a drag (Alt extrudes first), the drag itself from the snapshot taken at the press, and
// the release that keeps the step or withdraws it when nothing moved.
#include <array>
#include <span>
#include <vector>

#include "app/state/form_state.hpp"

namespace vx::app {

// Where the gizmo stands: the pivot at the centroid of the selected vertices, world or local axes; while
// a drag runs, the frame it started with, moved and turned by it.
GizmoFrame gizmo_frame(const FormEditState& state);
// The unit Newell normal of a face, zero when it has none.
FormVec3 face_unit_normal(const Cage& cage, std::size_t face);

// The vertices near the moved ones along the cage edges, weighted by the falloff; none while soft
// modification is off or its radius is not positive.
std::vector<SoftFollower> soft_followers(const FormEditState& state, std::span<const std::uint32_t> moved);
// Each follower moves by its weight's share of its source's displacement, symmetry kept.
void apply_soft_followers(FormEditState& state, std::span<const std::uint32_t> moved,
                          std::span<const FormVec3> starts, std::span<const SoftFollower> followers);

// The screen rectangle of the view: left, top, right, bottom.
using ViewRect = std::array<float, 4>;

// A press on a handle: one undo snapshot, then the drag from the current selection. With `extrude`, the
// selected faces (or else the selected boundary edges) are extruded first and the new ones selected.
// False, changing nothing, without a selection, for no handle, or while a drag runs.
bool begin_gizmo_drag(FormEditState& state, const GizmoHandle& handle, const ViewRect& view,
                      std::array<float, 2> pointer, bool extrude);
// One frame of pointer movement: the drag parameter grows, and the snapshot is transformed anew.
void apply_gizmo_drag(FormEditState& state, const ViewRect& view, float dx, float dy);
// The release: the status tells what the drag did; a drag that changed nothing (and no Alt held at the
// release) withdraws its snapshot when it is still the top one.
void end_gizmo_drag(FormEditState& state, bool alt_held);

// The screen point of a world point in the Form view (y down).
std::array<float, 2> form_screen_point(const FormEditState& state, const ViewRect& view, const FormVec3& p);

}  // namespace vx::app
