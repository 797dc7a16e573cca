#include "app/assembly_scene/scene_update.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <memory>
#include <utility>
#include <vector>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/mass.hpp"
#include "app/assembly_scene/scene.hpp"
#include "app/assembly_scene/scene_refine.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "app/base/status.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/memory.hpp"
#include "jobs/thread.hpp"
#include "render/pick_index.hpp"
#include "render/scene_areas.hpp"

namespace vx::app {

namespace {

FrameFirstAssembly frame_first_assembly = nullptr;

bool has_assembly(const AppState& app) { return app.active_assembly < app.document->assemblies.size(); }

void write_placements(doc::Assembly& assembly, const assembly::MateSolveReport& report) {
  // The first component of each id, found through one index: a search of all the components for each
  // placement made a large assembly's solve quadratic.
  std::vector<std::pair<doc::ComponentId, std::size_t>> places;
  places.reserve(assembly.components.size());
  for (std::size_t i = 0; i < assembly.components.size(); ++i) places.emplace_back(assembly.components[i].id, i);
  std::ranges::stable_sort(places, {}, &std::pair<doc::ComponentId, std::size_t>::first);
  for (const auto& [id, t] : report.placements) {
    const auto found = std::ranges::lower_bound(places, id, {}, &std::pair<doc::ComponentId, std::size_t>::first);
    if (found != places.end() && found->first == id) assembly.components[found->second].transform = t;
  }
}

}  // namespace

bool is_path_prefix_hidden(const DocumentViewState& view, std::size_t assembly, const std::vector<doc::ComponentId>& path,
                           std::size_t depth) {
  if (depth == 0 || depth > path.size() || view.components.empty()) return false;
  const auto end = path.begin() + static_cast<std::ptrdiff_t>(depth);
  return view.components.contains(std::pair{static_cast<doc::Index>(assembly), std::vector(path.begin(), end)});
}

bool is_component_hidden(const DocumentViewState& view, std::size_t assembly, const std::vector<doc::ComponentId>& path) {
  for (std::size_t depth = 1; depth <= path.size(); ++depth)
    if (is_path_prefix_hidden(view, assembly, path, depth)) return true;
  return false;
}

bool is_instance_hidden(const AppState& app, const SceneInstance& instance) {
  const DocumentViewState& view = *app.tree_view;
  return view.bodies.contains(static_cast<doc::Index>(instance.part)) ||
         is_component_hidden(view, app.active_assembly, instance.path);
}

doc::Assembly transition_end(const MateTransition& transition) {
  doc::Assembly end = transition.start;
  for (doc::Component& c : end.components)
    for (const auto& [id, target] : transition.targets)
      if (id == c.id) c.transform = target;
  return end;
}

void commit_pending_assembly(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (!s.mate_transition) return;
  const MateTransition transition = std::move(*s.mate_transition);
  s.mate_transition.reset();
  if (transition.assembly >= app.document->assemblies.size()) return;
  app.document->assemblies[transition.assembly] = transition_end(transition);
  if (app.edit_mode == EditMode::Assembly && transition.assembly == app.active_assembly)
    update_assembly_scene(app, false);
}

void end_assembly_animations(AppState& app) {
  AssemblyState& s = *app.assembly;
  commit_pending_assembly(app);
  bool refresh = false;
  const auto put_back = [&](std::size_t index, doc::Assembly assembly) {
    if (index >= app.document->assemblies.size()) return;
    app.document->assemblies[index] = std::move(assembly);
    refresh = refresh || (app.edit_mode == EditMode::Assembly && index == app.active_assembly);
  };
  if (s.mate_preview) {
    MatePreview preview = std::move(*s.mate_preview);
    s.mate_preview.reset();
    put_back(preview.assembly, std::move(preview.before));
  }
  if (s.joint_drive) {
    JointDrive drive = std::move(*s.joint_drive);
    s.joint_drive.reset();
    put_back(drive.assembly, std::move(drive.restore));
  }
  if (refresh) update_assembly_scene(app, false);
}

void put_back_animated_assemblies(const AppState& app, doc::Document& copy) {
  const AssemblyState& s = *app.assembly;
  // In the order the animations end in, so that the copy is what ending them would leave.
  if (s.mate_transition && s.mate_transition->assembly < copy.assemblies.size())
    copy.assemblies[s.mate_transition->assembly] = transition_end(*s.mate_transition);
  if (s.mate_preview && s.mate_preview->assembly < copy.assemblies.size())
    copy.assemblies[s.mate_preview->assembly] = s.mate_preview->before;
  if (s.joint_drive && s.joint_drive->assembly < copy.assemblies.size())
    copy.assemblies[s.joint_drive->assembly] = s.joint_drive->restore;
}

namespace {

bool animated(const AssemblyState& s, std::size_t index) {
  return (s.mate_transition && s.mate_transition->assembly == index) ||
         (s.mate_preview && s.mate_preview->assembly == index) || (s.joint_drive && s.joint_drive->assembly == index);
}

}  // namespace

RecordedAssemblies::RecordedAssemblies(AppState& app) : app_(app), scene_updates_(app.assembly->scene_updates) {
  for (std::size_t i = 0; i < app.document->assemblies.size(); ++i)
    if (animated(*app.assembly, i)) animated_.emplace_back(i, app.document->assemblies[i]);
  if (!animated_.empty()) put_back_animated_assemblies(app, *app.document);
}

RecordedAssemblies::~RecordedAssemblies() {
  bool shown = false;
  for (auto& [index, assembly] : animated_) {
    if (index >= app_.document->assemblies.size() || !animated(*app_.assembly, index)) continue;
    app_.document->assemblies[index] = std::move(assembly);
    shown = shown || (app_.edit_mode == EditMode::Assembly && index == app_.active_assembly);
  }
  // A reader that redrew the scene drew it from the recorded placements.
  if (shown && app_.assembly->scene_updates != scene_updates_) update_assembly_scene(app_, true);
}

assembly::MateSolveReport solve_assembly_copy(AppState& app, doc::Assembly& edited) {
  AssemblyState& s = *app.assembly;
  const std::size_t index = app.active_assembly;
  const bool in_document = has_assembly(app);
  // The frames of nested components are read from the document: the edited copy stands in it for
  // the solve.
  if (in_document) std::swap(app.document->assemblies[index], edited);
  const doc::Assembly& solved = in_document ? app.document->assemblies[index] : edited;
  assembly::MateSolveReport report = assembly::solve_assembly(
      solved, assembly::element_resolver(*app.document, s.part_topologies, s.part_datums, index),
      assembly::assembly_solve_options());
  if (in_document) std::swap(app.document->assemblies[index], edited);
  if (report.status != assembly::MateSolveStatus::Unsolved) write_placements(edited, report);
  return report;
}

void show_recorded_assembly(AppState& app) {
  if (app.edit_mode != EditMode::Assembly || !has_assembly(app)) return;
  AssemblyState& s = *app.assembly;
  doc::Assembly copy = app.document->assemblies[app.active_assembly];
  s.last_solve = solve_assembly_copy(app, copy);
  ++s.solves;
  // A running job redraws the scene with what it brings.
  if (!s.assembly_job) update_assembly_scene(app, false);
}

namespace {

// The interface thread's part of an update: the instances, the meshes of parts that have none (without
// `transforms_only`), the draw items and the entries they keep. Nothing shown changes here.
std::pair<PreparedScene, std::vector<InstanceMesh>> prepare_scene(AppState& app, bool transforms_only) {
  AssemblyState& s = *app.assembly;
  PreparedScene prepared;
  prepared.assembly = app.active_assembly;
  prepared.transforms_only = transforms_only;
  prepared.instances =
      has_assembly(app) ? assembly_instances(*app.document, app.active_assembly) : std::vector<SceneInstance>{};
  const std::vector<SceneInstance>& instances = prepared.instances;
  if (!transforms_only) {
    std::vector<std::pair<std::size_t, features::SharedBody>> missing;
    for (const SceneInstance& inst : instances) {
      const std::size_t p = inst.part;
      if (p >= s.part_topologies.size() || !s.part_topologies[p]) continue;
      const bool current =
          p < s.part_meshes.size() && s.part_meshes[p] && s.part_meshes[p]->first == s.part_topologies[p];
      const bool listed = std::any_of(missing.begin(), missing.end(), [&](const auto& m) { return m.first == p; });
      if (!current && !listed) missing.emplace_back(p, s.part_topologies[p]);
    }
    for (auto& meshed : mesh_changed_parts(missing)) store_part_mesh(s, std::move(meshed));
    // The refinement follows the instances being shown.
    std::swap(s.instances, prepared.instances);
    refresh_refine_sources(s);
    std::swap(s.instances, prepared.instances);
  }
  // Each component with what its display cached at the last update, by its path.
  std::vector<std::pair<std::vector<doc::ComponentId>, std::shared_ptr<const PartBodyRows>>> entries;
  entries.reserve(instances.size());
  for (const SceneInstance& inst : instances)
    entries.emplace_back(inst.path, inst.part < s.part_body_rows.size() ? s.part_body_rows[inst.part] : nullptr);
  auto paired = pair_scene_components(entries, s.scene_entries);
  std::vector<InstanceMesh> items;
  // The same components drawn with the same meshes in the same order: the faces of the last update, moved.
  bool same_faces = true;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const SceneInstance& inst = instances[i];
    if (inst.part >= s.part_meshes.size() || is_instance_hidden(app, inst)) continue;
    const std::optional<SrgbColor> color =
        inst.part < app.document->parts.size() ? app.document->parts[inst.part].color : std::nullopt;
    const KeyedMesh refined = refined_part_mesh(s, inst.part);
    const SharedBodyRows& rows = paired[i].shared;
    // The colours converted last time serve again while the rows, the colour and the mesh are the same.
    ComponentDisplay& cached = paired[i].cached;
    const PartMesh& display = s.part_meshes[inst.part];
    tessellate::SharedDisplayMesh drawn = display ? display->second : nullptr;
    if (refined && display && refined->first == display->first) drawn = refined->second;
    const bool reuse = paired[i].previous && cached.rows == rows && cached.color == color && cached.mesh == drawn;
    // Body colours by face, when the part has any.
    std::optional<std::vector<std::optional<SrgbColor>>> face_colors;
    if (!reuse && rows && !rows->face_colors.empty()) face_colors = rows->face_colors;
    auto item =
        assembly_draw_item(inst, static_cast<std::uint32_t>(i), s.part_meshes[inst.part], refined, color, face_colors);
    if (!item) continue;
    same_faces = same_faces && paired[i].previous == items.size() && cached.mesh == item->mesh;
    if (reuse) item->face_colors = std::move(cached.face_colors);
    prepared.entries.push_back(
        SceneEntry{inst.path, items.size(), ComponentDisplay{rows, item->mesh, color, item->face_colors}});
    items.push_back(std::move(*item));
  }
  // What is left in the kept list belongs to components that are gone.
  prepared.same_faces = same_faces && s.scene_entries.empty();
  s.scene_entries.clear();
  // A scene larger than the memory the machine can still give would have the system kill the program
  // halfway through building it: it is not built, and the user is told why.
  const std::uint64_t needed = merged_scene_bytes(items);
  const std::optional<std::uint64_t> budget =
      s.scene_memory_budget ? s.scene_memory_budget : posix::available_memory_bytes();
  if (budget && needed > *budget) {
    items.clear();
    prepared.entries.clear();
    set_status_owned(
        app.status,
        fmt::format(fmt::runtime(i18n::ui(
                        "Assemblage trop grand pour la memoire : ses {} occurrences demandent environ {} Mo, {} Mo "
                        "sont disponibles ; il n'est pas affiche",
                        "Assembly too large for the memory: its {} instances need about {} MB, {} MB are available; "
                        "it is not shown")),
                    instances.size(), needed >> 20, *budget >> 20),
        StatusKind::Critical);
  }
  return std::pair{std::move(prepared), std::move(items)};
}

// The items merged onto the last scene's: the instances that stand as they were are copied from it.
MergedScene merge_scene(std::vector<InstanceMesh> items, std::shared_ptr<const MergedItems> last) {
  MergedScene out;
  out.scene = merge_instance_meshes(items, last ? *last : MergedItems{}, &out.moved);
  // The last scene is held no longer than the copy needs it.
  last.reset();
  out.face_areas = tessellate::face_areas(*out.scene.mesh);
  out.items = std::make_shared<const MergedItems>(
      MergedItems{std::move(items), out.scene.mesh, out.scene.instance_starts});
  return out;
}

// Memory only: the program's end may leave it.
struct MergeJob {
  jobs::LiveWork live{jobs::AtExit::MayBeLeft};
  std::vector<InstanceMesh> items;
  std::shared_ptr<const MergedItems> last;
  std::function<void()> hold;
  std::uint64_t update = 0;
  jobs::Sender<MergedScene> sender;
  void operator()() {
    if (hold) hold();
    MergedScene merged = merge_scene(std::move(items), std::move(last));
    merged.update = update;
    (void)sender.send(std::move(merged));
    jobs::request_repaint();
  }
};

// The merged scene shown with the instances it was made for.
void install_scene(AppState& app, PreparedScene prepared, MergedScene merged) {
  AssemblyState& s = *app.assembly;
  const bool transforms_only = prepared.transforms_only;
  s.interferences.reset();
  s.instances = std::move(prepared.instances);
  s.scene_entries = std::move(prepared.entries);
  s.scene = std::move(merged.scene);
  s.scene_items = std::move(merged.items);
  s.scene_instances_moved += merged.moved;
  ++s.scene_updates;
  // While a job runs the mass cache is the job's; its result brings the weighing.
  if (!s.assembly_job)
    s.mass_properties = assembly_mass_properties(app.document->parts, s.part_topologies, s.instances, s.part_mass);

  // The view shows the merged mesh; the first full update frames it, later ones keep the user's camera.
  render::Viewport& view = app.assembly_viewport;
  if (s.scene.mesh && !s.scene.mesh->positions.empty()) {
    tessellate::SharedDisplayMesh mesh = s.scene.mesh;
    if (transforms_only && prepared.same_faces && s.view_fitted && view.mesh &&
        view.face_areas.size() == s.scene.face_map.size()) {
      // The same faces moved rigidly: their areas stand, only the mesh and its generation are new.
      view.mesh = std::move(mesh);
      view.mesh_generation = render::next_generation();
      view.last_click_hit = render::MeshHit{};
      render::index_for_picking(view.pick_index, view.mesh);
    } else if (s.view_fitted && view.mesh) {
      render::set_scene_mesh(view, std::move(mesh), render::FaceAreas::Skipped);
      view.face_areas = std::move(merged.face_areas);
    } else {
      render::set_scene_mesh_fitted(view, std::move(mesh), render::FaceAreas::Skipped);
      view.face_areas = std::move(merged.face_areas);
      s.view_fitted = !transforms_only;
      // A first view of the assembly, framed clear of the touch bar and the View band as Fit frames it.
      if (frame_first_assembly) (void)frame_first_assembly(app);
    }
  } else if (!transforms_only) {
    render::clear_scene_mesh(view);
  }
}

}  // namespace

