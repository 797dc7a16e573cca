// geometry, get_part, set_material, replace_part, part_properties.
#include <cmath>

#include "app/documents/open_documents.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/records/app_values.hpp"
#include "doc-model/tables/builtin_materials.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/natural_order.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/entry_builders.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// An explicit "part" goes through the selector and can fail; without one the active part is used.
Read<std::size_t> part_arg(app::AppState& app, const Json& args) {
  if (const Json* part = arg_value(args, "part")) return select_part_index(app.document->parts, *part);
  return app::active_part(app);
}

// A built-in material whose name is the text, in any letter case, else the only one it begins.
Read<doc::Material> builtin_material_named(const std::string& text) {
  // Kept in a local for the whole function because `single` points into it until the copy is
  // returned.
  const auto materials = doc::builtin_materials();
  const std::string wanted = i18n::to_lower_utf8(text);
  const doc::Material* single = nullptr;
  std::size_t candidates = 0;
  for (const auto& m : materials) {
    const std::string name = i18n::to_lower_utf8(m.name);
    // An exact name wins at once, even after longer or shorter candidates were counted. With
    // entries "Steel" and "Steel hard", the text "steel" gives the first, while "steel h" gives
    // the second as the only one it begins.
    if (name == wanted) return m;
    if (name.starts_with(wanted)) {
      single = &m;
      ++candidates;
    }
  }
  if (candidates == 1) return *single;
  // No candidate and several candidates end in the same error, which lists every built-in name so
  // that the caller can pick one.
  std::string names;
  for (const auto& m : materials) names += (names.empty() ? "" : ", ") + m.name;
  return std::unexpected(std::string(i18n::ui("matiere inconnue ou ambigue : ", "unknown or ambiguous material : ")) +
                         text + " (" + names + ")");
}

// Text is looked up among the built-in materials; an object describes a material of its own and
// needs both a text name and a numeric density. A value of the wrong type is answered like a
// missing one.
Read<doc::Material> material_arg(const Json& args) {
  const Json* value = arg_value(args, "material");
  if (value && value->is_string()) return builtin_material_named(value->get<std::string>());
  if (!value || !value->is_object()) return std::unexpected(missing_argument_error("material"));
  const Json* name = arg_value(*value, "name");
  if (!name || !name->is_string()) return std::unexpected(missing_argument_error("material.name"));
  const Json* density = arg_value(*value, "density");
  if (!density || !density->is_number()) return std::unexpected(missing_argument_error("material.density"));
  return doc::Material{name->get<std::string>(), density->get<double>()};
}

}  // namespace

// Reading another part's geometry makes that part the active one, because the evaluation read
// below belongs to the application and not to a part index.
ToolResult geometry_tool(app::AppState& app, const Json& args) {
  auto part = part_arg(app, args);
  if (!part) return Fail(part.error());
  if (*part != app::active_part(app) || app.edit_mode != app::EditMode::Part)
    app::activate_document_item(app, doc::document_item::Part{*part});
  // Must come after the activation and before the evaluation is read, so that the rows describe
  // the part just chosen.
  app::wait_for_rebuild(app);
  std::uint64_t limit = 400;
  if (const Json* v = arg_value(args, "limit"); v && record::kind_of(*v) == record::Kind::Unsigned)
    limit = v->get<std::uint64_t>();
  const auto* eval = app.evaluation.get();
  // A part without an evaluated body is no error: the answer holds empty lists and no counts.
  if (!eval || !eval->model) return Json::object({{"faces", Json::array()}, {"edges", Json::array()}});
  const features::BodyTopology& t = eval->model->topology;
  Json r = Json::object();
  r["bodies"] = body_rows(eval->bodies, eval->body_face_ranges);
  // Only a literal false drops the faces; an absent argument or any other value keeps them. The
  // edges below follow the same rule.
  if (arg_value(args, "faces") == nullptr || *arg_value(args, "faces") != Json(false)) {
    Json faces = Json::array();
    for (std::size_t i = 0; i < t.faces.size() && i < limit; ++i)
      faces.push_back(face_info_record(t.faces[i], i, t.names));
    // The count is the full total, not the number of rows: 1000 faces with a limit of 400 give
    // face_count 1000 and 400 rows.
    r["face_count"] = record::num_u(t.faces.size());
    r["faces"] = std::move(faces);
  }
  if (arg_value(args, "edges") == nullptr || *arg_value(args, "edges") != Json(false)) {
    r["edge_count"] = record::num_u(t.edges.size());
    r["edges"] = geometry_edge_entries(t.edges, limit);
  }
  return r;
}

