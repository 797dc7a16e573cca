#pragma once
// The section view and the surface analysis of the part view, as data the viewport draws every frame:
// the section plane with its offset and side, and the analysis kind with its reference and scale.
#include <array>
#include <memory>
#include <optional>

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

// With no analysis on, starts `kind` from the XY plane at scale 1; the same kind on turns it off; the
// other kind on switches the kind and keeps the reference.
void toggle_surface_analysis(AppState& app, AnalysisKind kind);

// Each frame, before the part view draws: its clip plane from the section, its colouring from the surface
// analysis (the draft's pull along the reference plane's normal). Either is off when its plane does not
// resolve.
void sync_view_tools(AppState& app);

}  // namespace vx::app
