/*
 * Carries out the commands on the active assembly: joints are measured, previewed and added,
 * components inserted and moved, interferences looked for and the view refined. Commands that
 * change the document edit a copy of the assembly and pass it to solve_active_assembly, which
 * takes out temporary placements, solves the copy and records it in the journal. A joint's preview
 * stays out of the journal and must be ended before other work reads the placements. The modes and
 * tools share AssemblyState, so entering one clears what another left there.
 */
#include "app/assembly/assembly_actions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/assembly/assembly_motion.hpp"
#include "app/assembly/assembly_picking.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/interference.hpp"
#include "app/assembly_scene/mass.hpp"
#include "app/assembly_scene/placement.hpp"
#include "app/assembly_scene/scene_refine.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/documents/links.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"

namespace vx::app {

namespace efk = assembly::element_frame_kind;
namespace mk = doc::mate_kind;

namespace {

// The active assembly is an index, so an empty document or an index past the end both mean there
// is none. Callers test this before they subscript the list.
bool has_assembly(const AppState& app) { return app.active_assembly < app.document->assemblies.size(); }

// The pointer leads into the assembly's own component list: it lasts only as long as that assembly
// and until its list changes.
const doc::Component* find_component(const doc::Assembly& a, doc::ComponentId id) {
  for (const doc::Component& c : a.components)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace

// Puts back the assembly as it was before the preview, without a journal entry. The index comes
// from the preview and not from the active assembly, so a change of active assembly in between
// does not restore into the wrong one. A second call does nothing.
void end_mate_preview(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (!s.mate_preview) return;
  MatePreview preview = std::move(*s.mate_preview);
  s.mate_preview.reset();
  if (preview.assembly < app.document->assemblies.size())
    app.document->assemblies[preview.assembly] = std::move(preview.before);
}

// Each temporary state is settled before the solve, because the edited copy may have been taken
// while the document showed a drive, a transition or a preview. Success is not returned: callers
// that need it compare the journal's revision before and after.
void solve_active_assembly(AppState& app, doc::Assembly edited, std::string_view label, bool merge) {
  AssemblyState& s = *app.assembly;
  if (!has_assembly(app)) return;
  // Any other edit ends the move tool, keeping its moves: its close button must not take this one back.
  if (!s.move_applying) s.component_move.reset();
  // A drive's placements and value were never recorded: the edit starts from what it restores.
  if (s.joint_drive && s.joint_drive->assembly == app.active_assembly) {
    // Components are matched by id, not by position, so one that the edit adds has no match here
    // and keeps the placement it came with.
    const doc::Assembly& restore = s.joint_drive->restore;
    for (doc::Component& c : edited.components)
      if (const doc::Component* before = find_component(restore, c.id)) c.transform = before->transform;
    // The value of a joint is part of its kind, so giving back the kind also gives back the value
    // from before the drive. A joint that the edit removed stays removed.
    for (doc::Mate& m : edited.mates)
      if (m.id == s.joint_drive->mate)
        for (const doc::Mate& r : restore.mates)
          if (r.id == m.id) m.kind = r.kind;
  }
  commit_pending_assembly_pair(app);
  // A transition still running arrives at once: the edit starts from the placements it recorded.
  if (s.mate_transition && s.mate_transition->assembly == app.active_assembly) {
    const doc::Assembly end = transition_end(*s.mate_transition);
    for (doc::Component& c : edited.components)
      if (const doc::Component* solved = find_component(end, c.id)) c.transform = solved->transform;
  }
  commit_pending_assembly(app);
  // The copy takes its placements from before the preview, and the document gets its old assembly
  // back before edit_assembly runs. Otherwise half-eased positions could end up in the recorded
  // step.
  if (s.mate_preview) {
    for (doc::Component& c : edited.components)
      if (const doc::Component* before = find_component(s.mate_preview->before, c.id)) c.transform = before->transform;
    end_mate_preview(app);
  }
  // The edit is recorded whatever the solver reports: a joint in conflict stays in the document
  // and the report tells of it. Only edit_assembly can refuse the edit.
  assembly::MateSolveReport report = solve_assembly_copy(app, edited);
  auto recorded = doc::edit_assembly(*app.journal, *app.document, app.active_assembly, edited, label, merge);
  if (!recorded) set_status(app.status, doc::feature_order_error_text(recorded.error()), StatusKind::Critical);
  s.last_solve = std::move(report);
  ++s.solves;
  // While a job is in hand the scene is not updated from here.
  if (!s.assembly_job) update_assembly_scene(app, false);
}

// Gives a distance or an angle the value that the two elements have at their present placements,
// so that adding the joint moves as little as possible. Other kinds come back unchanged, and so
// does the given value when either element has no frame.
doc::MateKind measure_mate_value(const AppState& app, doc::MateKind kind, const doc::MateRef& a,
                                 const doc::MateRef& b) {
  if (!std::holds_alternative<mk::Distance>(kind) && !std::holds_alternative<mk::Angle>(kind)) return kind;
  const AssemblyState& s = *app.assembly;
  auto fa = assembly::element_world_frame(*app.document, s.part_topologies, s.part_datums, app.active_assembly, a);
  auto fb = assembly::element_world_frame(*app.document, s.part_topologies, s.part_datums, app.active_assembly, b);
  if (!fa || !fb) return kind;
  const assembly::Vec3 pa = assembly::frame_point(*fa), pb = assembly::frame_point(*fb);
  const assembly::Vec3 da = assembly::frame_direction(*fa), db = assembly::frame_direction(*fb);
  const assembly::Vec3 v = assembly::sub(pb, pa);
  // Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN,
  // hence the clamp. The result is in degrees from 0 to 180: a dot product of 0.5 gives 60.
  if (std::holds_alternative<mk::Angle>(kind))
    return mk::Angle{std::acos(std::clamp(assembly::dot(da, db), -1.0, 1.0)) * 57.29577951308232};
  double value = 0.0;
  // When the first element has no direction, the second one decides how the gap is measured.
  const bool zero = da == assembly::Vec3{0, 0, 0};
  if (!zero) {
    // From a line to a line or a point, the gap is taken square to the first line. With v = (3, 4,
    // 10) and da = (0, 0, 1) the cross product is (4, -3, 0), so the value is 5. The other pairs
    // take the length of v along da, here 10, without its sign.
    if (std::holds_alternative<efk::Axis>(*fa) &&
        (std::holds_alternative<efk::Axis>(*fb) || std::holds_alternative<efk::Point>(*fb)))
      value = assembly::norm(assembly::cross(v, da));
    else value = std::abs(assembly::dot(v, da));  // a frame's direction is already x_axis × y_axis
  } else if (std::holds_alternative<efk::Axis>(*fb)) {
    // From a point to a line: the same square distance, now measured from the second element's
    // direction.
    value = assembly::norm(assembly::cross(v, db));
  } else if (std::holds_alternative<efk::Point>(*fb)) {
    value = assembly::norm(v);
  } else {
    // Only the part of v along the second direction counts, so sliding the point across that
    // direction leaves the value as it is.
    value = std::abs(assembly::dot(v, db));
  }
  return mk::Distance{value};
}

// Returns nothing when there is no active assembly or the joint cannot be appended. An id does not
// mean that the joint holds: the solver's objection goes to mate_warning and the status line.
std::optional<std::uint32_t> add_mate_and_solve(AppState& app, doc::MateKind kind, doc::MateRef a, doc::MateRef b,
                                                bool measure) {
  if (!has_assembly(app)) return std::nullopt;
  // Measured before the references are moved into the new joint below.
  if (measure) kind = measure_mate_value(app, kind, a, b);
  doc::Assembly copy = app.document->assemblies[app.active_assembly];
  auto id = doc::append_mate(copy, kind.index(), assembly::mate_value(kind), std::move(a), std::move(b));
  if (!id) return std::nullopt;
  // The joint's name is only known once it is in the copy, so it is read back from there for the
  // undo label and the warning.
  std::string name;
  for (const doc::Mate& m : copy.mates)
    if (m.id == *id) name = m.name;
  // Where the view shows the components now (a preview's eased places included): the move starts there.
  const doc::Assembly shown = app.document->assemblies[app.active_assembly];
  // An unchanged revision after the solve means that the edit was not recorded, and then there is
  // no movement to animate.
  const std::uint64_t revision = app.journal->revision;
  solve_active_assembly(app, std::move(copy), fmt::format("{} {}", i18n::ui("Ajouter", "Add"), name), false);
  if (app.journal->revision != revision) start_mate_transition(app, shown);
  // A mate kept but not held says why, as its preview would have.
  app.assembly->mate_warning.reset();
  if (const auto& report = app.assembly->last_solve) {
    std::optional<std::string> why;
    // The solver's own message for this joint comes before the general conflict text, and errors
    // of other joints are passed over.
    for (const auto& [mate, error] : report->errors)
      if (mate == *id) why = error;
    if (!why && std::find(report->conflicting.begin(), report->conflicting.end(), *id) != report->conflicting.end())
      why = std::string(i18n::ui("contraintes en conflit", "conflicting joints"));
    if (why) {
      app.assembly->mate_warning = fmt::format("{} : {}", name, *why);
      set_status(app.status, *app.assembly->mate_warning, StatusKind::Warn);
    }
  }
  return id;
}

// In joints mode the picks come from mate_picks, otherwise from the faces selected in the view. A
// pick that gives no reference is dropped, so the result can be shorter than the picks and callers
// must check its size.
std::vector<doc::MateRef> current_mate_refs(const AppState& app) {
  const AssemblyState& s = *app.assembly;
  std::vector<doc::MateRef> out;
  if (s.mating) {
    for (const MatePick& pick : s.mate_picks)
      if (auto r = doc::mate_ref_from_data(pick.reference)) out.push_back(std::move(*r));
    return out;
  }
  // Outside joints mode, the faces selected in the view, each named on its instance's part.
  for (const render::ModelPick& pick : app.assembly_viewport.selection.picks) {
    // The selection can hold edges or other picks, and an index past the face map has no instance
    // to name, so both are skipped.
    if (pick.kind != render::kFacePick || pick.index >= s.scene.face_map.size()) continue;
    const auto [instance, face] = s.scene.face_map[pick.index];
    if (auto r = mate_ref_from_pick(s.instances, s.part_topologies, instance, face)) out.push_back(std::move(*r));
  }
  return out;
}

// Takes the first two references and ignores further ones, where preview_mate wants exactly two.
// The selection and the picks are cleared even if no joint came of them.
void create_mate(AppState& app, doc::MateKind kind) {
  std::vector<doc::MateRef> refs = current_mate_refs(app);
  if (refs.size() < 2) return;
  add_mate_and_solve(app, std::move(kind), refs[0], refs[1], true);
  app.assembly_viewport.selection = {};
  app.assembly->mate_picks.clear();
}

// Solves a copy with the joint added and keeps the resulting placements with their start time,
// leaving the journal alone.
void preview_mate(AppState& app, doc::MateKind kind) {
  AssemblyState& s = *app.assembly;
  // The previous preview must go first: the measured value and the saved assembly have to come
  // from the real placements, not from eased ones.
  end_mate_preview(app);
  s.mate_warning.reset();
  std::vector<doc::MateRef> refs = current_mate_refs(app);
  if (refs.size() != 2 || !has_assembly(app)) return;
  kind = measure_mate_value(app, kind, refs[0], refs[1]);
  const doc::Assembly before = app.document->assemblies[app.active_assembly];
  doc::Assembly copy = before;
  doc::append_mate(copy, kind.index(), assembly::mate_value(kind), refs[0], refs[1]);
  assembly::MateSolveReport report = solve_assembly_copy(app, copy);
  // A joint that leaves degrees of freedom is still previewed. Only a failed solve stops here,
  // with the first error as the reason, or the conflict text when there is none.
  if (report.status == assembly::MateSolveStatus::Unsolved) {
    const std::string why = report.errors.empty()
                                ? std::string(i18n::ui("contraintes en conflit", "conflicting joints"))
                                : report.errors.front().second;
    s.mate_warning = fmt::format("{} : {}", mate_kind_name(kind), why);
    set_status(app.status, *s.mate_warning, StatusKind::Warn);
    return;
  }
  s.mate_preview =
      MatePreview{kind, before, std::move(report.placements), std::chrono::steady_clock::now(), app.active_assembly};
}

// A source whose index is past its list is ignored, since the name is read from that part or
// assembly.
void insert_component(AppState& app, doc::ComponentSource source) {
  if (!has_assembly(app)) return;
  AssemblyState& s = *app.assembly;
  std::string name;
  if (const auto* p = std::get_if<doc::component_source::Part>(&source)) {
    if (p->value >= app.document->parts.size()) return;
    name = app.document->parts[p->value].name;
  } else {
    const auto& a = std::get<doc::component_source::Assembly>(source);
    if (a.value >= app.document->assemblies.size()) return;
    name = app.document->assemblies[a.value].name;
  }
  doc::Assembly copy = app.document->assemblies[app.active_assembly];
  // Each new component is laid out further along a slanted line, with a step that follows the
  // camera distance but is at least 3. With two components present and a distance of 100 the step
  // is 30, which gives (60, 30, 0); the first component lands at the origin.
  const double n = static_cast<double>(copy.components.size());
  const double step = 0.3 * std::max(static_cast<double>(app.assembly_viewport.camera.distance), 10.0);
  const doc::Transform at{{n * step, 0.5 * n * step, 0.0}, assembly::identity_rotation};
  const std::uint32_t id = add_component(copy, name, source, at);
  s.selected_component = doc::ComponentId{id};
  s.last_inserted_component = id;
  const std::uint64_t revision = app.journal->revision;
  solve_active_assembly(app, std::move(copy), fmt::format("{} {}", i18n::ui("Inserer", "Insert"), name), false);
  if (app.journal->revision == revision) return;
  // The camera's step stands in until the job has measured the parts: a step shorter than the part would
  // lay the copies over each other, and the frame does not wait for the job.
  note_pending_placement(app, app.active_assembly, doc::ComponentId{id}, at.translation);
  start_assembly_jobs(app);
}

// The path runs from the component in the active assembly down to the nested one. Selection and
// moves act on its first entry, while the whole path is kept for the tree.
void select_component_path(AppState& app, std::vector<doc::ComponentId> path) {
  if (path.empty()) return;
  AssemblyState& s = *app.assembly;
  s.selected_component = path.front();
  s.reveal_selection = true;
  // The tree opens down to the component.
  reveal_component_node(*app.tree_view, app.active_assembly, path);
  s.selected_path = std::move(path);
  // An open move tool follows the selection. If the new component is grounded,
  // start_component_move refuses it and the tool keeps its former one.
  if (s.component_move && s.component_move->component != s.selected_component)
    start_component_move(app, *s.selected_component);
}

// Going in and coming out both start by undoing the preview and emptying the picks, so neither
// leaves placements or references behind for the next use.
void toggle_mating(AppState& app) {
  AssemblyState& s = *app.assembly;
  end_mate_preview(app);
  s.mate_kind.reset();
  s.probing = false;
  s.component_move.reset();
  s.mating = !s.mating;
  s.mate_picks.clear();
  s.mate_warning.reset();
  app.assembly_viewport.selection = {};
  if (s.mating) {
    s.selected_component.reset();
    s.selected_path.clear();
    assembly_draw_list(app);
  } else {
    clear_assembly_draw_list(app);
  }
}

void toggle_probe(AppState& app) {
  AssemblyState& s = *app.assembly;
  // Leaving through toggle_mating also undoes a preview. It sets probing to false as well, so the
  // flip below then turns the probe on.
  if (s.mating) toggle_mating(app);
  s.component_move.reset();
  s.probing = !s.probing;
  s.probe_point.reset();
  app.assembly_viewport.selection = {};
  if (s.probing) {
    app.right_pane_visible = true;
    assembly_draw_list(app);
  } else {
    clear_assembly_draw_list(app);
  }
}

void mate_with(AppState& app, doc::MateKind kind) {
  AssemblyState& s = *app.assembly;
  if (!s.mating) toggle_mating(app);
  // Set after toggle_mating, which clears the kind. Entering the mode also empties the picks, so
  // the preview starts here only when joints mode was already on with two usable picks.
  s.mate_kind = kind;
  if (current_mate_refs(app).size() == 2) preview_mate(app, std::move(kind));
}

void toggle_component_move(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (s.component_move) {
    // Dropping the tool changes nothing in the document: moves already recorded stay.
    s.component_move.reset();
    return;
  }
  begin_component_move(app);
}

// Only the source is taken over. The copy gets the usual insertion placement and none of the
// joints of the selected component.
void duplicate_component(AppState& app) {
  const AssemblyState& s = *app.assembly;
  if (!has_assembly(app) || !s.selected_component) return;
  if (const doc::Component* c = find_component(app.document->assemblies[app.active_assembly], *s.selected_component))
    insert_component(app, c->source);
}

void begin_component_move(AppState& app) {
  AssemblyState& s = *app.assembly;
  s.mating = false;
  s.probing = false;
  ComponentMove move;
  // Both marks are taken before the tool records anything, so they stand at the journal's length
  // from before its first move. The tool may open with no component and receives one at the next
  // selection.
  move.undo_mark = app.journal->done.size();
  app.journal->merge_floor = move.undo_mark;
  s.component_move = move;
  if (s.selected_component) start_component_move(app, *s.selected_component);
}

// Loads the component's present placement and pivot into the open tool with all offsets at zero.
// Each early return leaves the tool on the component it had.
void start_component_move(AppState& app, doc::ComponentId id) {
  AssemblyState& s = *app.assembly;
  if (!has_assembly(app)) return;
  const doc::Component* c = find_component(app.document->assemblies[app.active_assembly], id);
  if (!c) return;
  if (c->grounded) {
    set_status(
        app.status,
        i18n::ui("Composant fixe : decochez Fixe pour le deplacer", "Grounded component: untick Grounded to move it"),
        StatusKind::Warn);
    return;
  }
  // The pivot: the centre of the world box of the component's edge polylines.
  assembly::Vec3 lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
  assembly::Vec3 hi = assembly::scale(lo, -1.0);
  bool any = false;
  for (const SceneInstance& inst : s.instances) {
    // The first entry of the path is compared, so a component that is a subassembly counts the
    // edges of all its nested parts.
    if (inst.path.empty() || inst.path.front() != id) continue;
    if (inst.part >= s.part_topologies.size() || !s.part_topologies[inst.part]) continue;
    for (const auto& edge : s.part_topologies[inst.part]->topology.edges)
      for (const auto& p : edge.points) {
        const assembly::Vec3 w = assembly::add(assembly::rotate(inst.rotation, {p.x, p.y, p.z}), inst.translation);
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], w[k]);
          hi[k] = std::max(hi[k], w[k]);
        }
        any = true;
      }
  }
  // Without a single point the box is still infinite and its centre would be NaN, so the
  // component's own origin serves as pivot.
  const assembly::Vec3 pivot = any ? assembly::scale(assembly::add(lo, hi), 0.5) : c->transform.translation;
  if (!s.component_move) return;
  ComponentMove& m = *s.component_move;
  m.component = id;
  m.rotation = c->transform.rotation;
  m.translation = c->transform.translation;
  m.pivot = pivot;
  m.offsets = {};
}

