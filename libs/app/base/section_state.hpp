#pragma once
// What the application state keeps of the part view's section and surface analysis: the section plane
// with its offset and side, and the analysis kind with its reference and scale.
#include <memory>
#include <optional>

#include "doc-model/edits/workspace_tools.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::app {

struct SectionState {
  std::optional<doc::PlaneRef> plane;  // none: the section view is off
  double offset = 0.0;                 // along the plane's normal, before flip reverses it
  bool flip = false;
  bool operator==(const SectionState&) const = default;
};

using AnalysisKind = doc::AnalysisMode;

struct SurfaceAnalysis {
  AnalysisKind kind = AnalysisKind::Curvature;
  doc::PlaneRef reference = doc::plane_ref::Base{doc::BasePlane::XY};
  double scale = 1.0;
  std::shared_ptr<const void> colouring;  // the view's cached colours, opaque here
};

}  // namespace vx::app
