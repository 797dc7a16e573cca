/*
 * Edits a part in place among the other components of its assembly. Entering builds an
 * InPlaceEdit, which holds the other components' meshes and edges in the part's coordinates, then
 * activates the part. Each display step adds that context after the part's own faces and edges,
 * and a pick past the part's own counts is mapped back to a component and may become a reference
 * feature. Finishing or refreshing recomputes the stored references from the current placements.
 * The counts and the merged mesh in the pane state must match what the viewport shows, and
 * assembly jobs are waited for before references are recomputed.
 */
#include "app/assembly/in_place.hpp"

#include <algorithm>
#include <cmath>

#include "app/assembly/assembly_panes.hpp"
#include "app/assembly/external_geometry.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/placement_matrix.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/document/in_place_edges.hpp"
#include "app/base/status.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/app_state.hpp"
#include "assembly/element_frames.hpp"
#include "doc-model/document/journal.hpp"
#include "features/edge_filters.hpp"
#include "features/topology.hpp"
#include "fmt/format.h"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using assembly::Vec3;

// The result points into `instances` and holds only while that vector is unchanged; null when no
// instance has the path.
const SceneInstance* find_instance(const std::vector<SceneInstance>& instances,
                                   const std::vector<doc::ComponentId>& path) {
  for (const SceneInstance& inst : instances)
    if (inst.path == path) return &inst;
  return nullptr;
}

// Asks for the part as well as the path, so a stored host path that now leads to a different part
// finds nothing.
const SceneInstance* find_instance_of_part(const std::vector<SceneInstance>& instances,
                                           const std::vector<doc::ComponentId>& path, std::size_t part) {
  for (const SceneInstance& inst : instances)
    if (inst.path == path && inst.part == part) return &inst;
  return nullptr;
}

// Assembly coordinates into the instance's part coordinates.
doc::Transform placement_of(const SceneInstance& inst) { return {inst.translation, inst.rotation}; }

// An instance at (10, 0, 0) without rotation takes the assembly point (12, 0, 0) to the part point
// (2, 0, 0).
doc::Transform inverse_of(const SceneInstance& inst) { return inverse_placement(placement_of(inst)); }

// Rotates first, then translates. Directions and normals must skip the translation, so they go
// through assembly::rotate alone.
Vec3 place_point(const doc::Transform& t, const Vec3& p) {
  return assembly::add(assembly::rotate(assembly::quat_normalized(t.rotation), p), t.translation);
}

// A part that carries a link cannot be edited in place, nor can an instance whose part index is
// past the document's parts.
bool editable(const AppState& app, const SceneInstance& inst) {
  return inst.part < app.document->parts.size() && !app.document->parts[inst.part].link;
}

void append_moved_mesh(tessellate::DisplayMesh& out, const tessellate::DisplayMesh& mesh, const doc::Transform& m,
                       std::uint32_t face_base) {
  // Read before any position is added: it is the offset of every vertex index of the added mesh.
  // With 100 positions already in `out`, vertex 5 of `mesh` becomes 105.
  const auto base = static_cast<std::uint32_t>(out.positions.size());
  const assembly::Quat q = assembly::quat_normalized(m.rotation);
  for (const auto& p : mesh.positions) {
    const Vec3 w = place_point(m, {p[0], p[1], p[2]});
    out.positions.push_back({static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2])});
  }
  for (const auto& n : mesh.normals) {
    const Vec3 w = assembly::rotate(q, {n[0], n[1], n[2]});
    out.normals.push_back({static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2])});
  }
  for (std::uint32_t i : mesh.triangles) out.triangles.push_back(base + i);
  // Face numbers are shifted by their own base, which counts faces and not vertices, so a
  // triangle's face still indexes the caller's face list.
  for (std::uint32_t f : mesh.triangle_faces) out.triangle_faces.push_back(face_base + f);
  for (const auto& e : mesh.edges) out.edges.push_back({base + e[0], base + e[1]});
  for (const auto& s : mesh.silhouettes)
    out.silhouettes.push_back({base + s[0], base + s[1], base + s[2], base + s[3]});
}