// Offsets 0 to 2 are a shift and 3 to 5 are degrees about x, y and z, applied in that order about
// fixed axes through the pivot. The result is worked out from the starting placement each time, so
// rounding does not build up. With the pivot at (10, 0, 0), a start at the origin and 90 degrees
// about z, the component goes to (10, -10, 0); the shift is added after the turn.
doc::Transform moved_component_transform(const ComponentMove& m) {
  constexpr double deg = 0.017453292519943295;
  const assembly::Quat d = assembly::quat_normalized(
      assembly::quat_mul(assembly::rotation_vector_quat({0, 0, m.offsets[5] * deg}),
                         assembly::quat_mul(assembly::rotation_vector_quat({0, m.offsets[4] * deg, 0}),
                                            assembly::rotation_vector_quat({m.offsets[3] * deg, 0, 0}))));
  doc::Transform moved;
  moved.rotation = assembly::quat_normalized(assembly::quat_mul(d, m.rotation));
  moved.translation = assembly::add(assembly::add(m.pivot, assembly::rotate(d, assembly::sub(m.translation, m.pivot))),
                                    {m.offsets[0], m.offsets[1], m.offsets[2]});
  return moved;
}

void apply_component_move(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (!s.component_move || !s.component_move->component || !has_assembly(app)) return;
  const ComponentMove& m = *s.component_move;
  const doc::Transform moved = moved_component_transform(m);
  doc::Assembly copy = app.document->assemblies[app.active_assembly];
  auto it = std::find_if(copy.components.begin(), copy.components.end(),
                         [&](const doc::Component& c) { return c.id == *m.component; });
  if (it == copy.components.end()) return;
  // Once a move is recorded, an unchanged placement needs no new solve.
  if (it->transform == moved && m.recorded) return;
  it->transform = moved;
  // The first move makes a step of its own and later ones ask to be merged into it, so a whole
  // drag need not fill the undo list.
  const bool merge = m.recorded;
  // Without this flag solve_active_assembly would drop the tool in the middle of its own move, and
  // the reference m with it.
  s.move_applying = true;
  solve_active_assembly(app, std::move(copy), i18n::ui("Deplacer", "Move"), merge);
  s.move_applying = false;
  if (s.component_move) s.component_move->recorded = true;
}

