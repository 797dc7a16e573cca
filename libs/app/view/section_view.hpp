#pragma once
// The section view and the surface analysis of the part view, as data the viewport draws every frame:
// the section plane with its offset and side, and the analysis kind with its pull and least angle.
#include <array>
#include <memory>
#include <optional>
#include <variant>

#include "app/base/section_state.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::app {

struct AppState;

// The cut of the section view: the unit normal (reversed by flip) and the plane's distance along it, the
// offset included. None when the section is off, nothing is evaluated or the plane does not resolve.
struct SectionPlane {
  std::array<double, 3> normal{};
  double distance = 0.0;
  bool operator==(const SectionPlane&) const = default;
};
std::optional<SectionPlane> section_plane(const AppState& app);

// Where the draft analysis pulls: nowhere (no draft on, nothing evaluated, or the pull plane does not
// resolve), toward the viewer wherever the camera turns, or along a fixed unit direction, the pull
// plane's normal reversed by `flip_pull`.
struct FollowViewDirection {
  bool operator==(const FollowViewDirection&) const = default;
};
struct PullDirection {
  std::array<float, 3> direction{};
  float min_angle = 0.0f;  // degrees
  bool operator==(const PullDirection&) const = default;
};
using DraftDirection = std::variant<std::monostate, FollowViewDirection, PullDirection>;
DraftDirection draft_direction(const AppState& app);

// With no analysis on, starts `kind` from the XY plane at 1 degree, unflipped; the same kind on turns it
// off; the other kind on switches to it afresh, keeping only the pull plane.
void toggle_surface_analysis(AppState& app, AnalysisKind kind);

// Each frame, before the part view draws: its clip plane from the section, its colouring from the surface
// analysis (the draft's pull from `draft_direction`). Either is off when its plane does not resolve.
void sync_view_tools(AppState& app);

}  // namespace vx::app
