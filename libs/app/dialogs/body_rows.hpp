#pragma once
// The bodies of the active part as the bodies panel, the tree, the view's tints and the renderers read
// them many times a frame: its body rows and its surface bodies, each made once per change of the
// document, of the installed result or of the active part and shared until the next change.
#include <memory>
#include <vector>

#include "app/assembly_scene/part_bodies.hpp"
#include "features/body_rules.hpp"

namespace vx::app {

struct AppState;

// One connected set of the evaluated sheets' faces: its key, name, faces and source features.
using SurfaceBody = features::SurfaceBodyRow;
using SharedSurfaceTable = std::shared_ptr<const std::vector<SurfaceBody>>;

// The body rows of the active part, in the evaluation's body order; null without an evaluation or
// without a body. A call with the same document revision, installed result and active part as the
// last one hands back the same rows.
SharedBodyRows active_part_bodies(const AppState& app);

// The active part's surface bodies, in the order of their face sets; never null. Without an
// evaluation, without sheets or without the model's topology the table is empty and nothing is kept.
SharedSurfaceTable surface_body_table(const AppState& app);

}  // namespace vx::app