void toggle_link_highlight(AppState& app) {
  AssemblyState& s = *app.assembly;
  s.highlight_links = !s.highlight_links;
  if (!s.highlight_links) return;
  // Instances are counted, not parts: a linked part placed three times adds three.
  std::size_t linked = 0, embedded = 0;
  for (const SceneInstance& inst : s.instances) {
    if (inst.part < app.document->parts.size() && app.document->parts[inst.part].link) ++linked;
    else ++embedded;
  }
  set_status(app.status,
             i18n::ui_english()
                 ? fmt::format("Parts linked to a file highlighted: {}; included in the assembly: {}", linked, embedded)
                 : fmt::format("Pieces liees a un fichier surlignees : {} ; incluses dans l'assemblage : {}", linked,
                               embedded),
             StatusKind::Neutral);
}

void check_interferences(AppState& app) {
  AssemblyState& s = *app.assembly;
  // Asked for before the early return, so that the refusal is also shown.
  if (app.ui) app.ui->request_repaint(std::chrono::milliseconds(0));
  if (s.assembly_job) {
    set_status(app.status,
               i18n::ui("Assemblage en cours de calcul : reessayez", "Assembly is being computed: try again"),
               StatusKind::Warn);
    return;
  }
  // One solid for each part, at the same index as its topology; a part without a topology keeps an
  // empty handle. Entries follow the order of the instances and refer to their solid by part
  // index.
  std::vector<kernel::bridge::ShapeHandle> solids(s.part_topologies.size());
  for (std::size_t p = 0; p < solids.size(); ++p)
    if (s.part_topologies[p]) solids[p] = kernel::bridge::clone_shape_handle(s.part_topologies[p]->shape);
  std::vector<ComponentBodyEntry> entries;
  entries.reserve(s.instances.size());
  for (const SceneInstance& inst : s.instances)
    entries.push_back({inst.part, doc::Transform{inst.translation, inst.rotation}});
  const auto found = find_interferences(place_component_bodies(entries, solids));
  std::vector<InterferencePair> pairs;
  pairs.reserve(found.size());
  for (const Interference& f : found) pairs.push_back({f.first, f.second, f.volume});
  if (pairs.empty()) set_status(app.status, i18n::ui("Aucune interference", "No interference"), StatusKind::Ok);
  else set_status_owned(app.status, fmt::format("{} interference(s)", pairs.size()), StatusKind::Warn);
  // A completed check replaces the former result, even with an empty list, whereas a refused one
  // leaves it in place.
  s.interferences = std::move(pairs);
}

