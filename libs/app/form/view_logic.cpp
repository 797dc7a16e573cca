/*
 * Turns clicks into changes of the selection and computes the line previews of pending tools, all
 * on the FormEditState passed in. Clicked elements are checked against the current cage before
 * they are used, because an index may outlive the geometry it named. Both previews follow one
 * path: build a cage that is not the edited one, take its topology, and keep the wanted edges as
 * segments. Each preview is emptied first, so an early return leaves nothing stale on screen.
 */
#include "app/form/view_logic.hpp"

#include <algorithm>

#include "app/form/created_cages.hpp"
#include "freeform/adjacency.hpp"
#include "freeform/edit.hpp"
#include "freeform/selection.hpp"

namespace vx::app {
namespace {

using Kind = CageElement::Kind;

// Tests index ranges only. An edge passes when both its vertices exist, even if no edge joins
// them; the Insert edge preview therefore also looks the pair up in the topology.
bool names_cage_element(const Cage& cage, const CageElement& e) {
  const std::size_t n = cage.vertices.size();
  switch (e.kind) {
    case Kind::Vertex: return e.a < n;
    case Kind::Edge: return e.a < n && e.b < n;
    case Kind::Face: return e.a < cage.faces.size();
  }
  return false;
}

std::vector<FormSegment> edge_segments(const Cage& cage, std::size_t before) {
  const freeform::CageTopology topology = freeform::build_cage_topology(cage);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  edges.reserve(topology.edges.size());
  for (const freeform::EdgeKey& k : topology.edges) edges.emplace_back(k.lo, k.hi);
  return inserted_edge_segments(edges, cage.vertices, before);
}

}  // namespace

void select_clicked(FormEditState& state, const std::optional<CageElement>& clicked, bool additive) {
  // An element that no longer fits the cage counts as a click on empty space.
  if (!clicked || !names_cage_element(state.cage, *clicked)) {
    if (!additive) state.selection.clear();
    return;
  }
  std::vector<CageElement> picked;
  if (clicked->kind == Kind::Face && state.selection_filter == SelectionFilter::Body) {
    for (std::uint32_t f : freeform::connected_cage_faces(state.cage, clicked->a)) picked.push_back(CageElement::face(f));
  } else {
    picked.push_back(*clicked);
  }
  if (!additive) {
    state.selection = std::move(picked);
    return;
  }
  const auto selected = [&](const CageElement& e) {
    return std::find(state.selection.begin(), state.selection.end(), e) != state.selection.end();
  };
  // With {A, B} selected, an additive click on a body {B, C} adds C, as not all of it was
  // selected; a second such click removes B and C and leaves {A}.
  if (std::all_of(picked.begin(), picked.end(), selected)) {
    std::erase_if(state.selection, [&](const CageElement& e) {
      return std::find(picked.begin(), picked.end(), e) != picked.end();
    });
    return;
  }
  for (const CageElement& e : picked)
    if (!selected(e)) state.selection.push_back(e);
}

void select_clicked_loop(FormEditState& state, const CageElement& clicked) {
  // The clicked element must not be a reference into the selection, which is cleared before its
  // vertex indices are read.
  if (clicked.kind != Kind::Edge || !names_cage_element(state.cage, clicked)) return;
  state.selection.clear();
  for (const freeform::EdgeKey& k : freeform::edge_loop_edges(state.cage, clicked.a, clicked.b))
    state.selection.push_back(CageElement::edge(k.lo, k.hi));
}

std::size_t selected_vertex_count(std::span<const CageElement> selection) {
  return static_cast<std::size_t>(
      std::count_if(selection.begin(), selection.end(), [](const CageElement& e) { return e.kind == Kind::Vertex; }));
}

std::vector<FormSegment> inserted_edge_segments(std::span<const std::pair<std::uint32_t, std::uint32_t>> edges,
                                                std::span<const FormVec3> positions, std::size_t before) {
  std::vector<FormSegment> out;
  // Relies on new vertices being appended after the old ones. With before = 8, edge (8, 9) is
  // kept, while (3, 8), which reaches an old vertex, is dropped; with before = 0 the first test
  // lets everything through.
  for (const auto& [a, b] : edges)
    if (a >= before && b >= before && a < positions.size() && b < positions.size())
      out.emplace_back(positions[a], positions[b]);
  return out;
}

void rebuild_insert_edge_preview(FormEditState& state) {
  state.insert_edge_preview.clear();
  if (state.pending_tool != FormTool::InsertEdge) return;
  const Cage& cage = state.cage;
  const freeform::CageTopology topology = freeform::build_cage_topology(cage);
  std::vector<freeform::VertexPair> edges;
  for (const CageElement& e : state.selection)
    if (e.kind == Kind::Edge && names_cage_element(cage, e) && topology.find_edge(e.a, e.b)) edges.emplace_back(e.a, e.b);
  if (edges.empty()) return;
  // The insertion runs on a copy, so previewing leaves the edited cage as it is. A result of 0
  // means there is nothing to show.
  Cage copy = cage;
  if (freeform::insert_edge_loops_with_symmetry(copy, edges, state.tool.edge_position) == 0) return;
  state.insert_edge_preview = edge_segments(copy, cage.vertices.size());
}

void rebuild_creation_preview(FormEditState& state) {
  state.creation_preview.clear();
  if (!state.pending_tool) return;
  const SketchCage made = cage_from_sketches(state, *state.pending_tool);
  // When the sketches yield no cage, the variant holds its other alternative and the preview stays
  // empty.
  if (const Cage* cage = std::get_if<Cage>(&made)) state.creation_preview = edge_segments(*cage, 0);
}

}  // namespace vx::app
