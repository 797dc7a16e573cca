#pragma once
// What the assembly pane and inspector show, without drawing: the sources a component can be made of,
// each component's row and its remaining freedom, the edits of the mate rows and of the placement, and
// the frames the probe reads its point in.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/interaction/interaction_state.hpp"
#include "app/interaction/point_targets.hpp"
#include "doc-model/document/document.hpp"
#include "render/run_boxes.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::features {
struct BodyData;
}

namespace vx::app {

struct AppState;

// Kept between frames by the pane and the inspector.
// The element of another component clicked last while a part is edited in its assembly: what it gives
// in the part's coordinates, how it is found again, its name and its outline (part coordinates).
struct InPlacePick {
  std::optional<doc::ExternalGeometry> geometry;
  doc::MateRef source;
  std::string label;
  std::vector<std::vector<std::array<double, 3>>> highlight;
};

// Kept between frames by the pane, the inspector and the in-place edit's part view.
// Consecutive instances of the scene with the world box of their parts' extents.
struct InstanceRun {
  std::size_t first = 0, count = 0;
  std::array<std::array<double, 3>, 2> box{};
};

// An instance's box on the screen as the registry last found it (x0, y0, x1, y1; none when nothing of it
// shows), with what it was found from: it stands while the view, the instance's placement and its part's
// topology do.
struct RegistryBox {
  std::weak_ptr<const features::BodyData> topology;
  std::array<double, 4> rotation{};
  std::array<double, 3> translation{};
  std::optional<std::array<float, 4>> box;
  bool made = false;
};

// One row of the pane's component tree, under its Components row.
struct ComponentTreeRow {
  std::vector<doc::ComponentId> path;  // from the edited assembly down to the component
  std::string id;                      // "a<root>/<ids joined by .>", also its open state's key
  int depth = 2;
  std::string name;
  std::string icon;   // "group" for a sub-assembly, "shapes" for a part, "link" for either from a file
  std::string hover;  // where it comes from
  std::string tag;    // "inclus" / "included" or "lie" / "linked", then " · " and the freedom when known
  bool hidden = false;  // by its own eye or one above it; its eye shows closed then
  bool selected = false;
  // A sub-assembly or part that exists: whether its components, or the part's own tree, show.
  std::optional<bool> open;
  std::optional<std::size_t> part;  // a part that exists: opened by a double click
};

// The rows of the component tree with what they were made from: the frames draw them again as they stand
// until the tree, its open and hidden rows, the selection, the last solve or the language move on.
struct KeptTreeRows {
  std::uint64_t revision = 0, document_key = 0, assembly = 0, solves = 0;
  std::size_t assemblies = 0, parts = 0, components = 0;
  bool english = false;
  std::vector<doc::ComponentId> selected;
  std::set<std::string, std::less<>> flipped;
  std::set<std::pair<doc::Index, std::vector<doc::ComponentId>>> hidden;
  bool made = false;
  std::uint64_t builds = 0;  // how many times the rows were made
  std::vector<ComponentTreeRow> rows;
  // The rows that show more than their own line (an open part's own tree under them), and the selected
  // row: the pane lays the others out by the line, those out of its sight together.
  std::vector<std::size_t> open_parts;
  std::optional<std::size_t> selected_row;
};

struct AssemblyPaneState {
  PointTargetKey probe_frame = point_target_key::Origin{};  // the frame the probed point is read in
  std::optional<InPlacePick> in_place_pick;
  // The part view's mesh with the other components merged into it, and the part's own face count;
  // the view's edge lines with the other components' after the part's own, and the part's own count.
  std::shared_ptr<const tessellate::DisplayMesh> in_place_view;
  std::size_t in_place_own_faces = 0;
  std::size_t in_place_own_edges = 0;
  std::size_t in_place_edge_lines = 0;  // the lines' count once the context's were added
  // The source chosen in the insert row: the item itself, so that candidates coming or going never
  // turn the choice into another item.
  std::optional<doc::ComponentSource> insert_choice;
  // The frame's registry of instances walks these runs, made for one scene update and instance count,
  // down the hierarchy of their boxes, and leaves out whole those off the view.
  std::vector<InstanceRun> registry_runs;
  render::RunBoxTree<double> registry_boxes;
  std::optional<std::pair<std::uint64_t, std::size_t>> registry_runs_of;
  // The instances' boxes by scene index, found for this projection and view rectangle: a still view's
  // frames, and an update that changed a few instances, project only the instances that changed.
  std::vector<RegistryBox> registry_boxes_found;
  std::optional<std::pair<std::array<float, 16>, std::array<float, 4>>> registry_view;
  std::size_t registry_projected = 0;  // the instances the last frame projected anew
  mutable KeptTreeRows tree_rows;  // `component_tree_rows`
};

// "Origine de l'assemblage" / "Assembly origin", then each placed instance's origin ("C1:1 : origine")
// and the coordinate systems of its part, placed with it.
std::vector<PointTarget> assembly_point_targets(const AppState& app);
// The probed point in the chosen frame: its offset from the frame's origin along the frame's axes.
std::optional<std::array<double, 3>> probe_point_in_frame(const AppState& app);

struct InsertCandidate {
  doc::ComponentSource source;
  std::string name;
};
// Every part, then every other assembly that does not hold the active one.
std::vector<InsertCandidate> insert_candidates(const AppState& app);
// The candidate the insert row shows: the kept choice while it is still offered, else the first
// candidate (which the choice becomes), none without candidates.
std::optional<std::size_t> insert_choice_index(const std::vector<InsertCandidate>& candidates,
                                               std::optional<doc::ComponentSource>& choice);

// The rows of the edited assembly's components, each followed by those of its sub-assembly when that
// row is open (rows start closed), at most nine levels deep (which also ends a damaged file's cycle). An
// open part's own tree is the drawing's to add. Made once per change of what they show (`KeptTreeRows`),
// not at every frame of the pane.
const std::vector<ComponentTreeRow>& component_tree_rows(const AppState& app);

// The pane's mate buttons: the kinds' names, "Perpend." / "Perp." for Perpendicular.
std::string mate_button_label(const doc::MateKind& kind);

// The one edit a frame of the pane applies: a later control of the same frame replaces an earlier one.
struct PendingAssemblyEdit {
  doc::Assembly assembly;
  bool merge = false;
  std::string label;
};

// Two picks ready for a mate: exactly two, on different components (the assembly's own elements, an
// empty path, differ from any component's, but two of them do not).
bool mate_picks_ready(const std::vector<doc::MateRef>& refs);
// The pane's line over the mate kinds: what to select while the picks are not ready, then what they
// are ("Two faces selected." for two faces, else each element's kind), so that a pick that went to a
// vertex or a construction element instead of the face under it shows before a mate is made of it.
std::string mate_picks_hint(const std::vector<doc::MateRef>& refs);

// The limits a mate's Limits box gives when ticked: (min(v, 0), max(v, 90)) for an Angle of v,
// (v - 10, v + 10) for a Distance; none for other kinds.
std::optional<doc::Vec2> default_mate_limits(const doc::Mate& mate);
// The copy with the mate `id` removed, suspended or enabled, valued (kept within its limits), or
// limited to (low, high) as typed with its value clamped into them.
doc::Assembly without_mate(doc::Assembly assembly, std::uint32_t id);
doc::Assembly with_mate_suppressed_flipped(doc::Assembly assembly, std::uint32_t id);
doc::Assembly with_mate_value(doc::Assembly assembly, std::uint32_t id, double value);
doc::Assembly with_mate_limits(doc::Assembly assembly, std::uint32_t id, std::optional<doc::Vec2> limits);

// A unit rotation (normalised first) as intrinsic X-Y-Z angles in degrees, rotation = Rx · Ry · Rz, and back.
std::array<double, 3> euler_xyz_degrees(const std::array<double, 4>& rotation);
std::array<double, 4> rotation_from_euler_xyz_degrees(const std::array<double, 3>& angles);
// The copy of the active assembly with component `id` placed at X, Y, Z (mm) and Rx, Ry, Rz (degrees).
std::optional<doc::Assembly> with_component_placement(const AppState& app, doc::ComponentId id,
                                                      const std::array<double, 6>& values);

}  // namespace vx::app
