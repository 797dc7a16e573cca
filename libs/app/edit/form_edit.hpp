#pragma once
// Entering and leaving the Form editor. Entry copies the Form feature's cage and smoothness into the
// editor's state with the rest of the part around it (the context mesh); leaving with keep writes the
// edited cage back as one undo step, and an unchanged cage (compared exactly) writes nothing.
#include <memory>
#include <span>
#include <string>

#include "app/state/app_state.hpp"
#include "app/state/form_state.hpp"

namespace vx::tessellate {
struct DisplayMesh;
}
namespace vx::features {
struct PartEvaluation;
}
namespace vx::doc {
struct Part;
}

namespace vx::app {

// Opens the Form editor on the Form feature with that id in the active part: nothing for another
// feature or none. An editor open on another Form is dropped without writing back.
void edit_form_feature(AppState& app, doc::FeatureId id);

// The part's display mesh without the faces of one feature (named "F{id}/..."): positions and normals
// kept whole so that the kept indices stay valid, the other triangles, and the edges and silhouette
// records whose vertices all lie on kept triangles.
tessellate::DisplayMesh form_context_mesh(const tessellate::DisplayMesh& mesh, std::span<const std::string> face_names,
                                          doc::FeatureId id);

// The part's sketches that the evaluation placed, as polylines on their planes: each closed region's
// outline, else each chain of curves open. Sketches without a plane or a usable curve are left out.
// Entering a Form passes the part with its parameters resolved, so that bound dimensions count.
std::vector<ReferenceSketch> form_reference_sketches(const doc::Part& part, const features::PartEvaluation& evaluation);

}  // namespace vx::app
