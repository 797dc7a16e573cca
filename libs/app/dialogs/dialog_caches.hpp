#pragma once
// What the dialogs keep from frame to frame beside their session: the closed regions of one sketch,
// valid for the document revision, evaluation, active part and sketch they were made for, the profile
// overlay, the body rows and surface bodies of the active part, the loft panel's state, what the checks
// of its sections said, and the click mode of a shell's dialog.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/base/status.hpp"
#include "app/dialogs/body_rows.hpp"
#include "app/dialogs/face_rows.hpp"
#include "app/dialogs/loft_picking.hpp"
#include "app/dialogs/profile_picking.hpp"
#include "app/state/dialog_session.hpp"
#include "features/evaluate.hpp"

namespace vx::app {

struct SketchRegionKey {
  std::uint64_t revision = 0;
  // Compared by identity; an evaluation that is gone never matches, so a later one at the same address
  // cannot pass for it.
  std::weak_ptr<const features::PartEvaluation> evaluation;
  std::size_t part = 0;
  doc::FeatureId sketch{};
};

// A region's loops as polygons on its sketch's plane with their bounding box, for the hover test of
// every frame.
struct RegionOutline {
  std::vector<features::Point2> outer;
  std::vector<std::vector<features::Point2>> holes;
  features::Point2 low{}, high{};
};

// The profile-choice overlay of one closed-profile slot, kept while the camera, the view, the choice, the
// hover and the colours stay: projecting, filling and tessellating its loops costs more than replaying it.
struct ProfileOverlayCache {
  std::vector<double> key;  // revision, part, sketch, view-projection, view, seeds, colours
  std::weak_ptr<const features::PartEvaluation> evaluation;
  std::optional<std::size_t> hovered;   // the region under the pointer it was built with
  std::shared_ptr<const void> mesh;     // the painter's triangles, opaque here
  SketchRegionList outlined;            // the regions `outlines` were made from
  std::vector<RegionOutline> outlines;
};

// What the body rows were made for. The evaluation is compared by identity as well as by the count of
// installed results, so that a result put in place by hand cannot pass for the one before it.
struct BodyRowsKey {
  std::uint64_t revision = 0;
  std::uint64_t results = 0;
  std::size_t part = 0;
  std::weak_ptr<const features::PartEvaluation> evaluation;
};

// What the surface bodies were made for: the sheets' and the model's topologies by identity.
struct SurfaceTableKey {
  std::weak_ptr<const features::BodyData> surfaces;
  std::weak_ptr<const features::BodyData> model;
  std::uint64_t revision = 0;
  std::size_t part = 0;
};

// Why each section of the open loft would not make a profile, for the sections, document revision,
// evaluation, active part and language they were asked for.
struct SectionNotesCache {
  std::uint64_t revision = 0;
  std::weak_ptr<const features::PartEvaluation> evaluation;
  std::size_t part = 0;
  bool english = false;
  std::vector<doc::LoftSection> sections;
  std::vector<std::optional<std::string>> notes;
};

struct DialogCaches {
  std::optional<SketchRegionKey> region_key;
  SketchRegionList regions;
  ProfileOverlayCache profile_overlay;
  std::optional<BodyRowsKey> body_rows_key;
  SharedBodyRows body_rows;
  std::optional<SurfaceTableKey> surface_key;
  SharedSurfaceTable surfaces;
  LoftPanelState loft;
  std::optional<SectionNotesCache> section_notes;
  ShellPickMode shell_pick = ShellPickMode::OpenFaces;  // back to open faces with every other feature
};

// The session's caches, made at the first call.
DialogCaches& dialog_caches(const DialogSession& session);

}  // namespace vx::app
