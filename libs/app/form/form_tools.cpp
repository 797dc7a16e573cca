/*
 * Runs the Form editor's tools on the edited cage. choose_form_tool either runs a tool at once or
 * leaves it pending until accept_pending_tool; both go through apply_form_tool, which calls
 * run_tool, then prunes the selection and marks the display for a rebuild. Inside run_tool the
 * selection is first copied into a checked Picked, and a tool that changes the cage pushes an undo
 * snapshot before its first change. The edit count rises with that snapshot and falls when it is
 * taken back, so comparing it before and after tells whether an edit stayed.
 */
#include "app/form/form_tools.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "app/form/created_cages.hpp"
#include "app/form/gizmo.hpp"
#include "app/form/tool_table.hpp"
#include "app/form/view_logic.hpp"
#include "doc-model/edits/cage_symmetry.hpp"
#include "freeform/adjacency.hpp"
#include "freeform/edit.hpp"
#include "freeform/selection.hpp"
#include "freeform/vec3.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/pick_rules.hpp"

namespace vx::app {
namespace {

using freeform::EdgeKey;
using freeform::Vec3;
using freeform::operator+;
using freeform::operator-;
using freeform::operator*;
using freeform::operator/;
using freeform::operator+=;
using freeform::VertexPair;
using Kind = CageElement::Kind;

// The selection as the tools read it. Elements that name nothing in the cage (a stale pick, a control
// call) are left out: the cage operations index without checking.
struct Picked {
  std::vector<std::uint32_t> V;  // every vertex touched
  std::vector<VertexPair> E;     // edges, as picked
  std::vector<std::uint32_t> F;  // faces
  std::vector<std::uint32_t> P;  // vertex elements, as picked
};

// The lists keep the order of picking, which matters to the Face tool: it uses P as the loop of
// the new face. Repeated picks stay repeated.
Picked picked(const FormEditState& state) {
  Picked out;
  out.V = selection_vertices(state);
  const Cage& cage = state.cage;
  const std::size_t n = cage.vertices.size();
  bool any_edge = false;
  for (const CageElement& e : state.selection) any_edge |= e.kind == Kind::Edge;
  std::optional<freeform::CageTopology> topology;
  if (any_edge) topology = freeform::build_cage_topology(cage);
  for (const CageElement& e : state.selection) {
    switch (e.kind) {
      case Kind::Vertex:
        if (e.a < n) out.P.push_back(e.a);
        break;
      case Kind::Edge:
        // Two valid vertices are not enough: after an edit the pair may no longer be joined, and
        // prune_selection does not catch that.
        if (e.a < n && e.b < n && e.a != e.b && topology->find_edge(e.a, e.b)) out.E.emplace_back(e.a, e.b);
        break;
      case Kind::Face:
        if (e.a < cage.faces.size()) out.F.push_back(e.a);
        break;
    }
  }
  return out;
}

std::vector<VertexPair> pairs_of(std::span<const EdgeKey> keys) {
  std::vector<VertexPair> out;
  out.reserve(keys.size());
  for (const EdgeKey& k : keys) out.emplace_back(k.lo, k.hi);
  return out;
}

void select_edges(FormEditState& state, std::span<const EdgeKey> keys) {
  state.selection.clear();
  for (const EdgeKey& k : keys) state.selection.push_back(CageElement::edge(k.lo, k.hi));
}
void select_faces(FormEditState& state, std::span<const std::uint32_t> faces) {
  state.selection.clear();
  for (std::uint32_t f : faces) state.selection.push_back(CageElement::face(f));
}
void select_vertices(FormEditState& state, std::span<const std::uint32_t> vertices) {
  state.selection.clear();
  for (std::uint32_t v : vertices) state.selection.push_back(CageElement::vertex(v));
}

Vec3 axis_of(WorkAxis axis) {
  switch (axis) {
    case WorkAxis::X: return {1, 0, 0};
    case WorkAxis::Y: return {0, 1, 0};
    case WorkAxis::Z: return {0, 0, 1};
  }
  return {0, 0, 1};
}
// The same axis that on_plane in created_cages.cpp turns the builders' Z onto, so flattening,
// mirroring and new primitives agree on which way the work plane faces.
Vec3 normal_of(WorkPlane plane) {
  switch (plane) {
    case WorkPlane::XY: return {0, 0, 1};
    case WorkPlane::XZ: return {0, 1, 0};
    case WorkPlane::YZ: return {1, 0, 0};
  }
  return {0, 0, 1};
}

// Indexes without checking, so the list must fit this cage. An empty list gives the origin instead
// of a division by zero, and a vertex listed twice weighs twice.
Vec3 centroid(const Cage& cage, std::span<const std::uint32_t> vertices) {
  Vec3 sum{};
  for (std::uint32_t v : vertices) sum += cage.vertices[v];
  return vertices.empty() ? sum : sum / static_cast<double>(vertices.size());
}

// Diagonal of the axis-aligned box round the points, used to scale a tolerance: extents of 3, 4
// and 0 give 5. It is 1 for no points and at least 1e-9 otherwise, so a tolerance derived from it
// does not drop to zero.
double vertex_bounds_diagonal(std::span<const Vec3> points) {
  if (points.empty()) return 1.0;
  Vec3 lo = points.front(), hi = points.front();
  for (const Vec3& p : points)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  return std::max(freeform::length(hi - lo), 1e-9);
}

// A failed operation is forgotten: the snapshot comes back and cannot be redone.
void roll_back(FormEditState& state, std::string_view message) {
  // Needs the snapshot the failed tool has just pushed: on an empty stack back() is undefined, and
  // without that push an earlier edit would be undone.
  state.cage = std::move(state.undo_stack.back());
  state.undo_stack.pop_back();
  --state.edit_count;  // the snapshot's count goes with it
  state.redo_stack.clear();
  state.selection.clear();
  set_form_status(state, message, StatusKind::Warn);
}

std::string_view sides_message() {
  return i18n::ui("Les deux cotes doivent etre des bords de meme nombre d'aretes",
                  "Both sides must be boundaries with the same edge count");
}

// Rotates, scales, then moves, with the first two about the centroid taken beforehand. The move
// comes last because it shifts the centroid and they do not: with the centroid at 0, x = 1, scale
// 2 and a move of 10 give 12, where moving first would give 22.
void edit_form_numeric(FormEditState& state, std::span<const std::uint32_t> V) {
  const FormToolParameters& p = state.tool;
  const Vec3 c = centroid(state.cage, V);
  push_undo_snapshot(state);
  // Followers and old positions are collected before the edit: apply_soft_followers is given both
  // afterwards, when the cage itself holds only the new positions.
  const std::vector<SoftFollower> followers = soft_followers(state, V);
  std::vector<Vec3> before;
  before.reserve(V.size());
  for (std::uint32_t v : V) before.push_back(state.cage.vertices[v]);
  // The angle is entered in degrees and turned into radians here: 90 becomes about 1.5708.
  freeform::rotate_cage_elements(state.cage, V, c, axis_of(p.work_axis), p.rotation_angle * 0.017453292519943295);
  freeform::scale_cage_elements(state.cage, V, c, {p.scale_factor, p.scale_factor, p.scale_factor});
  freeform::move_cage_elements(state.cage, V, p.move_delta);
  apply_soft_followers(state, V, before, followers);
}

void pull_vertices(FormEditState& state, std::span<const std::uint32_t> V) {
  push_undo_snapshot(state);
  const std::size_t pulled = doc::pull_vertices_to_target(state.cage, V, state.pull_targets);
  set_form_status(state, std::to_string(pulled) + " " + std::string(i18n::ui("sommets tires", "vertices pulled")),
                  StatusKind::Neutral);
}

// Selected edges are taken as the symmetry line themselves. Without any, the cage is first cut
// along the work plane through the tool centre, and one edge lying in that plane stands for the
// line, with the plane passed along as a Mirror. A failure either way ends in refuse_symmetry,
// which takes back the snapshot and with it the cut.
void mirror_internal(FormEditState& state, std::span<const VertexPair> E) {
  std::expected<void, freeform::SymmetryLineError> r;
  push_undo_snapshot(state);
  if (!E.empty()) {
    r = freeform::symmetrize_from_edge_line(state.cage, E, doc::symmetry::None{});
  } else {
    const Vec3 centre = state.tool.centre;
    const Vec3 n = normal_of(state.tool.work_plane);
    freeform::cut_cage_along_plane(state.cage, centre, n);
    // Measured after the cut and relative to the size of the cage: a diagonal of 50 gives a
    // tolerance of 5e-5.
    const double tol = std::max(vertex_bounds_diagonal(state.cage.vertices), 1e-9) * 1e-6;
    const freeform::CageTopology topology = freeform::build_cage_topology(state.cage);
    const auto point = [](const Vec3& v) { return tessellate::Point3{v[0], v[1], v[2]}; };
    std::vector<std::array<std::uint32_t, 2>> edges;
    edges.reserve(topology.edges.size());
    for (const EdgeKey& k : topology.edges) edges.push_back({k.lo, k.hi});
    std::vector<tessellate::Point3> vertices;
    vertices.reserve(state.cage.vertices.size());
    for (const Vec3& v : state.cage.vertices) vertices.push_back(point(v));
    if (const auto on_plane = tessellate::edge_on_plane(edges, vertices, point(centre), point(n), tol)) {
      const VertexPair line[1] = {VertexPair{edges[*on_plane][0], edges[*on_plane][1]}};
      r = freeform::symmetrize_from_edge_line(state.cage, line, doc::symmetry::Mirror{centre, n});
    } else {
      r = std::unexpected(freeform::SymmetryLineError::NotAPath);
    }
  }
  if (r) {
    state.selection.clear();
    report_symmetry(state, freeform::unmatched_vertex_count(state.cage));
  } else {
    refuse_symmetry(state, r.error());
  }
}

// The branches. False: the tool changed nothing (missing selection, nothing to do), the selection is
// neither pruned nor the display marked.
bool run_tool(FormEditState& state, FormTool tool) {
  using T = FormTool;
  // A copy, so the cases below can clear state.selection and still use their picks. Its indices
  // describe the cage as it is now, before a tool changes it.
  const Picked s = picked(state);
  const FormToolParameters& p = state.tool;
  Cage& cage = state.cage;
  // hint passes its argument through, so a case can test and leave in one line with the tool's own
  // hint on the status line; warn does the same with a given text and returns false.
  const auto hint = [&](bool ok) { return require_tool_selection(state, tool, ok); };
  const auto warn = [&](std::string_view fr, std::string_view en) {
    set_form_status(state, i18n::ui(fr, en), StatusKind::Warn);
    return false;
  };
  switch (tool) {
    case T::Box:
    case T::Plane:
    case T::Cylinder:
    case T::Sphere:
    case T::Torus:
    case T::Quadball: {
      const std::uint64_t before = state.edit_count;
      // The six cases here are ones primitive_for_tool builds, so the optional is filled.
      // add_created_cage pushes a snapshot only for a cage with faces, so a changed count means a
      // body was added.
      add_created_cage(state, place_created_cage(state, *primitive_for_tool(state, tool)));
      return state.edit_count != before;
    }
    case T::Pipe:
    case T::Extrude:
    case T::Revolve:
    case T::Sweep:
    case T::Loft: {
      // Three outcomes: a message is shown as a warning, a cage is added, and neither means that
      // Sweep or Loft met a sketch without polylines, which leaves everything as it was.
      SketchCage made = cage_from_sketches(state, tool);
      if (auto* message = std::get_if<std::string>(&made)) {
        set_form_status(state, *message, StatusKind::Warn);
        return false;
      }
      if (auto* created = std::get_if<Cage>(&made)) {
        const std::uint64_t before = state.edit_count;
        add_created_cage(state, *created);
        return state.edit_count != before;
      }
      return false;
    }
    case T::Face: {
      // Too few vertices for a face make a new square body instead, centred on the tool centre: a
      // length of 10 gives corners at -5 and 5.
      if (selected_vertex_count(state.selection) < 3) {
        const double h = p.length / 2;
        const Vec3 corners[4] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
        const std::uint64_t before = state.edit_count;
        add_created_cage(state, place_created_cage(state, freeform::cage_from_polygon(corners)));
        return state.edit_count != before;
      }
      push_undo_snapshot(state);
      cage.faces.push_back(s.P);
      freeform::orient_cage_faces(cage);
      set_form_status(state, i18n::ui("Face ajoutee", "Face added"), StatusKind::Neutral);
      return true;
    }
    case T::EditForm:
      if (!hint(!s.V.empty())) return false;
      edit_form_numeric(state, s.V);
      set_form_status(state, i18n::ui("Forme modifiee", "Form edited"), StatusKind::Neutral);
      return true;
    case T::InsertEdge: {
      if (!hint(!s.E.empty())) return false;
      push_undo_snapshot(state);
      const std::uint64_t n = freeform::insert_edge_loops_with_symmetry(cage, s.E, p.edge_position);
      state.selection.clear();
      set_form_status(state, std::to_string(n) + " " + std::string(i18n::ui("faces coupees", "faces split")),
                      StatusKind::Neutral);
      return true;
    }
    case T::Subdivide:
      if (!hint(!s.F.empty())) return false;
      push_undo_snapshot(state);
      freeform::subdivide_cage_faces(cage, s.F);
      state.selection.clear();
      return true;
    case T::InsertPoint: {
      if (!hint(!s.E.empty())) return false;
      push_undo_snapshot(state);
      std::vector<std::uint32_t> made;
      // Works through the edges one at a time, with a topology rebuilt for each, because an
      // insertion changes what the next edge is checked against.
      for (const VertexPair& e : s.E) {
        // An earlier insertion may have split this edge already.
        const freeform::CageTopology topology = freeform::build_cage_topology(cage);
        if (!topology.find_edge(e.first, e.second)) continue;
        made.push_back(freeform::insert_cage_point(cage, e.first, e.second, p.edge_position));
      }
      select_vertices(state, made);
      return true;
    }
    case T::MergeEdge:
    case T::Bridge: {
      if (state.first_side.empty() || s.E.empty())
        return warn("Selectionnez le premier cote, memorisez-le, puis le second",
                    "Select the first side, store it, then the second");
      // The stored side may predate edits that renumbered the cage.
      const freeform::CageTopology topology = freeform::build_cage_topology(cage);
      const std::size_t n = cage.vertices.size();
      // One stale edge spoils the whole side; neither operation below is then called and the
      // failure path restores the cage.
      const bool first_valid = std::all_of(state.first_side.begin(), state.first_side.end(), [&](const VertexPair& e) {
        return e.first < n && e.second < n && topology.find_edge(e.first, e.second);
      });
      push_undo_snapshot(state);
      const std::vector<VertexPair> first = state.first_side;
      const bool done = first_valid && (tool == T::MergeEdge ? freeform::merge_cage_edges(cage, first, s.E) != 0
                                                             : freeform::bridge_cage_edges(cage, first, s.E, p.along_faces));
      if (!done) {
        // first_side is kept here and cleared only on success, so another second side can be tried
        // at once. The return is true because roll_back has swapped the cage and cleared the
        // selection, which the display has to follow.
        roll_back(state, sides_message());
        return true;
      }
      state.first_side.clear();
      state.selection.clear();
      set_form_status(state, form_tool_name(tool), StatusKind::Neutral);
      return true;
    }
    case T::FillHole:
      if (s.E.empty()) return warn("Selectionnez une arete du bord du trou", "Select an edge of the hole");
      push_undo_snapshot(state);
      // Only the first selected edge is used, to find the hole it borders; any others are ignored.
      if (!freeform::fill_hole_with_symmetry(cage, s.E.front().first, s.E.front().second,
                                             p.fill_mode == FillMode::SingleFace)) {
        roll_back(state, i18n::ui("Cette arete ne borde pas un trou", "This edge does not bound a hole"));
        return true;
      }
      state.selection.clear();
      return true;
    case T::EraseAndFill:
      if (!hint(!s.F.empty())) return false;
      push_undo_snapshot(state);
      freeform::erase_and_fill_cage_faces(cage, s.F);
      state.selection.clear();
      return true;
    case T::Weld:
      if (!hint(s.V.size() >= 2)) return false;
      push_undo_snapshot(state);
      // Exactly two different vertex picks are welded with each other, without a tolerance. In
      // other cases, such as a selected edge or three vertices, all touched vertices go to the
      // weld by distance, with weld_tolerance as its limit.
      if (s.P.size() == 2 && s.P[0] != s.P[1]) freeform::weld_cage_vertices(cage, s.P);
      else freeform::weld_cage_vertices_by_distance(cage, s.V, p.weld_tolerance);
      state.selection.clear();
      return true;
    case T::Unweld:
      if (!hint(!s.E.empty())) return false;
      push_undo_snapshot(state);
      freeform::unweld_cage_edges(cage, s.E);
      state.selection.clear();
      return true;
    case T::Crease:
    case T::Uncrease: {
      if (s.E.empty() && s.V.empty()) return warn("Selectionnez des aretes ou des sommets", "Select edges or vertices");
      const bool on = tool == T::Crease;
      push_undo_snapshot(state);
      freeform::set_cage_creases(cage, pairs_of(freeform::edges_with_symmetric(cage, s.E)), on);
      // Uses the vertex picks, not every touched vertex: otherwise creasing one edge would also
      // crease the other edges that meet at its two ends.
      freeform::crease_vertex_edges(cage, freeform::vertices_with_symmetric(cage, s.P), on);
      std::vector<VertexPair> rims;
      for (std::uint32_t f : s.F) {
        const auto& loop = cage.faces[f];
        // The modulo closes the loop: a face 4, 5, 6, 7 gives the rims 4-5, 5-6, 6-7 and 7-4.
        for (std::size_t i = 0; i < loop.size(); ++i) rims.emplace_back(loop[i], loop[(i + 1) % loop.size()]);
      }
      freeform::set_cage_creases(cage, rims, on);
      return true;
    }
    case T::Bevel:
      if (!hint(!s.E.empty())) return false;
      push_undo_snapshot(state);
      freeform::bevel_cage_edges(cage, s.E, p.bevel_ratio);
      state.selection.clear();
      return true;
    case T::Slide:
      if (!hint(!s.E.empty())) return false;
      push_undo_snapshot(state);
      freeform::slide_cage_edges(cage, s.E, p.slide_amount);
      return true;
    case T::Pull:
      if (!hint(!s.V.empty() && !state.pull_targets.empty())) return false;
      pull_vertices(state, s.V);
      return true;
    case T::Flatten: {
      if (!hint(s.V.size() >= 3)) return false;
      std::optional<freeform::Plane> plane;
      // The chosen plane passes through the centroid of the picks, not through the tool centre, so
      // the vertices flatten about their own middle. For the best fit the optional stays empty and
      // flatten_cage_elements is left to find the plane.
      if (!p.use_best_fit_plane) plane = freeform::Plane{centroid(cage, s.V), normal_of(p.work_plane)};
      push_undo_snapshot(state);
      freeform::flatten_cage_elements(cage, s.V, plane);
      return true;
    }
    case T::Match: {
      const ReferenceSketch* target = nullptr;
      if (state.sketch_slots[0])
        for (const ReferenceSketch& r : state.sketches)
          if (r.feature == *state.sketch_slots[0]) target = &r;
      if (!hint(target && !target->polylines.empty())) return false;
      if (!hint(!s.E.empty())) return false;
      push_undo_snapshot(state);
      freeform::match_cage_to_curve(cage, s.E, target->polylines.front().points);
      return true;
    }
    case T::Interpolate: {
      std::vector<std::uint32_t> all = s.V;
      // Without a selection the tool smooths the whole cage: for 8 vertices the list becomes 0 to
      // 7.
      if (all.empty()) {
        all.resize(cage.vertices.size());
        std::iota(all.begin(), all.end(), 0u);
      }
      push_undo_snapshot(state);
      freeform::smooth_cage(cage, all, p.iterations);
      return true;
    }
    case T::Thicken:
      if (!hint(!cage.faces.empty())) return false;
      push_undo_snapshot(state);
      freeform::thicken_cage(cage, p.thickness, p.sharp_rims);
      state.selection.clear();
      return true;
    case T::Freeze:
    case T::Unfreeze:
      if (!hint(!s.V.empty())) return false;
      push_undo_snapshot(state);
      freeform::set_cage_frozen(cage, s.V, tool == T::Freeze);
      return true;
    case T::Delete:
      // Only one kind is handled, faces before edges before vertices: with two faces and an edge
      // selected, the edge is not dissolved. P is tested instead of V, because V also holds the
      // corners of selected faces and edges.
      if (s.F.empty() && s.E.empty() && s.P.empty()) return false;
      push_undo_snapshot(state);
      if (!s.F.empty()) freeform::delete_cage_faces(cage, freeform::faces_with_symmetric(cage, s.F));
      else if (!s.E.empty()) freeform::dissolve_cage_edges(cage, pairs_of(freeform::edges_with_symmetric(cage, s.E)));
      else freeform::delete_cage_vertices(cage, freeform::vertices_with_symmetric(cage, s.P));
      state.selection.clear();
      return true;
    // True even when the symmetry is refused, since the cage has then been replaced by its
    // snapshot and the display is rebuilt from it.
    case T::MirrorInternal: mirror_internal(state, s.E); return true;
    case T::CircularInternal: {
      push_undo_snapshot(state);
      const std::uint64_t n = freeform::set_circular_symmetry(cage, p.centre, axis_of(p.work_axis), p.circular_count);
      report_symmetry(state, n);
      return true;
    }
    case T::MirrorDuplicate:
      push_undo_snapshot(state);
      freeform::mirror_duplicate_cage(cage, p.centre, normal_of(p.work_plane));
      state.selection.clear();
      return true;
    case T::CircularDuplicate:
      push_undo_snapshot(state);
      freeform::circular_duplicate_cage(cage, p.centre, axis_of(p.work_axis), p.circular_count);
      state.selection.clear();
      return true;
    case T::ClearSymmetry:
      push_undo_snapshot(state);
      cage.symmetry = doc::symmetry::None{};
      cage.isolated.clear();
      set_form_status(state, i18n::ui("Symetrie effacee", "Symmetry cleared"), StatusKind::Neutral);
      return true;
    case T::IsolateSymmetry:
      if (!hint(!s.V.empty())) return false;
      push_undo_snapshot(state);
      freeform::isolate_cage_symmetry(cage, s.V);
      return true;
    case T::Repair: {
      push_undo_snapshot(state);
      const std::uint64_t n = freeform::repair_cage(cage);
      state.selection.clear();
      set_form_status(state, std::string(i18n::ui("Corps repare", "Body repaired")) + " (" + std::to_string(n) + ")",
                      StatusKind::Neutral);
      return true;
    }
    case T::MakeUniform:
      push_undo_snapshot(state);
      freeform::make_cage_uniform(cage, p.iterations);
      return true;
    case T::SelectLoop:
    case T::SelectRing:
      if (s.E.empty()) return warn("Selectionnez une arete", "Select an edge");
      // Only the first selected edge is the seed; LoopGrow and RingGrow further down start from
      // all of them.
      select_edges(state, tool == T::SelectLoop ? freeform::edge_loop_edges(cage, s.E[0].first, s.E[0].second)
                                                : freeform::edge_ring_edges(cage, s.E[0].first, s.E[0].second));
      return true;
    case T::Grow:
      if (!s.F.empty()) select_faces(state, freeform::grow_face_selection(cage, s.F));
      else select_vertices(state, freeform::grow_vertex_selection(cage, s.V));
      return true;
    case T::Shrink:
      if (s.F.empty()) state.selection.clear();
      else select_faces(state, freeform::shrink_face_selection(cage, s.F));
      return true;
    case T::SelectAll: {
      std::vector<std::uint32_t> all(cage.faces.size());
      std::iota(all.begin(), all.end(), 0u);
      select_faces(state, all);
      return true;
    }
    case T::SelectInvert:
      // Nothing selected counts as an inversion of no faces. Otherwise the first kind present
      // decides, faces, then edges, then vertices, and picks of the other kinds are dropped.
      if (!s.F.empty() || state.selection.empty()) select_faces(state, freeform::invert_face_selection(cage, s.F));
      else if (!s.E.empty()) select_edges(state, freeform::invert_edge_selection(cage, s.E));
      else select_vertices(state, freeform::invert_vertex_selection(cage, s.P));
      return true;
    case T::SelectBoundary:
    case T::SelectNonManifold: {
      const bool boundary = tool == T::SelectBoundary;
      const auto edges = boundary ? freeform::select_boundary_edges(cage) : freeform::select_non_manifold_edges(cage);
      if (edges.empty()) {
        set_form_status(state,
                        boundary ? i18n::ui("Aucun bord libre : le corps est ferme", "No open boundary: the body is closed")
                                 : i18n::ui("Aucune arete non manifold", "No non-manifold edge"),
                        StatusKind::Neutral);
      }
      select_edges(state, edges);
      return true;
    }
    case T::LoopGrow:
    case T::RingGrow:
      if (s.E.empty()) return warn("Selectionnez une arete", "Select an edge");
      select_edges(state, tool == T::LoopGrow ? freeform::grow_edge_loops(cage, s.E) : freeform::grow_edge_rings(cage, s.E));
      return true;
  }
  return false;
}

}  // namespace

bool require_tool_selection(FormEditState& state, FormTool tool, bool ok) {
  if (!ok) set_form_status(state, form_tool_hint(tool), StatusKind::Warn);
  return ok;
}

// Checks index ranges alone, so with 8 vertices an element naming vertex 8 goes and one naming 7
// stays, even if 7 now stands for another vertex. Whether an edge still joins its two ends is
// tested later, in picked.
void prune_selection(FormEditState& state) {
  const std::size_t n = state.cage.vertices.size(), faces = state.cage.faces.size();
  std::erase_if(state.selection, [&](const CageElement& e) {
    switch (e.kind) {
      case Kind::Vertex: return e.a >= n;
      case Kind::Edge: return e.a >= n || e.b >= n;
      case Kind::Face: return e.a >= faces;
    }
    return true;
  });
}

void apply_form_tool(FormEditState& state, FormTool tool) {
  // A drag holds the cage and its snapshot: cage changes wait for the release.
  if (state.drag || static_cast<std::size_t>(tool) >= kFormToolCount) return;
  if (!run_tool(state, tool)) return;
  prune_selection(state);
  state.display_dirty = true;
}

void refuse_symmetry(FormEditState& state, freeform::SymmetryLineError error) {
  // Takes back the newest snapshot, so a caller must have pushed one for this attempt, as
  // mirror_internal does; otherwise an earlier edit would be undone. With an empty stack only the
  // message is set.
  if (!state.undo_stack.empty()) {
    state.cage = std::move(state.undo_stack.back());
    state.undo_stack.pop_back();
    --state.edit_count;
  }
  using E = freeform::SymmetryLineError;
  std::string_view reason;
  switch (error) {
    case E::TopologyDiffers:
      reason = i18n::ui("la topologie differe de part et d'autre de la ligne", "the topology differs on either side of the line");
      break;
    case E::EdgeOffLine:
      reason = i18n::ui("des aretes choisies ne sont pas sur la ligne de symetrie", "some selected edges are not on the symmetry line");
      break;
    case E::LineCrossesFace: reason = i18n::ui("la ligne de symetrie traverse une face", "the symmetry line crosses a face"); break;
    case E::NoPlane: reason = i18n::ui("ces aretes ne definissent pas de plan", "these edges do not define a plane"); break;
    default:
      reason = i18n::ui("la ligne de symetrie doit suivre un chemin continu d'aretes",
                        "the symmetry line must follow a continuous path of edges");
  }
  set_form_status(state, std::string(i18n::ui("Symetrie refusee", "Symmetry refused")) + " : " + std::string(reason),
                  StatusKind::Warn);
}

// Symmetry stays on even with vertices left over; they only turn the message into a warning, such
// as "Symmetry on : 3 vertices without a mate".
void report_symmetry(FormEditState& state, std::size_t unmatched) {
  const std::string label(i18n::ui("Symetrie active", "Symmetry on"));
  if (unmatched == 0) return set_form_status(state, label, StatusKind::Neutral);
  set_form_status(state,
                  label + " : " + std::to_string(unmatched) + " " +
                      std::string(i18n::ui("sommets sans homologue", "vertices without a mate")),
                  StatusKind::Warn);
}

void choose_form_tool(FormEditState& state, FormTool tool) {
  if (static_cast<std::size_t>(tool) >= kFormToolCount) return;
  if (form_tool_runs_now(tool)) return apply_form_tool(state, tool);
  state.pending_tool = tool;
  // The two-sketch tools start with slot 1, which holds the profile of a sweep or the first
  // section of a loft; the path or second section follows in slot 0.
  state.active_sketch_slot = tool == FormTool::Sweep || tool == FormTool::Loft ? 1 : 0;
  if (tool == FormTool::EditForm) {
    // A reset to no move, no turn and scale 1, so values typed for an earlier edit are not applied
    // a second time by accepting.
    state.tool.move_delta = {0, 0, 0};
    state.tool.rotation_angle = 0;
    state.tool.scale_factor = 1;
  }
  set_form_status(state, form_tool_hint(tool), StatusKind::Neutral);
}

// Returns whether a tool was pending, not whether it did anything. A tool that was refused or
// rolled back stays pending, so its parameters or the selection can be corrected and accepted
// again.
bool accept_pending_tool(FormEditState& state) {
  if (!state.pending_tool) return false;
  // A merge that is rolled back takes the count from 12 to 13 and back to 12, which reads as no
  // change.
  const std::uint64_t before = state.edit_count;
  const FormTool tool = *state.pending_tool;
  const std::string said = state.status_text;
  apply_form_tool(state, tool);
  if (state.edit_count != before) {
    // A tool with no word of its own would leave its instruction (or the last drag's distance) on the
    // line as if nothing had been done: it names what was done instead.
    if (state.status_text == said) set_form_status(state, form_tool_name(tool), StatusKind::Neutral);
    state.pending_tool.reset();
  }
  return true;
}

void discard_pending_tool(FormEditState& state) { state.pending_tool.reset(); }

// Keeps the picks unchecked; MergeEdge and Bridge test them against the cage when they run. The
// selection is emptied so the next picks form the second side. With no edge selected the stored
// side just becomes empty.
void store_first_side(FormEditState& state) {
  state.first_side.clear();
  for (const CageElement& e : state.selection)
    if (e.kind == Kind::Edge) state.first_side.emplace_back(e.a, e.b);
  state.selection.clear();
}

bool form_tool_takes_sketches(FormTool tool) {
  using T = FormTool;
  // The same five tools that cage_from_sketches has cases for; a tool added there has to be listed
  // here too, or clicks on sketches do not reach its slots.
  return tool == T::Pipe || tool == T::Extrude || tool == T::Revolve || tool == T::Sweep || tool == T::Loft;
}

bool assign_clicked_sketch(FormEditState& state, doc::FeatureId sketch) {
  using T = FormTool;
  if (!state.pending_tool || !form_tool_takes_sketches(*state.pending_tool)) return false;
  const T tool = *state.pending_tool;
  const bool listed = std::any_of(state.sketches.begin(), state.sketches.end(),
                                  [&](const ReferenceSketch& s) { return s.feature == sketch; });
  if (!listed) {
    set_form_status(state, i18n::ui("Cette esquisse n'a pas de courbe utilisable", "This sketch has no usable curve"),
                    StatusKind::Warn);
    return false;
  }
  if (tool == T::Sweep || tool == T::Loft) {
    // The clicks alternate: the first goes to slot 1, the second to slot 0, and a third replaces
    // slot 1 again. Values of active_sketch_slot other than 1 count as 0.
    const std::uint8_t slot = state.active_sketch_slot == 1 ? 1 : 0;
    state.sketch_slots[slot] = sketch;
    state.active_sketch_slot = slot == 1 ? 0 : 1;
  } else {
    state.sketch_slots[0] = sketch;
  }
  return true;
}

}  // namespace vx::app
