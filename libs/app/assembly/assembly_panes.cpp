/*
 * Supplies the assembly panes with their data: what can be inserted, the rows of the component
 * tree, texts and edits for mates, placements as angles, and the frames a probed point can be read
 * in. The tree rows are cached in the pane state and rebuilt only when one of their inputs
 * differs. The mate and placement edits work on a copy of the assembly and return it, so the
 * document changes only when the caller hands that copy on. Angles are in degrees, turning about
 * X, then Y, then Z of the already turned axes, and both conversions must keep to that order.
 */
#include "app/assembly/assembly_panes.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly/assembly_picking.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/frame_in_assembly.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "assembly/frame.hpp"
#include "assembly/joints.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "features/links/plane_helpers.hpp"
#include "fmt/format.h"
#include "pennox/i18n/text.hpp"

namespace vx::app {

// Parts come before assemblies, each in document order, so the fallback choice is the first part
// if there is one. The active assembly is never offered to itself.
std::vector<InsertCandidate> insert_candidates(const AppState& app) {
  std::vector<InsertCandidate> out;
  const doc::Document& d = *app.document;
  for (std::size_t p = 0; p < d.parts.size(); ++p) out.push_back({doc::component_source::Part{p}, d.parts[p].name});
  for (std::size_t a = 0; a < d.assemblies.size(); ++a)
    if (a != app.active_assembly && !doc::assembly_contains(d, app.active_assembly, doc::component_source::Assembly{a}))
      out.push_back({doc::component_source::Assembly{a}, d.assemblies[a].name});
  return out;
}

// Afterwards `choice` agrees with the returned index: a choice still on the list is kept, one that
// has gone is replaced by the first candidate, and an empty list clears it.
std::optional<std::size_t> insert_choice_index(const std::vector<InsertCandidate>& candidates,
                                               std::optional<doc::ComponentSource>& choice) {
  if (choice)
    for (std::size_t i = 0; i < candidates.size(); ++i)
      if (candidates[i].source == *choice) return i;
  if (candidates.empty()) {
    choice.reset();
    return std::nullopt;
  }
  choice = candidates.front().source;
  return 0;
}

namespace {

struct SourceLook {
  std::string icon, hover;
  bool linked = false;
};

// An index past the end of the document's lists gets the look of an included item, so a stale
// source still yields a row.
SourceLook source_look(const doc::Document& d, const doc::ComponentSource& source) {
  if (const auto* sub = std::get_if<doc::component_source::Assembly>(&source)) {
    if (sub->value < d.assemblies.size() && d.assemblies[sub->value].link)
      return {"link", fmt::format(fmt::runtime(i18n::ui("Assemblage lie au fichier {}", "Assembly linked to the file {}")),
                                  d.assemblies[sub->value].link->path),
              true};
    return {"group", std::string(i18n::ui("Sous-assemblage inclus dans le document", "Sub-assembly included in the document"))};
  }
  // A source that is no assembly must be a part here; std::get throws on anything else.
  const std::size_t p = std::get<doc::component_source::Part>(source).value;
  if (p < d.parts.size() && d.parts[p].link)
    return {"link", fmt::format(fmt::runtime(i18n::ui("Piece liee au fichier {}", "Part linked to the file {}")),
                                d.parts[p].link->path),
            true};
  return {"shapes",
          std::string(i18n::ui("Piece incluse dans l'assemblage (enregistree avec lui)", "Part included in the assembly (saved with it)"))};
}

// A linked, grounded component reads "linked · fixed"; without a known freedom the tag is the
// first word alone.
std::string tag_of(const SourceLook& look, const std::string& freedom) {
  std::string out(look.linked ? i18n::ui("lie", "linked") : i18n::ui("inclus", "included"));
  if (!freedom.empty()) out += " · " + freedom;
  return out;
}

// The last solve's joint of each component of the edited assembly, found by id: the rows of a large
// assembly look their joints up without a walk of the whole list each.
using JointsById = std::unordered_map<std::uint32_t, assembly::JointKind>;

// Empty before the first solve, which leaves the rows without a freedom text.
JointsById joints_by_id(const AppState& app) {
  JointsById out;
  if (const auto& solve = app.assembly->last_solve) {
    out.reserve(solve->joints.size());
    for (const auto& [component, joint] : solve->joints) out.emplace(component.value, joint);  // the first kept
  }
  return out;
}

// Walks depth first, each component followed by the contents of its open sub-assembly. `index` is
// the assembly being listed, while the ids and the hidden state always refer to the active one,
// `root`.
void tree_rows_of(const AppState& app, std::size_t index, const std::vector<doc::ComponentId>& above, int depth,
                  const JointsById& joints, std::vector<ComponentTreeRow>& out) {
  const doc::Document& d = *app.document;
  // The depth limit also ends the recursion should assemblies contain one another; starting at 2,
  // it allows nine levels of rows.
  if (index >= d.assemblies.size() || depth > 10) return;
  const std::size_t root = app.active_assembly;
  const DocumentViewState& view = *app.tree_view;
  for (const doc::Component& c : d.assemblies[index].components) {
    ComponentTreeRow row;
    row.path = above;
    row.path.push_back(c.id);
    // The id spells out the whole path, so two uses of one sub-assembly open and close separately:
    // component 7 inside component 3 of assembly 0 is "a0/3.7".
    row.id = fmt::format("a{}/", root);
    for (std::size_t k = 0; k < row.path.size(); ++k) row.id += fmt::format("{}{}", k ? "." : "", row.path[k].value);
    row.depth = depth;
    row.name = c.name;
    const SourceLook look = source_look(d, c.source);
    row.icon = look.icon;
    row.hover = look.hover;
    // The last solve knows the freedom of the edited assembly's own components only.
    std::string freedom;
    // Being grounded takes precedence over the solved joint. Joints are looked up by bare
    // component id, which a component of a sub-assembly may share, hence the test on `root`.
    if (c.grounded) freedom = i18n::ui("fixe", "fixed");
    else if (index == root)
      if (const auto joint = joints.find(c.id.value); joint != joints.end()) freedom = assembly::joint_label(joint->second);
    row.tag = tag_of(look, freedom);
    row.hidden = is_component_hidden(view, root, row.path);
    row.selected = row.path == app.assembly->selected_path;
    std::optional<std::size_t> sub;
    if (const auto* a = std::get_if<doc::component_source::Assembly>(&c.source)) {
      if (a->value < d.assemblies.size()) sub = a->value;
    } else if (const std::size_t p = std::get<doc::component_source::Part>(c.source).value; p < d.parts.size()) {
      row.part = p;
    }
    // `open` stays empty for a row whose source does not exist, which is different from a closed
    // row. Rows are closed until their id is in `flipped`.
    if (sub || row.part) row.open = view.flipped.contains(row.id);
    const bool open = row.open.value_or(false);
    // The path is copied because the row is moved into the list before its children need it.
    const std::vector<doc::ComponentId> path = row.path;
    out.push_back(std::move(row));
    if (open && sub) tree_rows_of(app, *sub, path, depth + 1, joints, out);
  }
}

}  // namespace

// The returned reference points into the cache: the next rebuild replaces the rows behind it, so
// it should not be held across changes.
const std::vector<ComponentTreeRow>& component_tree_rows(const AppState& app) {
  const AssemblyState& s = *app.assembly;
  KeptTreeRows& kept = s.panes->tree_rows;
  const doc::Document& d = *app.document;
  const DocumentViewState& view = *app.tree_view;
  const std::size_t components =
      app.active_assembly < d.assemblies.size() ? d.assemblies[app.active_assembly].components.size() : 0;
  // Whatever the rows are built from needs a term in this test, or stale rows are returned. The
  // language counts because the tags and hover texts are translated, the solve count because of
  // the joints.
  if (kept.made && kept.revision == app.journal->revision && kept.document_key == app.document_key &&
      kept.assembly == app.active_assembly && kept.solves == s.solves && kept.assemblies == d.assemblies.size() &&
      kept.parts == d.parts.size() && kept.components == components && kept.english == i18n::ui_english() &&
      kept.selected == s.selected_path && kept.flipped == view.flipped && kept.hidden == view.components)
    return kept.rows;
  kept.rows.clear();
  tree_rows_of(app, app.active_assembly, {}, 2, joints_by_id(app), kept.rows);
  kept.revision = app.journal->revision;
  kept.document_key = app.document_key;
  kept.assembly = app.active_assembly;
  kept.solves = s.solves;
  kept.assemblies = d.assemblies.size();
  kept.parts = d.parts.size();
  kept.components = components;
  kept.english = i18n::ui_english();
  kept.selected = s.selected_path;
  kept.flipped = view.flipped;
  kept.hidden = view.components;
  // These are positions in `rows`, so they are only valid together with the rows of the same
  // build.
  kept.open_parts.clear();
  kept.selected_row.reset();
  for (std::size_t i = 0; i < kept.rows.size(); ++i) {
    // Comparing the optional with true leaves out both closed rows and rows that cannot be opened.
    if (kept.rows[i].part && kept.rows[i].open == true) kept.open_parts.push_back(i);
    if (kept.rows[i].selected && !kept.selected_row) kept.selected_row = i;
  }
  kept.made = true;
  ++kept.builds;
  return kept.rows;
}

namespace {

namespace mk = doc::mate_kind;

// The pointer leads into the assembly's own list and lasts only until mates are added or removed.
doc::Mate* find_mate(doc::Assembly& assembly, std::uint32_t id) {
  for (doc::Mate& m : assembly.mates)
    if (m.id == id) return &m;
  return nullptr;
}

// Null for the kinds that carry no number, which callers use to tell them apart.
double* mate_value(doc::Mate& mate) {
  if (auto* d = std::get_if<mk::Distance>(&mate.kind)) return &d->value;
  if (auto* a = std::get_if<mk::Angle>(&mate.kind)) return &a->value;
  return nullptr;
}

// std::clamp is undefined when the low bound exceeds the high one, so the limits are sorted first:
// 5 with limits 30 and 10 gives 10.
double clamp_into(double v, const doc::Vec2& limits) {
  return std::clamp(v, std::min(limits[0], limits[1]), std::max(limits[0], limits[1]));
}

}  // namespace

std::string mate_button_label(const doc::MateKind& kind) {
  if (std::holds_alternative<mk::Perpendicular>(kind)) return std::string(i18n::ui("Perpend.", "Perp."));
  return mate_kind_name(kind);
}

// The two references must lie in different top-level components, since parts inside one component
// move together: paths 3.1 and 3.2 are refused, 3.1 and 4 accepted. An empty path belongs to no
// component, and only one of the two may have it.
bool mate_picks_ready(const std::vector<doc::MateRef>& refs) {
  if (refs.size() != 2) return false;
  const auto& a = refs[0].path;
  const auto& b = refs[1].path;
  if (a.empty() || b.empty()) return !(a.empty() && b.empty());
  return a.front() != b.front();
}

std::string mate_picks_hint(const std::vector<doc::MateRef>& refs) {
  using i18n::ui;
  namespace me = doc::mate_element;
  // This test also guarantees exactly two references, which the indexing below relies on.
  if (!mate_picks_ready(refs))
    return std::string(
        ui("Selectionnez deux faces de composants differents (Ctrl + clic).", "Select two faces on different components (Ctrl + click)."));
  const auto face = [](const doc::MateRef& r) { return std::holds_alternative<me::Face>(r.element); };
  if (face(refs[0]) && face(refs[1])) return std::string(ui("Deux faces selectionnees.", "Two faces selected."));
  const auto kind = [](const doc::MateRef& r) -> std::string {
    if (std::holds_alternative<me::Face>(r.element)) return std::string(ui("une face", "a face"));
    if (std::holds_alternative<me::Edge>(r.element)) return std::string(ui("une arete", "an edge"));
    if (std::holds_alternative<me::Vertex>(r.element)) return std::string(ui("un sommet", "a vertex"));
    if (std::holds_alternative<me::Datum>(r.element))
      return std::string(ui("un element de construction", "a construction element"));
    return fmt::format("{} ({})", ui("l'origine", "the origin"), doc::mate_element_label(r));
  };
  return fmt::format(fmt::runtime(ui("Selection : {} et {}.", "Selected: {} and {}.")), kind(refs[0]), kind(refs[1]));
}

// The range always holds the current value, so switching limits on does not change the mate: an
// angle of 45 gets 0 to 90, one of 120 gets 0 to 120, a distance of 25 gets 15 to 35.
std::optional<doc::Vec2> default_mate_limits(const doc::Mate& mate) {
  if (const auto* a = std::get_if<mk::Angle>(&mate.kind)) return doc::Vec2{std::min(a->value, 0.0), std::max(a->value, 90.0)};
  if (const auto* d = std::get_if<mk::Distance>(&mate.kind)) return doc::Vec2{d->value - 10.0, d->value + 10.0};
  return std::nullopt;
}

// An unknown id leaves the copy as it was, here and in the edits below.
doc::Assembly without_mate(doc::Assembly assembly, std::uint32_t id) {
  std::erase_if(assembly.mates, [&](const doc::Mate& m) { return m.id == id; });
  return assembly;
}

doc::Assembly with_mate_suppressed_flipped(doc::Assembly assembly, std::uint32_t id) {
  if (doc::Mate* m = find_mate(assembly, id)) m->suppressed = !m->suppressed;
  return assembly;
}

doc::Assembly with_mate_value(doc::Assembly assembly, std::uint32_t id, double value) {
  doc::Mate* m = find_mate(assembly, id);
  // NaN or infinity must not reach the solver, and clamping would let NaN through.
  if (!m || !std::isfinite(value)) return assembly;
  // With limits 10 to 30, a value of 45 is stored as 30.
  if (double* v = mate_value(*m)) *v = m->limits ? clamp_into(value, *m->limits) : value;
  return assembly;
}

doc::Assembly with_mate_limits(doc::Assembly assembly, std::uint32_t id, std::optional<doc::Vec2> limits) {
  doc::Mate* m = find_mate(assembly, id);
  if (!m) return assembly;
  m->limits = limits;
  // New limits pull the value into their range at once; taking limits away leaves it alone.
  if (double* v = mate_value(*m); v && limits) *v = clamp_into(*v, *limits);
  return assembly;
}

std::array<double, 3> euler_xyz_degrees(const std::array<double, 4>& rotation) {
  constexpr double deg = 57.29577951308232;
  const assembly::Quat q = assembly::quat_normalized(rotation);
  const double x = q[0], y = q[1], z = q[2], w = q[3];
  // The matrix of Rx · Ry · Rz: r02 = sin(ry), r12 = −sin(rx) cos(ry), r22 = cos(rx) cos(ry),
  // r01 = −cos(ry) sin(rz), r00 = cos(ry) cos(rz).
  const double r02 = 2 * (x * z + w * y);
  const double r12 = 2 * (y * z - w * x);
  const double r22 = 1 - 2 * (x * x + y * y);
  const double r01 = 2 * (x * y - w * z);
  const double r00 = 1 - 2 * (y * y + z * z);
  // Rounding can push r02 slightly past 1, where asin would return NaN.
  const double ry = std::asin(std::clamp(r02, -1.0, 1.0));
  // With cos(ry) near 0, the four terms used by the usual formula vanish and their atan2 would be
  // noise. Angles of 30, 90 and 20 come back as 50, 90 and 0, the same rotation.
  if (std::abs(r02) > 1.0 - 1e-12) {
    // Gimbal lock: the first and third angles turn about one axis; all of it goes to the first.
    const double r21 = 2 * (y * z + w * x), r11 = 1 - 2 * (x * x + z * z);
    return {std::atan2(r21, r11) * deg, ry * deg, 0.0};
  }
  return {std::atan2(-r12, r22) * deg, ry * deg, std::atan2(-r01, r00) * deg};
}

std::array<double, 4> rotation_from_euler_xyz_degrees(const std::array<double, 3>& angles) {
  constexpr double rad = 0.017453292519943295;
  // A quaternion holds the sine and cosine of half the angle: 90° about Z gives z = w = 0.7071.
  const auto half = [&](int axis) {
    std::array<double, 4> q{0, 0, 0, std::cos(angles[axis] * rad / 2)};
    q[axis] = std::sin(angles[axis] * rad / 2);
    return q;
  };
  // Same order as the matrix read by `euler_xyz_degrees`; another order would make a placement
  // change when its angles are shown and entered again.
  const assembly::Quat q = assembly::quat_mul(assembly::quat_mul(half(0), half(1)), half(2));
  return assembly::quat_normalized(q);
}

// `values` holds the translation first, then the three angles in degrees. Only direct components
// of the active assembly are found, not those inside a sub-assembly; none found gives nullopt.
std::optional<doc::Assembly> with_component_placement(const AppState& app, doc::ComponentId id,
                                                      const std::array<double, 6>& values) {
  if (app.active_assembly >= app.document->assemblies.size()) return std::nullopt;
  doc::Assembly copy = app.document->assemblies[app.active_assembly];
  for (doc::Component& c : copy.components)
    if (c.id == id) {
      c.transform.translation = {values[0], values[1], values[2]};
      c.transform.rotation = rotation_from_euler_xyz_degrees({values[3], values[4], values[5]});
      return copy;
    }
  return std::nullopt;
}

namespace {

// Carries a frame from the part's own coordinates into the assembly's, using the placement of the
// instance.
TargetFrame placed_frame(const TargetFrame& f, const SceneInstance& inst) {
  const auto in = [](const kernel::traits::Point3& p) { return doc::Vec3{p.x, p.y, p.z}; };
  const auto out = [](const doc::Vec3& v) { return kernel::traits::Point3{v[0], v[1], v[2]}; };
  const reference_frame::ThreeAxes placed =
      frame_in_assembly(reference_frame::ThreeAxes{in(f.origin), in(f.x_dir), in(f.y_dir), in(f.z_dir)},
                        doc::Transform{inst.translation, inst.rotation});
  return {out(placed.origin), out(placed.x), out(placed.y), out(placed.z)};
}

std::vector<std::uint32_t> ids_of(const std::vector<doc::ComponentId>& path) {
  std::vector<std::uint32_t> out;
  for (const doc::ComponentId& id : path) out.push_back(id.value);
  return out;
}

}  // namespace

// Lists the assembly origin first, then for each instance its own origin followed by its
// coordinate systems. Keys hold component and feature ids, not list positions, so they do not
// depend on the order of the instances.
std::vector<PointTarget> assembly_point_targets(const AppState& app) {
  std::vector<PointTarget> out;
  out.push_back({std::string(i18n::ui("Origine de l'assemblage", "Assembly origin")), point_target_key::Origin{},
                 identity_frame()});
  const AssemblyState& s = *app.assembly;
  for (std::size_t i = 0; i < s.instances.size(); ++i) {
    const SceneInstance& inst = s.instances[i];
    const std::string& path = instance_label(app, i);
    out.push_back({path + " : " + std::string(i18n::ui("origine", "origin")), point_target_key::Component{ids_of(inst.path)},
                   placed_frame(identity_frame(), inst)});
    // A part without evaluated datums still offers its origin, which was added above.
    if (inst.part >= app.document->parts.size() || inst.part >= s.part_datums.size() || !s.part_datums[inst.part]) continue;
    const features::ConstructionMap& made = *s.part_datums[inst.part];
    for (const doc::Feature& f : app.document->parts[inst.part].features) {
      if (f.suppressed) continue;
      const auto* construction = std::get_if<doc::feature_kind::Construction>(&f.kind);
      if (!construction || !std::holds_alternative<doc::construction::CoordinateSystem>(construction->value)) continue;
      // A coordinate system is offered only if the evaluation produced a frame for it; otherwise
      // there is nothing to place.
      const auto found = made.find(f.id);
      if (found == made.end()) continue;
      const auto* frame = std::get_if<features::construction_value::Frame>(&found->second);
      if (!frame) continue;
      out.push_back({path + " : " + f.name, point_target_key::ComponentDatum{ids_of(inst.path), f.id},
                     placed_frame(*frame, inst)});
    }
  }
  return out;
}

std::optional<std::array<double, 3>> probe_point_in_frame(const AppState& app) {
  const auto& probe = app.assembly->probe_point;
  if (!probe) return std::nullopt;
  // The kept key is looked up among freshly built targets on each call, so the coordinates follow
  // a component that has moved.
  const TargetFrame f = find_point_target(app.assembly->panes->probe_frame, assembly_point_targets(app));
  const auto& p = probe->point;
  const kernel::traits::Point3 local =
      features::point_in_frame(features::ConstructionGeometry{f}, kernel::traits::Point3{p[0], p[1], p[2]});
  return std::array<double, 3>{local.x, local.y, local.z};
}

}  // namespace vx::app
