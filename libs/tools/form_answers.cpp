/*
 * Turns the state of the Form editor into one JSON object for an answer, reading the state without
 * changing it. The selected cage elements are converted first, one object per element, and the
 * scalar values and cage sizes are then set beside them.
 */
#include "tools/form_answers.hpp"

#include "app/state/form_state.hpp"
#include "record/record.hpp"

namespace vx::tools {

control::Json form_state_json(const app::FormEditState& state) {
  using control::Json;
  using Kind = app::CageElement::Kind;
  Json selection = Json::array();
  for (const app::CageElement& e : state.selection) {
    Json item = Json::object();
    // The key tells the kind of element: face 2 gives "face": 2, while an edge from 4 to 7 gives
    // "edge": [4, 7].
    switch (e.kind) {
      case Kind::Vertex: item["vertex"] = record::num_u(e.a); break;
      case Kind::Edge: item["edge"] = Json::array({record::num_u(e.a), record::num_u(e.b)}); break;
      case Kind::Face: item["face"] = record::num_u(e.a); break;
    }
    selection.push_back(std::move(item));
  }
  Json r = Json::object();
  r["selection"] = std::move(selection);
  // The key stays present with no tool pending and then holds null.
  r["pending_tool"] = state.pending_tool ? Json(record::text_form(*state.pending_tool)) : Json();
  r["undo_depth"] = record::num_u(state.undo_stack.size());
  r["redo_depth"] = record::num_u(state.redo_stack.size());
  r["status"] = state.status_text;
  r["status_kind"] = std::string(app::status_kind_name(state.status_kind));
  r["display"] = record::text_form(state.display_mode);
  r["smoothness"] = record::num_u(state.smoothness);
  r["cage"] = Json::object({{"vertex_count", record::num_u(state.cage.vertices.size())},
                            {"face_count", record::num_u(state.cage.faces.size())}});
  r["dragging"] = state.drag.has_value();
  return r;
}

}  // namespace vx::tools