bool near(const Vec3& a, const Vec3& b, double tolerance) { return assembly::norm(assembly::sub(a, b)) <= tolerance; }

// The edge of a sketch link's source moved into the host part; true when it changed.
bool refresh_external_edge(const AppState& app, doc::ExternalEdge& edge, std::size_t part,
                           const std::vector<SceneInstance>& instances) {
  const AssemblyState& s = *app.assembly;
  // The caller has checked that edge.source is set.
  const auto* source_edge = std::get_if<doc::mate_element::Edge>(&edge.source->element);
  const SceneInstance* host = find_instance_of_part(instances, edge.host, part);
  const SceneInstance* from = find_instance(instances, edge.source->path);
  // A source that cannot be resolved leaves the edge with the geometry it last had.
  if (!source_edge || !host || !from || from->part >= s.part_topologies.size() || !s.part_topologies[from->part])
    return false;
  const features::BodyTopology& topology = s.part_topologies[from->part]->topology;
  const auto found = features::find_edge(topology, source_edge->value);
  if (!found) return false;
  const doc::Transform into = inverse_of(*host);
  const doc::Transform placed = placement_of(*from);
  // Two steps: from the source part into the assembly, then into the host part. A source at (10,
  // 0, 0) and a host at (4, 0, 0), both unrotated, take the point (1, 0, 0) to (11, 0, 0) and then
  // (7, 0, 0).
  auto carry = [&](const Vec3& p) { return place_point(into, place_point(placed, p)); };
  auto turn = [&](const Vec3& d) {
    return assembly::rotate(assembly::quat_normalized(into.rotation),
                            assembly::rotate(assembly::quat_normalized(placed.rotation), d));
  };
  const features::TopologyEdge& e = topology.edges[*found];
  std::vector<Vec3> points;
  for (const auto& p : e.points) points.push_back(carry({p.x, p.y, p.z}));
  std::optional<doc::ExternalCircle> circle;
  if (e.circle)
    circle = doc::ExternalCircle{carry({e.circle->centre.x, e.circle->centre.y, e.circle->centre.z}),
                                 turn({e.circle->axis.x, e.circle->axis.y, e.circle->axis.z}), e.circle->radius};
  // Different sizes count as a change at once, which also keeps edge.points[i] in range in the
  // loop below. Points may differ by up to 1e-9 without counting, so rounding alone does not cause
  // an update.
  bool changed = points.size() != edge.points.size() || circle != edge.circle;
  for (std::size_t i = 0; !changed && i < points.size(); ++i) changed = !near(points[i], edge.points[i], 1e-9);
  if (!changed) return false;
  edge.points = std::move(points);
  edge.circle = circle;
  return true;
}

// A crossing wraps another link source, so the call repeats on the inner one until it reaches an
// external edge or a kind that has nothing to refresh. `part` is the index of the part that owns
// the sketch, which must be the host's part.
bool refresh_link_source(const AppState& app, doc::LinkSource& source, const std::string& name, std::size_t part,
                         const std::vector<SceneInstance>& instances) {
  if (auto* external = std::get_if<doc::link_source::External>(&source)) {
    doc::ExternalEdge& edge = external->value;
    return edge.assembly == name && edge.source && refresh_external_edge(app, edge, part, instances);
  }
  if (auto* crossing = std::get_if<doc::link_source::Crossing>(&source))
    return refresh_link_source(app, *crossing->source, name, part, instances);
  return false;
}

}  // namespace

std::optional<std::vector<doc::ComponentId>> in_place_component_path(const AppState& app) {
  const AssemblyState& s = *app.assembly;
  std::vector<doc::ComponentId> path = s.selected_path;
  // Without a path, a selected component counts as a path of one step.
  if (path.empty() && s.selected_component) path = {*s.selected_component};
  if (path.empty()) return std::nullopt;
  const SceneInstance* inst = find_instance(s.instances, path);
  if (!inst || !editable(app, *inst)) return std::nullopt;
  return path;
}

