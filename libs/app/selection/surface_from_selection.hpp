#pragma once
// A new surface feature's operation built from the selection for one surface tool, with the tool's
// defaults. The tools that work on surface bodies give none while the model holds none; the others
// always give one, whose missing references are picked in its dialog.
#include <optional>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/edits/workspace_tools.hpp"
#include "doc-model/records/feature_records.hpp"

namespace vx::app {

std::optional<doc::FeatureKind> surface_from_selection(const AppState& app, doc::SurfaceTool tool);

// The base plane chosen in the tree, else the selected construction plane, else the first picked
// planar face; none otherwise.
std::optional<doc::PlaneRef> default_feature_plane(const AppState& app);

// The selected body when one is, else the body holding the first picked face.
std::optional<doc::BodyId> selected_face_body(const AppState& app);

// The picked faces (reference with their centre, in pick order) split by the state they are looked up
// in: faces of solids first, faces of sheets second. With `at_feature`, that state is the part as
// `feature` finds it, and faces missing there (made by it or by later features) are left out; otherwise
// the current model.
struct PickedFaces {
  std::vector<doc::FaceRef> solid;
  std::vector<doc::FaceRef> sheet;
};
PickedFaces faces_at_feature(const AppState& app, bool at_feature = false, doc::FeatureId feature = {});

// True when the picked faces touch at least one sheet body and cover every face of every such body.
bool selection_covers_whole_bodies(const AppState& app);

}  // namespace vx::app
