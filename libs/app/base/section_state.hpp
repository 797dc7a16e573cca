#pragma once
// What the application state keeps of the part view's section and surface analysis: the section plane
// with its offset and side, and the analysis kind with its pull plane, least angle and direction flags.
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
  doc::PlaneRef reference = doc::plane_ref::Base{doc::BasePlane::XY};  // the draft pulls along its normal
  double min_angle = 1.0;           // degrees: a face leaning less than this toward the pull is not drafted
  bool flip_pull = false;           // the pull runs against the plane's normal
  bool use_view_direction = false;  // the draft pulls toward the viewer, following the camera
  std::shared_ptr<const void> colouring;  // the view's cached colours, opaque here
};

}  // namespace vx::app