std::optional<InPlaceEdit> build_in_place_edit(const AppState& app, std::size_t assembly,
                                               const std::vector<doc::ComponentId>& path) {
  const AssemblyState& s = *app.assembly;
  const SceneInstance* host = find_instance(s.instances, path);
  if (!host || !editable(app, *host)) return std::nullopt;
  InPlaceEdit edit;
  edit.host_path = path;
  edit.assembly = assembly;
  edit.part = host->part;
  edit.to_part = inverse_of(*host);
  for (const SceneInstance& inst : s.instances) {
    // Other instances of the edited part are left out along with the host, so no context element
    // belongs to the part being edited.
    if (inst.path == host->path || inst.part == host->part || is_instance_hidden(app, inst)) continue;
    const bool meshed = inst.part < s.part_meshes.size() && s.part_meshes[inst.part];
    const bool named = inst.part < s.part_topologies.size() && s.part_topologies[inst.part];
    // Both are needed: the mesh to show the component, the topology to name what is picked on it.
    if (!meshed || !named) continue;
    const tessellate::DisplayMesh& mesh = *s.part_meshes[inst.part]->second;
    const features::BodyTopology& topology = s.part_topologies[inst.part]->topology;
    // From the component's part into the assembly, then into the edited part.
    const doc::Transform m = assembly::compose_transform(edit.to_part, placement_of(inst));
    // context_faces.size() must be read before this instance's faces are added below: it is the
    // number its face 0 gets in the context mesh.
    append_moved_mesh(edit.context_mesh, mesh, m, static_cast<std::uint32_t>(edit.context_faces.size()));
    // Counts faces by the larger of the mesh's highest number plus one and the topology's size, so
    // the next instance's base lies past every number used here. A mesh reaching face 5 with 4
    // topology faces takes 6 entries.
    std::size_t faces = 0;
    for (std::uint32_t f : mesh.triangle_faces) faces = std::max<std::size_t>(faces, std::size_t{f} + 1);
    faces = std::max(faces, topology.faces.size());
    for (std::size_t f = 0; f < faces; ++f) edit.context_faces.push_back({inst.path, inst.part, f});
    for (std::size_t e = 0; e < topology.edges.size(); ++e) {
      const features::TopologyEdge& edge = topology.edges[e];
      // Skipped edges get no entry in either list, so positions in the lists can differ from edge
      // indices; each entry therefore stores its own index `e`.
      if (edge.degenerate || edge.points.size() < 2) continue;
      features::TopologyEdge moved = edge;
      moved.points = kernel::adapter::Polyline::filled(edge.points.size(), [&](std::span<features::Point3> out) {
        for (std::size_t i = 0; i < out.size(); ++i) {
          const features::Point3& p = edge.points[i];
          const Vec3 w = place_point(m, {p.x, p.y, p.z});
          out[i] = {w[0], w[1], w[2]};
        }
      });
      // The radius stays as copied, since a rotation and a translation do not change it.
      if (edge.circle) {
        const features::Point3& c = edge.circle->centre;
        const features::Point3& a = edge.circle->axis;
        const Vec3 centre = place_point(m, {c.x, c.y, c.z});
        const Vec3 axis = assembly::rotate(assembly::quat_normalized(m.rotation), {a.x, a.y, a.z});
        moved.circle->centre = {centre[0], centre[1], centre[2]};
        moved.circle->axis = {axis[0], axis[1], axis[2]};
      }
      // The two lists grow together: entry k of context_edges names the component edge that line k
      // draws.
      edit.context_edge_lines.push_back(std::move(moved));
      edit.context_edges.push_back({inst.path, inst.part, e});
    }
  }
  return edit;
}

