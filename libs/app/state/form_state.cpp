#include "app/state/form_state.hpp"

#include <algorithm>

#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

void open_form_edit_state(FormEditState& state, const Cage& cage, std::uint32_t smoothness,
                          std::shared_ptr<const tessellate::DisplayMesh> context_mesh, const render::Camera& camera,
                          std::vector<ReferenceSketch> sketches) {
  state.drag.reset();
  state.cage = cage;
  state.smoothness = smoothness;
  state.undo_stack.clear();
  state.redo_stack.clear();
  state.selection.clear();
  state.first_side.clear();
  state.pending_tool.reset();
  state.hovered_element.reset();
  state.preview_dragging = false;
  state.depth_dragging = false;
  state.sketches = std::move(sketches);
  const std::size_t n = state.sketches.size();
  state.sketch_slots[0] = n >= 1 ? std::optional(state.sketches[n - 1].feature) : std::nullopt;
  state.sketch_slots[1] = n >= 2 ? std::optional(state.sketches[n - 2].feature) : std::nullopt;
  state.pull_targets.clear();
  state.context_face_count = 0;
  if (context_mesh) {
    const auto& m = *context_mesh;
    const auto at = [&](std::uint32_t i) {
      const auto& p = m.positions[i];
      return FormVec3{p[0], p[1], p[2]};
    };
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
      const std::uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
      if (a < m.positions.size() && b < m.positions.size() && c < m.positions.size())
        state.pull_targets.push_back({at(a), at(b), at(c)});
    }
    if (!m.triangles.empty() && !m.triangle_faces.empty())
      state.context_face_count = *std::max_element(m.triangle_faces.begin(), m.triangle_faces.end()) + 1;
  }
  state.context_mesh = std::move(context_mesh);
  state.viewport.camera = camera;
  state.display_dirty = true;
  state.display_cache.reset();
  state.edit_count = 0;
  set_form_status(state,
                  i18n::ui("Atelier Forme : creez une primitive puis modelez la cage",
                           "Form workspace: create a primitive then shape the cage"),
                  StatusKind::Neutral);
}

void push_undo_snapshot(FormEditState& state) {
  state.undo_stack.push_back(state.cage);
  if (state.undo_stack.size() > kFormUndoLimit)
    state.undo_stack.erase(state.undo_stack.begin(), state.undo_stack.end() - kFormUndoLimit);
  state.redo_stack.clear();
  state.display_dirty = true;
  ++state.edit_count;
}

std::vector<std::uint32_t> selection_vertices(const FormEditState& state) {
  std::vector<std::uint32_t> out;
  const std::size_t faces = state.cage.faces.size();
  for (const CageElement& e : state.selection) {
    switch (e.kind) {
      case CageElement::Kind::Vertex: out.push_back(e.a); break;
      case CageElement::Kind::Edge: out.push_back(e.a), out.push_back(e.b); break;
      case CageElement::Kind::Face:
        if (e.a < faces) out.insert(out.end(), state.cage.faces[e.a].begin(), state.cage.faces[e.a].end());
        break;
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  const std::size_t n = state.cage.vertices.size();
  out.erase(std::remove_if(out.begin(), out.end(), [n](std::uint32_t v) { return v >= n; }), out.end());
  return out;
}

bool undo_form_edit(FormEditState& state) {
  if (state.drag || state.undo_stack.empty()) return false;
  state.redo_stack.push_back(std::move(state.cage));
  state.cage = std::move(state.undo_stack.back());
  state.undo_stack.pop_back();
  state.selection.clear();
  state.display_dirty = true;
  ++state.edit_count;
  return true;
}

bool redo_form_edit(FormEditState& state) {
  if (state.drag || state.redo_stack.empty()) return false;
  state.undo_stack.push_back(std::move(state.cage));
  state.cage = std::move(state.redo_stack.back());
  state.redo_stack.pop_back();
  state.selection.clear();
  state.display_dirty = true;
  ++state.edit_count;
  return true;
}

bool step_form_history(FormEditState& state, bool redo) {
  if (!(redo ? redo_form_edit(state) : undo_form_edit(state))) return false;
  // The line told what the step's tool asked for or measured, which no longer stands; a tool still open
  // keeps its instruction.
  if (!state.pending_tool) set_form_status(state, {}, StatusKind::Neutral);
  return true;
}

void set_form_status(FormEditState& state, std::string_view text, StatusKind kind) {
  state.status_text = std::string(text);
  state.status_kind = kind;
}

}  // namespace vx::app
