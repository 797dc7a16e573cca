/*
 * Turns the user's clicks and commands into changes of the active study, and turns that study into
 * the input of a solve. Edits work on a copy of the study: picks are read from the view on show,
 * the copy is altered, and commit_study_change sends it through the document journal. Materials
 * are settled by one order of precedence that the snapshot, the note and the study-wide choice
 * share. build_study_snapshot then replaces named faces by body and face indices, or returns the
 * first error it meets.
 */
#include "app/simulation/study_edits.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/simulation/result_number.hpp"
#include "app/simulation/simulation_rules.hpp"
#include "app/selection/selection.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/resolve.hpp"
#include "doc-model/document/study_fields.hpp"
#include "doc-model/edits/study_helpers.hpp"
#include "pennox/i18n/text.hpp"
#include "quorlax/core/study.hpp"

namespace vx::app {

namespace {

// Assembly mode alone is not enough: the index must also name an existing assembly, so callers may
// index the list once this is true.
bool assembly_study(const AppState& app) {
  return app.edit_mode == EditMode::Assembly && app.active_assembly < app.document->assemblies.size();
}

// The scope body whose global face range holds the face; none when it does not resolve.
std::optional<std::size_t> body_of_face(const AppState& app, std::span<const ScopeBody> scope, const doc::SimFace& face,
                                        std::uint64_t* global = nullptr) {
  // Ranges are half open: with bodies covering 0 to 6 and 6 to 10, face 6 belongs to the second.
  // `global` is written only on success.
  const std::optional<std::uint64_t> index = global_face_index(app, face);
  if (!index) return std::nullopt;
  for (std::size_t i = 0; i < scope.size(); ++i)
    if (*index >= scope[i].face_start && *index < scope[i].face_end) {
      if (global) *global = *index;
      return i;
    }
  return std::nullopt;
}

// Meshes are matched to scope bodies by position, so a differing count already means they are
// stale. Having no mesh at all counts as not current, which sends clicks to the model view.
bool all_meshes_current(AppState& app) {
  const StudyScope scope = current_study_scope(app);
  const std::vector<StudyBodyMesh>& meshes = app.simulation->meshes;
  if (meshes.empty() || meshes.size() != scope->size()) return false;
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (!body_mesh_current(app, i, meshes[i])) return false;
  return true;
}

// Picks may have come from any of the three views, depending on the mode and the state of the
// meshes, so all are emptied together.
void clear_picks(AppState& app) {
  app.viewport.selection.picks.clear();
  app.assembly_viewport.selection.picks.clear();
  app.simulation->viewport.selection.picks.clear();
}

// Faces already held are removed and the others appended: {A, B} toggled with {B, C} gives {A, C}.
// A face picked twice in one call ends as it began.
void toggle_faces(std::vector<doc::SimFace>& target, const std::vector<doc::SimFace>& picks) {
  for (const doc::SimFace& pick : picks) {
    const auto held = std::ranges::find(target, pick);
    if (held != target.end()) target.erase(held);
    else target.push_back(pick);
  }
}

// A new local size starts at a quarter of the first mesh's element size, so 8 gives 2. The floor
// of 0.001 keeps it above zero, as body_mesh_settings ignores sizes that are not positive.
double first_mesh_size(const AppState& app) {
  if (app.simulation->meshes.empty()) return 1.0;
  return std::max(app.simulation->meshes.front().element_size / 4.0, 0.001);
}

}  // namespace

std::vector<doc::SimFace> study_face_picks(AppState& app) {
  const std::vector<tessellate::ModelPick>* picks = nullptr;
  // The view the study shows takes the clicks: its meshes while they are current or carry the results
  // shown, the model otherwise.
  if (all_meshes_current(app) || study_view_meshed(app)) {
    // A skin meshed before the design changed names the faces of then, not the design's.
    if (!all_meshes_current(app) && !stored_mesh_faces_current(app)) return {};
    picks = &app.simulation->viewport.selection.picks;
  } else if (app.edit_mode == EditMode::Assembly) {
    picks = &app.assembly_viewport.selection.picks;
  } else {
    picks = &app.viewport.selection.picks;
  }
  std::vector<doc::SimFace> faces;
  for (const tessellate::ModelPick& pick : *picks) {
    if (pick.kind != tessellate::kFacePick) continue;
    // Picks that are not faces, or whose index gives no face, are dropped, so the result can be
    // shorter than the pick list, or empty.
    if (auto face = sim_face_at(app, pick.index)) faces.push_back(std::move(*face));
  }
  return faces;
}

namespace {

// A part's own material among the built-in ones: by its name, else by its density (kg/m3 against
// t/mm3), which tells the metal families of the two lists apart.
std::optional<doc::SimMaterial> part_sim_material(const doc::Part* part, const std::vector<doc::SimMaterial>& builtin) {
  if (!part || !part->material) return std::nullopt;
  const doc::Material& own = *part->material;
  // Names are tried over the whole list before any density, so an exact name wins even when an
  // earlier entry has the same density.
  for (const doc::SimMaterial& m : builtin)
    if (m.name == own.name) return m;
  // The factor 1e12 converts t/mm3 to kg/m3: 7.85e-9 becomes 7850, which matches an own density of
  // 7850.3 but not 7851.
  for (const doc::SimMaterial& m : builtin)
    if (std::abs(m.density * 1e12 - own.density) < 0.5) return m;
  return std::nullopt;
}

// The part a study body comes from: the active part in a part study, the component's part in an assembly's.
const doc::Part* part_of_body(const AppState& app, const doc::ComponentPath& path) {
  // The path matters only in an assembly study. A path with no instance, or an instance whose part
  // index is out of range, gives null, which part_sim_material accepts as having no material.
  if (!assembly_study(app)) return active_part_record(app);
  for (const SceneInstance& instance : app.assembly->instances)
    if (instance.path == path)
      return instance.part < app.document->parts.size() ? &app.document->parts[instance.part] : nullptr;
  return nullptr;
}

}  // namespace

// A material set on the study wins outright. Otherwise the choice comes from the parts, with the
// first built-in material as the last resort; the result is empty only when the study names none
// and there are no built-in materials.
std::optional<doc::SimMaterial> study_material(AppState& app) {
  const doc::Simulation& study = active_study(app);
  if (study.material) return *study.material;
  std::vector<doc::SimMaterial> builtin = quorlax::builtin_sim_materials();
  if (builtin.empty()) return std::nullopt;
  // A study that names none would otherwise give an aluminium part the results of steel.
  if (!assembly_study(app)) {
    if (auto own = part_sim_material(active_part_record(app), builtin)) return own;
    return builtin.front();
  }
  // An assembly's bodies with no material of their own compute with their parts': when they all agree,
  // that is the study's, as its rows and the safety factor read it.
  std::optional<doc::SimMaterial> shared;
  if (const StudyScope scope = current_study_scope(app))
    for (const ScopeBody& body : *scope) {
      const StudyBodyIdentity identity = study_body_identity(body);
      // A body given its own material says nothing about what the remaining bodies share, so it
      // has no vote.
      if (own_body_material(identity, study.body_materials)) continue;
      const std::optional<doc::SimMaterial> used = study_body_material(app, study, identity);
      if (!used) continue;
      // Agreement is judged by name. Two bodies in one material and a third in another end the
      // search at once with the first built-in one, whatever the bodies still to come hold.
      if (shared && shared->name != used->name) return builtin.front();
      shared = used;
    }
  return shared ? shared : builtin.front();
}

// Precedence runs from the body's own assignment to the study's material, then the part's, then
// the first built-in one. study_material calls this with no study material set, so there the
// part's material decides.
std::optional<doc::SimMaterial> study_body_material(const AppState& app, const doc::Simulation& study,
                                                    const StudyBodyIdentity& body) {
  if (const doc::SimMaterial* own = own_body_material(body, study.body_materials)) return *own;
  if (study.material) return study.material;
  const std::vector<doc::SimMaterial> builtin = quorlax::builtin_sim_materials();
  if (auto own = part_sim_material(part_of_body(app, body.path), builtin)) return own;
  if (builtin.empty()) return std::nullopt;
  return builtin.front();
}

std::optional<std::string> study_material_note(AppState& app) {
  if (!assembly_study(app)) {
    const doc::Part* part = active_part_record(app);
    const std::optional<doc::SimMaterial> used = study_material(app);
    // A part matched by density alone is computed under the built-in material's name, so the names
    // differ and the note appears. Equal names need no note.
    if (!part || !part->material || !used || used->name == part->material->name) return std::nullopt;
    return fmt::format(fmt::runtime(i18n::ui("La piece est en {} : l'etude calcule avec {}.",
                                             "The part is {}: the study computes with {}.")),
                       part->material->name, used->name);
  }
  // The bodies whose part's material the study does not compute with, grouped by the two names.
  struct Group {
    std::string own, used;
    std::vector<std::string> bodies;
  };
  std::vector<Group> groups;
  const StudyScope scope = current_study_scope(app);
  const doc::Simulation& study = active_study(app);
  for (const ScopeBody& body : *scope) {
    const doc::Part* part = part_of_body(app, body.path);
    if (!part || !part->material) continue;
    const StudyBodyIdentity identity = study_body_identity(body);
    const std::optional<doc::SimMaterial> used = study_body_material(app, study, identity);
    if (!used || used->name == part->material->name) continue;
    // The search is linear and new pairs go to the end, so sentences follow the order in which the
    // pairs first occur in the scope. Three bodies with the same two names share one sentence.
    auto group = std::ranges::find_if(
        groups, [&](const Group& g) { return g.own == part->material->name && g.used == used->name; });
    if (group == groups.end()) group = groups.insert(groups.end(), Group{part->material->name, used->name, {}});
    group->bodies.push_back(body.name);
  }
  if (groups.empty()) return std::nullopt;
  std::string note;
  for (const Group& g : groups) {
    std::string names;
    for (const std::string& name : g.bodies) names += (names.empty() ? "" : ", ") + name;
    const bool one = g.bodies.size() == 1;
    if (!note.empty()) note += " ";
    note += fmt::format(fmt::runtime(one ? i18n::ui("{} est en {} : l'etude le calcule avec {}.",
                                                    "{} is {}: the study computes it with {}.")
                                         : i18n::ui("{} sont en {} : l'etude les calcule avec {}.",
                                                    "{} are {}: the study computes them with {}.")),
                        names, g.own, g.used);
  }
  return note;
}

// The single route by which this code writes a study. An unchanged study returns first, so it adds
// no journal entry; `merge` is handed on to the journal edit.
void commit_study_change(AppState& app, doc::Simulation study, std::string_view label, bool merge) {
  if (study == active_study(app)) return;
  if (app.edit_mode == EditMode::Assembly) {
    // In assembly mode without a valid assembly the change is dropped, rather than falling through
    // to the part branch below.
    if (!assembly_study(app)) return;
    doc::Assembly copy = app.document->assemblies[app.active_assembly];
    copy.simulation = std::move(study);
    auto edited = doc::edit_assembly(*app.journal, *app.document, app.active_assembly, copy, label, merge);
    if (!edited) set_status_owned(app.status, doc::feature_order_error_text(edited.error()), StatusKind::Critical);
    return;
  }
  const doc::Index index = active_part(app);
  doc::Part copy = app.document->parts[index];
  // A part-level binding of a number the study no longer has would bind nothing.
  std::erase_if(copy.bindings, [&](const doc::Binding& b) {
    // Bindings with a feature number of 0 are those on the part itself; those of real features are
    // kept. This must run before `study` is moved from.
    return doc::id_number(b.feature) == 0 && !doc::study_parameter_value(study, b.field);
  });
  copy.simulation = std::move(study);
  auto edited = doc::edit_part(*app.journal, *app.document, copy, label, merge);
  if (!edited) {
    set_status_owned(app.status, doc::feature_order_error_text(edited.error()), StatusKind::Critical);
    return;
  }
  // Resolving after the edit brings simulation_copy and the binding messages in line with the new
  // record. When it fails, both keep their previous values.
  if (auto resolved = doc::resolve_part(*app.document, index)) {
    *app.simulation_copy = resolved->part.simulation;
    app.binding_messages = std::move(resolved->messages);
  }
}

// Picks are read first because they become the new item's faces and are cleared at the end. Each
// case records the list size before appending, which is the index of the new item: with two
// supports present, the third is selected as 2.
void add_study_item(AppState& app, std::uint8_t code) {
  const std::vector<doc::SimFace> picks = study_face_picks(app);
  doc::Simulation study = active_study(app);
  const auto kind = static_cast<StudyItemKind>(code);
  std::string name;
  SelectedCondition selected;
  bool needs_faces = true;
  // Holds for items with one face list; a contact recomputes it below, since it needs faces on two
  // sides.
  bool lacks_faces = picks.empty();
  auto named = [&](std::string_view fr, std::string_view en) {
    name = doc::unique_study_item_name(study, i18n::ui(fr, en));
  };
  switch (kind) {
    case StudyItemKind::FixedSupport:
    case StudyItemKind::SlidingSupport: {
      const bool fixed = kind == StudyItemKind::FixedSupport;
      fixed ? named("Encastrement", "Fixed") : named("Appui glissant", "Sliding");
      selected = {ConditionKind::Support, study.supports.size()};
      study.supports.push_back({name, picks, fixed ? doc::SupportType(doc::support_type::Fixed{})
                                                    : doc::SupportType(doc::support_type::Normal{})});
      break;
    }
    case StudyItemKind::Force:
      named("Force", "Force");
      selected = {ConditionKind::Load, study.loads.size()};
      study.loads.push_back({name, picks, doc::load_type::Force{{0.0, 0.0, -1000.0}}});
      break;
    case StudyItemKind::Pressure:
      named("Pression", "Pressure");
      selected = {ConditionKind::Load, study.loads.size()};
      study.loads.push_back({name, picks, doc::load_type::Pressure{1.0}});
      break;
    case StudyItemKind::LocalSize:
      named("Taille", "Size");
      selected = {ConditionKind::LocalSize, study.mesh.local.size()};
      study.mesh.local.push_back({name, picks, first_mesh_size(app)});
      break;
    case StudyItemKind::Contact: {
      named("Contact", "Contact");
      selected = {ConditionKind::Contact, study.contacts.size()};
      doc::SimContact contact{name, {}, {}, doc::ContactType::Bonded, 0.05};
      const StudyScope scope = current_study_scope(app);
      // One range per scope body, in scope order, so a position found in `ranges` is also a
      // position in the scope.
      std::vector<BodyRange> ranges;
      for (const ScopeBody& body : *scope)
        ranges.push_back({static_cast<std::uint32_t>(body.face_start), static_cast<std::uint32_t>(body.face_end)});
      const auto faces_of = [&](const doc::SimFace& face) {
        std::vector<std::uint32_t> ids;
        if (const auto index = global_face_index(app, face)) ids.push_back(static_cast<std::uint32_t>(*index));
        return ids;
      };
      // The body of the first pick is the reference for splitting the picks into sides. It stays
      // empty when nothing is picked.
      const std::optional<std::size_t> first =
          picks.empty() ? std::nullopt : body_of_faces(faces_of(picks.front()), ranges);
      std::tie(contact.a, contact.b) =
          split_contact_sides(std::span<const doc::SimFace>(picks), ranges, first, faces_of);
      // Picks can exist and still leave a side empty, for instance when they all lie on one body,
      // so the prompt depends on the sides and not on the picks.
      lacks_faces = contact.a.empty() || contact.b.empty();
      study.contacts.push_back(std::move(contact));
      break;
    }
    case StudyItemKind::Gravity:
    // Codes outside the listed values also land here, so an unknown code adds a gravity load.
    // Gravity takes no faces and ignores the picks.
    default:
      named("Pesanteur", "Gravity");
      selected = {ConditionKind::Load, study.loads.size()};
      study.loads.push_back({name, {}, doc::load_type::Gravity{{0.0, 0.0, -9810.0}}});
      needs_faces = false;
      break;
  }
  const bool contact = kind == StudyItemKind::Contact;
  // Must be read before the study is moved into the commit. Once side a has faces, the next clicks
  // go to side b.
  const bool side_b = contact && !study.contacts.back().a.empty();
  commit_study_change(app, std::move(study), fmt::format("{} {}", i18n::ui("Ajouter", "Add"), name), false);
  SimulationState& state = *app.simulation;
  state.selected_condition = selected;
  state.contact_side_b = side_b;
  clear_picks(app);
  if (needs_faces && lacks_faces)
    set_status(app.status, i18n::ui("Cliquez les faces de la condition dans la vue", "Click the faces of the condition in the view"),
               StatusKind::Neutral);
}

void delete_study_item(AppState& app, const SelectedCondition& item) {
  doc::Simulation study = active_study(app);
  std::string name;
  // Returns false for an index past the end, as a selection older than the list can hold, and the
  // caller then leaves study and selection untouched. The name is copied before the erase because
  // the journal label needs it.
  auto take = [&](auto& list) {
    if (item.index >= list.size()) return false;
    name = list[item.index].name;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(item.index));
    return true;
  };
  bool found = true;
  switch (item.kind) {
    case ConditionKind::Support: found = take(study.supports); break;
    case ConditionKind::Load: found = take(study.loads); break;
    case ConditionKind::LocalSize: found = take(study.mesh.local); break;
    case ConditionKind::Contact: found = take(study.contacts); break;
    // Kept faces are one list without entries, so the index is not used and the whole list is
    // emptied.
    case ConditionKind::KeptFaces:
      study.topology.kept_faces.clear();
      name = i18n::ui("Faces conservees", "Kept faces");
      break;
  }
  if (!found) return;
  // Erasing shifts the later items down by one, so a kept index would point at the neighbour of
  // the deleted item.
  app.simulation->selected_condition.reset();
  commit_study_change(app, std::move(study), fmt::format("{} {}", i18n::ui("Supprimer", "Delete"), name), false);
}