void enter_in_place(AppState& app, const std::vector<doc::ComponentId>& path) {
  // The instances, meshes and topologies read by the build must be those of finished jobs.
  wait_assembly_jobs(app);
  auto edit = build_in_place_edit(app, app.active_assembly, path);
  // Nothing has been changed yet at this point, so a refusal only sets the status.
  if (!edit) {
    set_status(
        app.status,
        i18n::ui("Ce composant ne s'edite pas dans l'assemblage", "This component cannot be edited in the assembly"),
        StatusKind::Warn);
    return;
  }
  // Kept before `edit` is moved from.
  const std::size_t part = edit->part;
  app.assembly->in_place = std::move(*edit);
  app.assembly->panes->in_place_pick.reset();
  app.assembly->panes->in_place_view.reset();
  // Runs before the part is activated, so the part opens with references that match the current
  // placements.
  update_in_place_references(app, app.active_assembly);
  activate_document_item(app, doc::document_item::Part{part});
  switch_part_state(app);
  request_rebuild(app);
  set_status(
      app.status,
      i18n::ui("Edition dans l'assemblage : cliquez une face ou une arete d'un autre composant pour la referencer",
               "Editing in the assembly: click a face or edge of another component to reference it"),
      StatusKind::Info);
}

std::size_t update_in_place_references(AppState& app, std::size_t assembly) {
  if (assembly >= app.document->assemblies.size()) return 0;
  const std::string name = app.document->assemblies[assembly].name;
  wait_assembly_jobs(app);
  // The scene state describes the active assembly alone, so for another one there are no
  // placements to compute from.
  if (assembly != app.active_assembly) return 0;
  const AssemblyState& s = *app.assembly;
  // A copy, so the host pointers found below do not depend on the scene's own vector while
  // documents are being replaced.
  const std::vector<SceneInstance> instances = s.instances;
  std::size_t total = 0;
  for (std::size_t k = 0; k < app.document->parts.size(); ++k) {
    // Changes go into a copy of the part, which is dropped when nothing in it changed.
    doc::Part part = app.document->parts[k];
    std::size_t changed = 0;
    for (doc::Feature& f : part.features) {
      if (auto* c = std::get_if<doc::feature_kind::Construction>(&f.kind)) {
        auto* external = std::get_if<doc::construction::External>(&c->value);
        if (!external || external->value.assembly != name || !external->value.source) continue;
        doc::ExternalRef& ref = external->value;
        const SceneInstance* host = find_instance_of_part(instances, ref.host, k);
        if (!host) continue;
        // The element is found in assembly coordinates first, then placed into the host part. When
        // either the host or the element is not found, the stored geometry stays.
        auto frame =
            assembly::element_world_frame(*app.document, s.part_topologies, s.part_datums, assembly, *ref.source);
        if (!frame) continue;
        const doc::Transform into = inverse_of(*host);
        auto geometry = external_geometry_of(assembly::place_element_frame(*frame, into.rotation, into.translation));
        // updated_external_geometry returns ref.geometry itself when it still stands for the
        // element, so equal addresses mean there is nothing to store.
        if (!geometry || &updated_external_geometry(ref.geometry, *geometry) == &ref.geometry) continue;
        ref.geometry = std::move(*geometry);
        ++changed;
      } else if (auto* sketch = std::get_if<doc::feature_kind::Sketch>(&f.kind)) {
        for (doc::SketchLink& link : sketch->value.links)
          if (refresh_link_source(app, link.source, name, k, instances)) ++changed;
      }
    }
    if (changed == 0) continue;
    doc::Document copy = *app.document;
    copy.parts[k] = std::move(part);
    // Each changed part is recorded by its own call, and its changes count only when the record
    // succeeds.
    if (record_replace_document(*app.journal, *app.document, std::move(copy),
                                std::string(i18n::model("Mettre a jour les references", "Update references"))))
      total += changed;
  }
  // Without a recorded change the part is neither switched nor rebuilt.
  if (total > 0) {
    switch_part_state(app);
    request_rebuild(app);
  }
  return total;
}