void update_assembly_scene(AppState& app, bool transforms_only) {
  AssemblyState& s = *app.assembly;
  // What a merge still running was asked to show, this update shows anew.
  ++s.scene_asked;
  s.scene_merge.reset();
  s.scene_wanted.reset();
  auto [prepared, items] = prepare_scene(app, transforms_only);
  install_scene(app, std::move(prepared), merge_scene(std::move(items), s.scene_items));
}

void request_assembly_scene(AppState& app, bool transforms_only) {
  AssemblyState& s = *app.assembly;
  if (s.scene_merge) {
    // Made once the running merge stands; a full update asked among them makes it full.
    s.scene_wanted = s.scene_wanted.value_or(true) && transforms_only;
    return;
  }
  auto [prepared, items] = prepare_scene(app, transforms_only);
  const std::uint64_t update = ++s.scene_asked;
  auto channel = jobs::make_channel<MergedScene>();
  auto started = jobs::spawn_service_thread(
      "assembly-scene", MergeJob{jobs::LiveWork{jobs::AtExit::MayBeLeft}, std::move(items), s.scene_items,
                                 s.scene_merge_hold, update, std::move(channel.sender)});
  if (!started) {
    // No thread to merge on: merged here.
    MergeJob& job = started.error().closure;
    install_scene(app, std::move(prepared), merge_scene(std::move(job.items), std::move(job.last)));
    return;
  }
  s.scene_merge = SceneMerge{update, std::move(prepared), std::move(channel.receiver)};
}

bool poll_assembly_scene(AppState& app, bool wait) {
  AssemblyState& s = *app.assembly;
  if (!s.scene_merge) return false;
  auto merged = wait ? s.scene_merge->result.recv() : s.scene_merge->result.try_recv();
  if (!merged && merged.error() == jobs::RecvError::Empty) return false;
  SceneMerge merge = std::move(*s.scene_merge);
  s.scene_merge.reset();
  const std::optional<bool> wanted = std::exchange(s.scene_wanted, std::nullopt);
  // A merge whose thread ended without its mesh, or that another assembly has replaced, is made again.
  if (merged && merged->update == s.scene_asked && merge.prepared.assembly == app.active_assembly) {
    install_scene(app, std::move(merge.prepared), std::move(*merged));
    if (wanted) request_assembly_scene(app, *wanted);
  } else {
    request_assembly_scene(app, wanted.value_or(true) && merge.prepared.transforms_only);
  }
  return true;
}

void finish_assembly_scene(AppState& app) {
  while (app.assembly->scene_merge) (void)poll_assembly_scene(app, true);
}

void set_first_assembly_framing(FrameFirstAssembly frame) { frame_first_assembly = frame; }

}  // namespace vx::app