void toggle_condition_faces(AppState& app) {
  const std::optional<SelectedCondition> selected = app.simulation->selected_condition;
  if (!selected) return;
  const std::vector<doc::SimFace> picks = study_face_picks(app);
  if (picks.empty()) return;
  // Cleared once copied into `picks`: left in place, the same clicks would be toggled back by the
  // next call.
  clear_picks(app);
  doc::Simulation study = active_study(app);
  // Points into the local copy of the study, so it is used before that copy is moved into the
  // commit. It stays null when the selected index no longer exists or the item takes no faces.
  std::vector<doc::SimFace>* target = nullptr;
  const std::size_t i = selected->index;
  switch (selected->kind) {
    case ConditionKind::Support:
      if (i < study.supports.size()) target = &study.supports[i].faces;
      break;
    case ConditionKind::Load:
      if (i < study.loads.size() && !std::holds_alternative<doc::load_type::Gravity>(study.loads[i].kind))
        target = &study.loads[i].faces;
      break;
    case ConditionKind::LocalSize:
      if (i < study.mesh.local.size()) target = &study.mesh.local[i].faces;
      break;
    case ConditionKind::Contact:
      if (i < study.contacts.size()) {
        doc::SimContact& c = study.contacts[i];
        std::vector<doc::SimFace>& other = app.simulation->contact_side_b ? c.a : c.b;
        // A face picked for one side is first taken off the other, so that it never stands on
        // both. With side b active, picking a face of a moves it to b.
        std::erase_if(other, [&](const doc::SimFace& f) { return std::ranges::find(picks, f) != picks.end(); });
        target = app.simulation->contact_side_b ? &c.b : &c.a;
      }
      break;
    case ConditionKind::KeptFaces: target = &study.topology.kept_faces; break;
  }
  if (!target) return;
  toggle_faces(*target, picks);
  // Passes merge as true, unlike adding and deleting, since faces are usually clicked one after
  // another for the same condition.
  commit_study_change(app, std::move(study), i18n::ui("Faces de la condition", "Condition faces"), true);
}