void offer_in_place_edges(AppState& app) {
  SketchEditor& editor = *app.sketch_editor;
  // Outside a sketch, or away from the edited part, edges from an earlier offer are dropped.
  if (app.edit_mode != EditMode::Sketch || !in_place_shown(app)) {
    editor.outside_edges.reset();
    return;
  }
  // The list is built once per opening: outside_opening holds the count it was made for, and a new
  // count makes it stale.
  if (editor.outside_edges && editor.outside_opening == app.edit_openings) return;
  const AssemblyState& s = *app.assembly;
  const InPlaceEdit& edit = *s.in_place;
  std::vector<const features::BodyTopology*> topologies;
  // A missing topology keeps its place as a null pointer, because the picks address this list by
  // part index.
  for (const auto& t : s.part_topologies) topologies.push_back(t ? &t->topology : nullptr);
  std::vector<PickedEdge> picks;
  std::vector<EdgeProjection> projections;
  // picks and projections are filled in step, so entry k of both describes the same edge.
  for (std::size_t k = 0; k < edit.context_edges.size() && k < edit.context_edge_lines.size(); ++k) {
    const ContextElement& c = edit.context_edges[k];
    const features::TopologyEdge& line = edit.context_edge_lines[k];
    picks.push_back({c.path, c.part, c.index});
    EdgeProjection& projection = projections.emplace_back();
    for (const auto& p : line.points) projection.points.push_back({p.x, p.y, p.z});
    if (line.circle)
      projection.circle = doc::ExternalCircle{{line.circle->centre.x, line.circle->centre.y, line.circle->centre.z},
                                              {line.circle->axis.x, line.circle->axis.y, line.circle->axis.z},
                                              line.circle->radius};
  }
  const auto& assemblies = app.document->assemblies;
  const std::string name = edit.assembly < assemblies.size() ? assemblies[edit.assembly].name : std::string();
  const InPlaceContext context{topologies, projections, edit.host_path, name, assemblies, edit.assembly};
  std::vector<doc::ExternalEdge> edges;
  // Picks that give no reference are left out of the offer.
  for (auto& ref : in_place_edge_refs(picks, context))
    if (ref) edges.push_back(std::move(*ref));
  editor.outside_edges = std::make_shared<const std::vector<doc::ExternalEdge>>(std::move(edges));
  editor.outside_opening = app.edit_openings;
}

void finish_in_place(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (!s.in_place) return;
  // Read before the reset below destroys the edit that holds it.
  const std::size_t assembly = s.in_place->assembly;
  s.in_place.reset();
  s.panes->in_place_pick.reset();
  s.panes->in_place_view.reset();
  // Sketch, Form and 3D sketch edits close keeping what they hold.
  leave_open_edit(app);
  // The assembly is activated before the references are updated, because
  // update_in_place_references returns 0 for an assembly that is not the active one.
  activate_document_item(app, doc::document_item::Assembly{assembly});
  update_in_place_references(app, assembly);
  start_assembly_jobs(app);
}

// An in-place edit can exist without being shown, for example while another part or a drawing is
// active; display and picking then do nothing.
bool in_place_shown(const AppState& app) {
  const auto& edit = app.assembly->in_place;
  return edit && app.edit_mode != EditMode::Assembly && app.edit_mode != EditMode::Drawing &&
         edit->part == active_part(app);
}

namespace {

// Narrows to float in one place, so the same edge gives the same line each time and
// offer_context_edges can compare lines for equality.
render::Polyline view_line(const features::TopologyEdge& edge) {
  render::Polyline line;
  line.reserve(edge.points.size());
  for (const auto& p : edge.points)
    line.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  return line;
}

// The other components' edges offered for picking after the part's own, once per set of lines the
// part's rebuild gives the view (a refined mesh keeps the lines it had).
void offer_context_edges(AppState& app) {
  AssemblyPaneState& panes = *app.assembly->panes;
  const InPlaceEdit& edit = *app.assembly->in_place;
  std::vector<render::Polyline>& lines = app.viewport.edge_polylines;
  if (edit.context_edge_lines.empty()) return;
  // Recognises its own earlier result by the total, by there being more than the part's own lines,
  // and by the last line. With 12 own and 30 context lines the counts are 12 and 42; a rebuild
  // that gives 14 lines fails the test and leads to 14 and 44.
  const bool offered = lines.size() == panes.in_place_edge_lines && lines.size() > panes.in_place_own_edges &&
                       lines.back() == view_line(edit.context_edge_lines.back());
  if (offered) return;
  std::vector<render::Polyline> merged = lines;
  // Taken before the context lines are added, since in_place_pick reads indices from this number
  // up as context edges.
  panes.in_place_own_edges = merged.size();
  for (const features::TopologyEdge& edge : edit.context_edge_lines) merged.push_back(view_line(edge));
  panes.in_place_edge_lines = merged.size();
  render::set_edge_polylines(app.viewport, std::move(merged));
}

}  // namespace

