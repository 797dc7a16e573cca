#pragma once
// The actions of the assembly workspace: every change edits a copy of the active assembly, re-solves
// its mates, writes the placements (unless the solve failed), records the copy as one undo step and
// refreshes the scene. And the texts the workspace shows about a solve.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/base/status.hpp"
#include "app/assembly_scene/placement.hpp"

namespace vx::app {

struct AppState;

// Ends a preview first (its pre-preview placements are the start), solves, records under `label`
// (merging into the last step when `merge`), keeps the report and refreshes the scene.
void solve_active_assembly(AppState& app, doc::Assembly assembly, std::string_view label, bool merge);

// Adds the mate to a copy of the active assembly ("Ajouter" / "Add" and the mate's name); with
// `measure` a Distance or Angle takes the value measured between the two elements now.
std::optional<std::uint32_t> add_mate_and_solve(AppState& app, doc::MateKind kind, doc::MateRef a, doc::MateRef b,
                                                bool measure);
doc::MateKind measure_mate_value(const AppState& app, doc::MateKind kind, const doc::MateRef& a, const doc::MateRef& b);
std::vector<doc::MateRef> current_mate_refs(const AppState& app);
void create_mate(AppState& app, doc::MateKind kind);
void preview_mate(AppState& app, doc::MateKind kind);
// Puts the pre-preview assembly back into the document.
void end_mate_preview(AppState& app);

// Adds a component of the source to the active assembly beside the others, selects it, evaluates the
// parts it needs and solves ("Inserer" / "Insert" and the source's name).
void insert_component(AppState& app, doc::ComponentSource source);
// The component at `path` selected (its first id the selected component), the tree opened down to it
// and asked to show it; a move under way turns to it. An empty path changes nothing.
void select_component_path(AppState& app, std::vector<doc::ComponentId> path);

// Joints mode on or off: the preview, the chosen kind, the probe, a move, the picks and the view's
// selection end; entering it also clears the component selection.
void toggle_mating(AppState& app);
// Probe mode on or off, leaving joints mode and a move.
void toggle_probe(AppState& app);
// The joint type for the picked pair, in joints mode; with two references it is previewed.
void mate_with(AppState& app, doc::MateKind kind);
// Ends the component move in progress, else starts one on the selected component.
void toggle_component_move(AppState& app);
// Another component of the selected component's source.
void duplicate_component(AppState& app);
void begin_component_move(AppState& app);
void start_component_move(AppState& app, doc::ComponentId id);
// The moved component's placement from the tool's six values: turns about the assembly's X, then Y,
// then Z about the pivot, then the shift; both quaternions normalised, so a stored one need not be unit.
doc::Transform moved_component_transform(const ComponentMove& move);
void apply_component_move(AppState& app);
void toggle_link_highlight(AppState& app);
// The overlapping instance pairs of the scene into `interferences`, with their count on the status
// line; refused while the assembly job runs.
void check_interferences(AppState& app);
// Rereads the linked items, drops the cached part results, rebuilds and restarts the assembly job;
// true when linked items were reread.
bool update_assembly_action(AppState& app);
// Per frame of the assembly view: a view that has stood still for `kRefineStill` is sent to the scene's
// refinement once, and again after its sources changed. True while the view moves or waits to be still,
// or while refined meshes are still due: another frame should come soon.
bool assembly_refine_tick(AppState& app, std::chrono::steady_clock::time_point now);

// "Coincidence" / "Coincident", "Alignement" / "Align", ...
std::string mate_kind_name(const doc::MateKind& kind);
std::pair<std::string, StatusKind> solve_status_text(const assembly::MateSolveReport& report);
std::pair<std::string, StatusKind> assembly_hint(const AppState& app);

}  // namespace vx::app