// The ordinal is not compared, so bodies that differ only by it share one assignment. The first
// match wins, and the pointer refers into `materials`, so it lasts no longer than that list.
const doc::SimMaterial* own_body_material(const StudyBodyIdentity& body, std::span<const doc::BodyMaterial> materials) {
  const auto own = std::ranges::find_if(
      materials, [&](const doc::BodyMaterial& m) { return m.path == body.path && m.body == body.body; });
  return own != materials.end() ? &own->material : nullptr;
}

std::expected<ResolvedFace, std::string> resolve_study_face(const AppState& app, std::span<const ScopeBody> scope,
                                                            const doc::SimFace& face, std::string_view condition) {
  std::uint64_t global = 0;
  const std::optional<std::size_t> body = body_of_face(app, scope, face, &global);
  if (!body)
    return std::unexpected(i18n::ui_english() ? fmt::format("{}: face {} not found", condition, face.face.name)
                                              : fmt::format("{} : face {} introuvable", condition, face.face.name));
  // The solve input counts faces from 0 within each body: global face 14 of a body starting at 10
  // becomes 4.
  return ResolvedFace{*body, static_cast<std::uint32_t>(global - scope[*body].face_start)};
}

// Conditions are resolved in the order supports, loads, contacts, and the first failure ends the
// build, so a partly filled snapshot is never returned.
std::expected<StudySnapshot, SnapshotError> build_study_snapshot(AppState& app) {
  const doc::Simulation& study = checked_study(app);
  const std::optional<doc::SimMaterial> material = study.material ? study.material : study_material(app);
  if (!material) return std::unexpected(SnapshotError{std::string(i18n::ui("aucun materiau", "no material"))});
  const StudyScope scope = current_study_scope(app);
  StudySnapshot snapshot;
  std::vector<StudyBodyIdentity> identities;
  for (std::size_t i = 0; i < app.simulation->meshes.size(); ++i) {
    const StudyBodyMesh& entry = app.simulation->meshes[i];
    snapshot.body_names.push_back(entry.name);
    const SharedFemMesh* mesh = std::get_if<SharedFemMesh>(&entry.outcome);
    // A body without a mesh gets a null entry instead of being skipped, which keeps names, meshes
    // and materials parallel. Resolved faces carry scope positions, so the stored meshes must be
    // in scope order for the two to agree.
    snapshot.meshes.push_back(mesh ? *mesh : nullptr);
    identities.push_back(entry.identity);
  }
  // `material` only fills in for a body that resolves to none of its own.
  for (const StudyBodyIdentity& identity : identities)
    snapshot.materials.push_back(study_body_material(app, study, identity).value_or(*material));
  // An empty face list resolves to an empty list, not an error; only a face that cannot be found
  // fails, with the condition's name in the message.
  auto resolve = [&](const std::string& condition,
                     const std::vector<doc::SimFace>& faces) -> std::expected<std::vector<ResolvedFace>, SnapshotError> {
    std::vector<ResolvedFace> out;
    for (const doc::SimFace& face : faces) {
      auto resolved = resolve_study_face(app, *scope, face, condition);
      if (!resolved) return std::unexpected(SnapshotError{std::move(resolved.error())});
      out.push_back(*resolved);
    }
    return out;
  };
  for (const doc::SimSupport& s : study.supports) {
    auto faces = resolve(s.name, s.faces);
    if (!faces) return std::unexpected(std::move(faces.error()));
    snapshot.supports.push_back({s.name, s.kind, std::move(*faces)});
  }
  for (const doc::SimLoad& l : study.loads) {
    auto faces = resolve(l.name, l.faces);
    if (!faces) return std::unexpected(std::move(faces.error()));
    snapshot.loads.push_back({l.name, l.kind, std::move(*faces)});
  }
  for (const doc::SimContact& c : study.contacts) {
    // Tested here because resolving an empty side would succeed and let a one-sided contact
    // through.
    if (c.a.empty() || c.b.empty())
      return std::unexpected(SnapshotError{i18n::ui_english() ? fmt::format("{}: pick the faces of both sides", c.name)
                                                              : fmt::format("{} : choisissez les faces des deux cotes", c.name)});
    auto a = resolve(c.name, c.a);
    if (!a) return std::unexpected(std::move(a.error()));
    auto b = resolve(c.name, c.b);
    if (!b) return std::unexpected(std::move(b.error()));
    snapshot.contacts.push_back({c.name, std::move(*a), std::move(*b), c.kind, c.tolerance});
  }
  // Comes last, so a face that cannot be found is reported before a missing support. Unlike the
  // other errors it carries the Warn status.
  if (study.supports.empty())
    return std::unexpected(SnapshotError{std::string(i18n::ui("Ajoutez au moins un appui (encastrement ou appui glissant)",
                                                              "Add at least one support (fixed or sliding)")),
                                         StatusKind::Warn});
  return snapshot;
}

