#pragma once
// Applying one rebuild message to the application: the evaluated model, its scene and selection, the
// status line, and the measured totals.
#include "app/rebuild/rebuild.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

void apply_rebuild_outcome(AppState& app, RebuildUpdate outcome);

// How a first model is framed clear of what stands over the part view (the touch bar, the View band): the
// dialogs above this layer know those, so app/start hands the function in.
using FrameFirstModel = bool (*)(AppState& app);
void set_first_model_framing(FrameFirstModel frame);

// Appends the kept pieces to the scene, their faces numbered on from `face_offset` piece after piece;
// the number of faces the scene has then.
std::uint32_t reuse_display_pieces(const KeptPieces& pieces, tessellate::DisplayMesh& scene, std::uint32_t face_offset);

}  // namespace vx::app
