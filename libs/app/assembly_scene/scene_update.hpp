#pragma once
// The assembly's solve and scene as its job and its refinement keep them up to date: the mates solved
// on an edited copy, and the placed instances merged into the one scene mesh the view shows.
#include "app/assembly_scene/assembly_state.hpp"

namespace vx::app {

struct AppState;
struct DocumentViewState;

// Whether the first `depth` ids of `path` are a component of `assembly` hidden from the tree. Only the
// path's own prefixes are asked: a depth of 0 or past the path's end is no prefix and is not hidden.
bool is_path_prefix_hidden(const DocumentViewState& view, std::size_t assembly, const std::vector<doc::ComponentId>& path,
                           std::size_t depth);
// Whether the component at `path` or one above it is hidden; an empty path never is.
bool is_component_hidden(const DocumentViewState& view, std::size_t assembly, const std::vector<doc::ComponentId>& path);
// An instance of the active assembly the view, its picks and the in-place context leave out: its
// component or one above it hidden, or its part's bodies hidden from the tree.
bool is_instance_hidden(const AppState& app, const SceneInstance& instance);

// Ends the mate transition at once, its assembly left at the solved placements it was moving to (those
// its step recorded); the scene is rebuilt when that assembly is shown.
void commit_pending_assembly(AppState& app);
// The transition's assembly at its end: its start with every target placement in.
doc::Assembly transition_end(const MateTransition& transition);
// Ends the mate preview and the joint drive, the assemblies they animated put back as they were (their
// placements, and a driven value, were never recorded, so nothing may store, export or undo them), and
// commits the mate transition.
void end_assembly_animations(AppState& app);
// `copy` (of the document) with the assemblies the running animations move as recorded: what a copy
// taken meanwhile, which must not stop them, stores.
void put_back_animated_assemblies(const AppState& app, doc::Document& copy);
// While it lives the document holds the assemblies the running animations move as recorded, for a reader
// that must not stop them (a read through the control server); once it ends the animated placements are
// back, for the animations still running.
class RecordedAssemblies {
 public:
  explicit RecordedAssemblies(AppState& app);
  ~RecordedAssemblies();
  RecordedAssemblies(const RecordedAssemblies&) = delete;
  RecordedAssemblies& operator=(const RecordedAssemblies&) = delete;

 private:
  AppState& app_;
  std::vector<std::pair<std::size_t, doc::Assembly>> animated_;
  std::uint64_t scene_updates_ = 0;
};

// After an undo or a redo: the shown assembly's scene drawn from the placements the history put back, and
// its freedom solved again (the recorded placements stand).
void show_recorded_assembly(AppState& app);

// Solves `assembly` (the active one, edited) against the cached frames, as if it stood in the
// document, and writes the placements into it unless the solve failed.
assembly::MateSolveReport solve_assembly_copy(AppState& app, doc::Assembly& assembly);

// The instances of the active assembly and their merged mesh; with `transforms_only` only meshes
// already cached are used.
void update_assembly_scene(AppState& app, bool transforms_only);
// The same update for the frames: what the interface thread must do (the instances, the draw items) is
// done here, and their merge into the scene's mesh, which grows with the whole assembly, runs on a
// thread of its own while the frames go on showing the scene before it. Asked while a merge runs, it is
// made once that merge stands.
void request_assembly_scene(AppState& app, bool transforms_only);
// Shows the merged scene once it has arrived (with `wait`, once it arrives); true when one was taken.
bool poll_assembly_scene(AppState& app, bool wait = false);
// Blocks until no merge is left to show, for a reader of the scene (a control call).
void finish_assembly_scene(AppState& app);

// How the view's first framing of an assembly is kept clear of what stands over the view (the touch bar,
// the View band): the layers above this one know those, so app/start hands the function in.
using FrameFirstAssembly = bool (*)(AppState& app);
void set_first_assembly_framing(FrameFirstAssembly frame);

}  // namespace vx::app