std::string results_summary_text(const AppState& app) {
  const std::optional<StudyResults>& results = app.simulation->results;
  if (!results || !results->outcome) return {};
  // With no load case both maxima stay at 0 and the text is still produced; it is empty only when
  // there is no outcome.
  double displacement = 0.0;
  double von_mises = 0.0;
  const quorlax::StaticSolution& solution = results->outcome->solution;
  if (!solution.cases.empty()) {
    // Only the first load case is summarised, even when the solution holds several.
    const quorlax::LoadCaseResult& first = solution.cases.front();
    auto largest = [&](quorlax::ResultQuantity q) {
      double m = 0.0;
      // Values that are not finite are passed over, so one NaN node cannot spoil the maximum.
      // Starting from 0 suits these two quantities, which are magnitudes.
      for (const double v : quorlax::nodal_result_field(first, q, solution.body_node_offsets, results->outcome->yield_strengths))
        if (std::isfinite(v)) m = std::max(m, v);
      return m;
    };
    displacement = largest(quorlax::ResultQuantity::Displacement);
    von_mises = largest(quorlax::ResultQuantity::VonMises);
  }
  return i18n::ui_english()
             ? fmt::format("Max. displacement {} mm · max. Von Mises {} MPa", format_result_number(displacement),
                           format_result_number(von_mises))
             : fmt::format("Deplacement max. {} mm · Von Mises max. {} MPa", format_result_number(displacement),
                           format_result_number(von_mises));
}

}  // namespace vx::app