// Reads the document record directly, so the part is neither activated nor rebuilt.
ToolResult get_part_tool(app::AppState& app, const Json& args) {
  auto part = part_arg(app, args);
  if (!part) return Fail(part.error());
  return doc::part_to_value_app(app.document->parts[*part]);
}

// The material is read before the open edit is left, so a refused argument changes nothing. The
// part is copied only after that edit is closed, then the changed copy goes through the journal as
// one edit.
ToolResult set_material_tool(app::AppState& app, const Json& args) {
  auto material = material_arg(args);
  if (!material) return Fail(material.error());
  leave_open_edit(app);
  doc::Part part = active_part_of(app);
  part.material = std::move(*material);
  if (auto ok = doc::edit_part(*app.journal, *app.document, part, i18n::ui("Matiere", "Material"), false); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  app::request_rebuild(app);
  return part_mass_properties(app);
}

// The whole record is decoded before any state is touched, so a malformed part leaves the open
// edit, the selection and the document as they were.
ToolResult replace_part_tool(app::AppState& app, const Json& args) {
  const Json* value = arg_value(args, "part");
  if (!value) return Fail(missing_argument_error("part"));
  auto part = doc::part_from_value(*value);
  if (!part) return Fail(refused_record_error("part", part.error()));
  std::string label = arg_str(args, "label").value_or(std::string(i18n::ui("Remplacer la piece", "Replace the part")));
  leave_open_edit(app);
  // Selection and rollback marker refer to the old feature list, which the new record replaces.
  app.selected_feature.reset();
  app.rollback_marker = {};
  if (auto ok = doc::edit_part(*app.journal, *app.document, *part, label, false); !ok)
    return Fail(doc::feature_order_error_text(ok.error()));
  app::request_rebuild(app);
  return change_report(app, std::nullopt);
}

// Works on a copy of the active part and writes it only when a value differs. Without arguments it
// simply reports the current properties.
ToolResult part_properties_tool(app::AppState& app, const Json& args) {
  doc::Part part = active_part_of(app);
  bool changed = false;
  auto& p = part.properties;
  for (auto [key, field] : {std::pair{"designation", &p.designation},
                            {"reference", &p.reference},
                            {"supplier", &p.supplier},
                            {"supplier_reference", &p.supplier_reference}}) {
    const Json* v = arg_value(args, key);
    if (!v) continue;
    // A value that is not text refuses the whole call, including keys already accepted, because
    // until now only the copy has changed.
    if (!v->is_string()) return Fail(std::string(key) + std::string(i18n::ui(" : texte attendu", " : text expected")));
    if (*field != v->get_ref<const std::string&>()) {
      *field = v->get<std::string>();
      changed = true;
    }
  }
  // Sending the values already stored makes no journal entry and leaves an open edit alone.
  if (changed) {
    leave_open_edit(app);
    if (auto ok = doc::edit_part_properties(*app.journal, *app.document, app::active_part(app), p, false); !ok)
      return Fail(doc::feature_order_error_text(ok.error()));
  }
  Json r = Json::object();
  r["part"] = part.name;
  r["designation"] = p.designation;
  r["reference"] = p.reference;
  r["supplier"] = p.supplier;
  r["supplier_reference"] = p.supplier_reference;
  return r;
}

}  // namespace vx::tools