bool update_assembly_action(AppState& app) {
  const bool reread = update_links_command(app);
  AssemblyState& s = *app.assembly;
  // The part's rebuild ends first, so that its message does not replace the update's.
  wait_for_rebuild(app);
  // The caches are emptied only after the running jobs have ended and before new ones start, so
  // the new jobs find no earlier results there to reuse.
  wait_assembly_jobs(app);
  // Every part is evaluated and meshed again from its source, whatever the caches held.
  s.evaluation_caches.clear();
  s.part_meshes.clear();
  s.part_refiners.clear();
  s.part_mass.clear();
  start_assembly_jobs(app);
  // The rebuild's own message came in between.
  set_status(app.status,
             reread ? i18n::ui("Assemblage mis a jour (elements lies relus)", "Assembly updated (linked items reread)")
                    : i18n::ui("Assemblage mis a jour", "Assembly updated"),
             StatusKind::Ok);
  return reread;
}

// There is no catch-all case, so a new kind of joint does not compile until it has a name here.
std::string mate_kind_name(const doc::MateKind& kind) {
  using i18n::ui;
  return std::string(std::visit(record::overloaded{
                                    [](const mk::Coincident&) { return ui("Coincidence", "Coincident"); },
                                    [](const mk::Align&) { return ui("Alignement", "Align"); },
                                    [](const mk::Coaxial&) { return ui("Coaxialite", "Coaxial"); },
                                    [](const mk::Distance&) { return ui("Distance", "Distance"); },
                                    [](const mk::Angle&) { return ui("Angle", "Angle"); },
                                    [](const mk::Parallel&) { return ui("Parallele", "Parallel"); },
                                    [](const mk::Perpendicular&) { return ui("Perpendiculaire", "Perpendicular"); },
                                    [](const mk::Tangent&) { return ui("Tangence", "Tangent"); },
                                },
                                kind));
}