void in_place_display(AppState& app) {
  if (!in_place_shown(app)) return;
  offer_context_edges(app);
  AssemblyPaneState& panes = *app.assembly->panes;
  const auto& mesh = app.viewport.mesh;
  const InPlaceEdit& edit = *app.assembly->in_place;
  // The same pointer means the context is already merged in. A different mesh in the viewport,
  // such as one from a rebuild, is merged afresh.
  if (!mesh || mesh == panes.in_place_view || edit.context_mesh.positions.empty()) return;
  // The highest face number plus one, or 0 for a mesh without triangles. In the merged mesh, faces
  // from this number up belong to the context.
  std::uint32_t own = 0;
  for (const std::uint32_t f : mesh->triangle_faces) own = std::max(own, f + 1);
  panes.in_place_own_faces = own;
  // The merged mesh is kept as well as shown, so that later calls can recognise it by its pointer.
  panes.in_place_view =
      std::make_shared<const tessellate::DisplayMesh>(tessellate::merge_display_mesh(*mesh, edit.context_mesh));
  render::set_scene_mesh(app.viewport, panes.in_place_view);
}

void in_place_pick(AppState& app, const render::SelectionSet& before) {
  if (!in_place_shown(app)) return;
  AssemblyState& s = *app.assembly;
  AssemblyPaneState& panes = *s.panes;
  // in_place_own_faces fits the merged mesh only, so picks made on another mesh are left alone.
  if (!panes.in_place_view || app.viewport.mesh != panes.in_place_view) return;
  // Edge indices are trusted only while the viewport holds the merged lines; face picks do not
  // depend on this.
  const bool edges_offered = app.viewport.edge_polylines.size() == panes.in_place_edge_lines;
  const auto picked = std::find_if(app.viewport.selection.picks.begin(), app.viewport.selection.picks.end(),
                                   [&](const render::ModelPick& p) {
                                     if (p.kind == render::kFacePick) return p.index >= panes.in_place_own_faces;
                                     return p.kind == render::kEdgePick && edges_offered &&
                                            p.index >= panes.in_place_own_edges;
                                   });
  if (picked == app.viewport.selection.picks.end()) return;
  const bool is_edge = picked->kind == render::kEdgePick;
  // The kind and index are taken out before the selection is overwritten below, which ends the
  // life of `picked`. With 20 own faces, picked face 23 is entry 3 of context_faces.
  const std::size_t k = picked->index - (is_edge ? panes.in_place_own_edges : panes.in_place_own_faces);
  // A click on another component never stays in the part's selection.
  app.viewport.selection = before;
  const InPlaceEdit& edit = *s.in_place;
  const std::vector<ContextElement>& elements = is_edge ? edit.context_edges : edit.context_faces;
  // From here on a return leaves the earlier selection restored and any former in_place_pick
  // unchanged.
  if (k >= elements.size() || (is_edge && k >= edit.context_edge_lines.size())) return;
  const ContextElement& c = elements[k];
  if (c.part >= s.part_topologies.size() || !s.part_topologies[c.part]) return;
  const features::BodyTopology& topology = s.part_topologies[c.part]->topology;
  InPlacePick pick;
  const std::string name = in_place_component_name(app.document->assemblies, edit.assembly, c.path);
  const auto points_of = [](const auto& line) {
    std::vector<std::array<double, 3>> points;
    for (const auto& p : line) points.push_back({p.x, p.y, p.z});
    return points;
  };
  if (is_edge) {
    // The stored reference names the edge from the component's topology, so it can be looked up
    // again after that component changes.
    const auto edge = features::edge_ref_of(topology, c.index);
    if (!edge) return;
    pick.source = doc::MateRef{c.path, doc::mate_element::Edge{*edge}};
    pick.label = fmt::format("{} \u00b7 {}", name, i18n::ui("arete", "edge"));
    pick.highlight.push_back(points_of(edit.context_edge_lines[k].points));
  } else {
    const auto face = features::face_ref_of(topology, c.index);
    if (!face) return;
    pick.source = doc::MateRef{c.path, doc::mate_element::Face{*face}};
    pick.label = fmt::format("{} \u00b7 face", name);
    // A face is highlighted by its boundary. The context lines are already in the part's
    // coordinates, so the outline needs no further placing.
    std::vector<features::ComponentEdge> owned;
    for (std::size_t e = 0; e < edit.context_edges.size() && e < edit.context_edge_lines.size(); ++e)
      owned.push_back({edit.context_edges[e].path, &edit.context_edge_lines[e]});
    for (const auto& line : features::face_edge_polylines(owned, c.path, c.index))
      pick.highlight.push_back(points_of(line));
  }
  // The geometry stays empty when the element has no frame or gives no plane, axis or point. The
  // pick is kept all the same, and reference_in_place_pick reports it.
  if (auto frame = assembly::element_world_frame(*app.document, s.part_topologies, s.part_datums, edit.assembly,
                                                 pick.source))
    pick.geometry =
        external_geometry_of(assembly::place_element_frame(*frame, edit.to_part.rotation, edit.to_part.translation));
  panes.in_place_pick = std::move(pick);
}