// Unsolved leaves the switch for the return below it. With no default label, the compiler can warn
// when a status is added.
std::pair<std::string, StatusKind> solve_status_text(const assembly::MateSolveReport& report) {
  using i18n::ui;
  switch (report.status) {
    case assembly::MateSolveStatus::FullyConstrained:
      return {std::string(ui("Assemblage entierement contraint", "Fully constrained assembly")), StatusKind::Ok};
    case assembly::MateSolveStatus::UnderConstrained:
      return {fmt::format("{} {}", report.dof, ui("degre(s) de liberte", "degree(s) of freedom")), StatusKind::Info};
    case assembly::MateSolveStatus::Unsolved: break;
  }
  return {fmt::format("{} {}", report.conflicting.size(), ui("contrainte(s) en conflit", "conflicting constraint(s)")),
          StatusKind::Critical};
}

// In joints mode a warning comes before the instructions, which follow the number of picks.
// Outside it the last solve speaks, and the neutral text is left for when nothing has been solved
// yet.
std::pair<std::string, StatusKind> assembly_hint(const AppState& app) {
  using i18n::ui;
  const AssemblyState& s = *app.assembly;
  if (s.mating) {
    if (s.mate_warning) return {*s.mate_warning, StatusKind::Warn};
    switch (s.mate_picks.size()) {
      case 0:
        return {std::string(ui("Contraintes : cliquez un element (face, arete, sommet, element de construction) d'un "
                               "composant - Echap pour sortir",
                               "Joints: click an element (face, edge, vertex, construction element) of a component - "
                               "Esc to leave")),
                StatusKind::Info};
      case 1:
        return {std::string(ui("Cliquez un element d'un autre composant (un seul element par composant)",
                               "Click an element of another component (one element per component)")),
                StatusKind::Info};
      default:
        return {std::string(ui("Choisissez le type de contrainte dans la vue (ou bouton Type) ; Echap efface le choix",
                               "Pick the joint type in the view (or Type button) ; Esc clears the picks")),
                StatusKind::Info};
    }
  }
  if (s.last_solve) return solve_status_text(*s.last_solve);
  return {std::string(ui("Aucun assemblage", "No assembly")), StatusKind::Neutral};
}

// Returns true as long as it needs to be called again, either to wait for the view to settle or
// because refining is under way. With nothing drawn or a view without height there is nothing to
// refine.
bool assembly_refine_tick(AppState& app, std::chrono::steady_clock::time_point now) {
  AssemblyState& s = *app.assembly;
  if (s.drawn_sources.empty() || app.assembly_viewport.rect.height < 1.0f) return false;
  const tessellate::RefineView view = refine_view(app.assembly_viewport);
  // Each change of view restarts the wait, so a turning camera does not send a request for every
  // frame.
  if (!s.refine_seen || *s.refine_seen != view) {
    s.refine_seen = view;
    s.refine_seen_at = now;
    return true;
  }
  // The same request is not sent twice: a new one needs another view, unsent sources or a new
  // generation of the refiner.
  if (s.refine_sent && *s.refine_sent == view && s.refine_sources_sent &&
      s.refine_sent_generation == s.refinement.generation())
    return s.refinement.refining();
  if (now - s.refine_seen_at < kRefineStill) return true;
  assembly_refiner_view(s, view);
  s.refine_sent = view;
  // Read after the send, so that a generation changed by the send itself does not call for another
  // one.
  s.refine_sent_generation = s.refinement.generation();
  return s.refinement.refining();
}

}  // namespace vx::app