void reference_in_place_pick(AppState& app) {
  AssemblyState& s = *app.assembly;
  // Taking the pick out first means it is used once, whichever way the function ends.
  auto pick = std::exchange(s.panes->in_place_pick, std::nullopt);
  if (!pick || !s.in_place) return;
  if (!pick->geometry) {
    set_status(app.status,
               i18n::ui("Cet element ne donne ni plan, ni axe, ni point", "This element gives no plane, axis or point"),
               StatusKind::Warn);
    return;
  }
  const InPlaceEdit& edit = *s.in_place;
  if (edit.assembly >= app.document->assemblies.size() || edit.part >= app.document->parts.size()) return;
  // The assembly's name and the host path are what update_in_place_references later matches to
  // find this reference again.
  doc::ExternalRef ref{app.document->assemblies[edit.assembly].name, edit.host_path, pick->source, pick->label,
                       *pick->geometry};
  std::string name = doc::unique_feature_name(app.document->parts[edit.part], i18n::model("Reference", "Reference"));
  (void)insert_feature(app, doc::Feature{{}, std::move(name), false,
                                         doc::feature_kind::Construction{doc::construction::External{std::move(ref)}},
                                         std::nullopt});
}

std::size_t refresh_in_place(AppState& app) {
  AssemblyState& s = *app.assembly;
  if (!s.in_place) return 0;
  // Moved out because the reset below empties the state, while the assembly index and host path
  // are still needed to build the edit again.
  InPlaceEdit edit = std::move(*s.in_place);
  s.in_place.reset();
  s.panes->in_place_pick.reset();
  s.panes->in_place_view.reset();
  wait_assembly_jobs(app);
  const std::size_t changed = update_in_place_references(app, edit.assembly);
  // Built after the update from the current instances. When the host is gone or can no longer be
  // edited, in_place stays empty and the in-place edit ends.
  if (auto again = build_in_place_edit(app, edit.assembly, edit.host_path)) s.in_place = std::move(*again);
  // Runs even when no reference changed, because the context around the part may have moved.
  switch_part_state(app);
  request_rebuild(app);
  set_status_owned(app.status, fmt::format("{} ({})", i18n::ui("References mises a jour", "References updated"), changed),
                   StatusKind::Neutral);
  return changed;
}

}  // namespace vx::app
