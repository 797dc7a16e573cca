// create_part, new_assembly and set_active.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "app/documents/open_documents.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

constexpr std::chrono::seconds kOpenWait{900};

// Makes the edited copy the document through one undo step under `label`, then asks for the rebuild;
// the refusal's text when the copy's features cannot stand in that order.
std::optional<std::string> replace_document_step(app::AppState& app, doc::Document copy, std::string label) {
  if (auto ok = app::record_replace_document(*app.journal, *app.document, std::move(copy), std::move(label)); !ok)
    return doc::feature_order_error_text(ok.error());
  app::request_rebuild(app);
  return std::nullopt;
}

}  // namespace

ToolResult create_part_tool(app::AppState& app, const Json& args) {
  leave_open_edit(app);
  doc::Document copy = *app.document;
  std::string name = arg_str(args, "name").value_or(doc::unique_part_name(copy));
  if (auto blank = blank_name_error(name)) return Fail(std::move(*blank));
  for (const auto& p : copy.parts)
    if (p.name == name)
      return Fail(std::string(i18n::ui("une piece porte deja ce nom : ", "a part already has this name: ")) + name);
  doc::Part part;
  part.name = name;
  copy.parts.push_back(std::move(part));
  copy.active = copy.parts.size() - 1;
  if (auto refused = replace_document_step(app, std::move(copy), std::string(i18n::ui("Nouvelle piece", "New part"))))
    return Fail(std::move(*refused));
  app::activate_document_item(app, doc::document_item::Part{app.document->parts.size() - 1});
  app::wait_for_rebuild(app);
  Json r = Json::object();
  r["index"] = record::num_u(app.document->active);
  r["name"] = name;
  return r;
}

ToolResult new_assembly_tool(app::AppState& app, const Json& args) {
  leave_open_edit(app);
  doc::Document copy = *app.document;
  if (copy.active >= copy.parts.size()) return Fail(std::string(i18n::ui("aucune piece active", "no active part")));
  doc::Assembly assembly;
  // Two assemblies may bear one name: only the default name is chosen free.
  assembly.name = arg_str(args, "name").value_or(doc::unique_assembly_name(copy));
  if (auto blank = blank_name_error(assembly.name)) return Fail(std::move(*blank));
  assembly.next_component = 1;
  assembly.next_mate = 1;
  app::add_part_component(assembly, copy.parts[copy.active].name, copy.active, {{0, 0, 0}, {0, 0, 0, 1}});
  const std::size_t index = copy.assemblies.size();
  const std::string name = assembly.name;
  copy.assemblies.push_back(std::move(assembly));
  if (auto refused =
          replace_document_step(app, std::move(copy), std::string(i18n::ui("Nouvel assemblage", "New assembly"))))
    return Fail(std::move(*refused));
  app::show_new_assembly(app, index);
  app::wait_for_rebuild(app);
  Json r = Json::object();
  r["index"] = record::num_u(index);
  r["name"] = name;
  return r;
}

ToolResult set_active_tool(app::AppState& app, const Json& args) {
  // Activation leaves an open edit, switches the workspace and opens a linked item from its file.
  if (const Json* part = arg_value(args, "part")) {
    auto index = select_part_index(app.document->parts, *part);
    if (!index) return Fail(index.error());
    app::activate_document_item(app, doc::document_item::Part{*index});
  } else if (const Json* assembly = arg_value(args, "assembly")) {
    auto index = select_assembly_index(app.document->assemblies, *assembly);
    if (!index) return Fail(index.error());
    app::activate_document_item(app, doc::document_item::Assembly{*index});
  } else if (const Json* drawing = arg_value(args, "drawing")) {
    auto index = select_drawing_index(app.document->drawings, *drawing);
    if (!index) return Fail(index.error());
    app::activate_document_item(app, doc::document_item::Drawing{*index});
  } else {
    return Fail(missing_argument_error("part | assembly | drawing"));
  }
  // A linked item opens its file as a document job: the answer is that document's state.
  return after_document_job(app, kOpenWait, [&app]() -> ToolResult {
    app::wait_for_rebuild(app);
    Json r = Json::object();
    r["mode"] = std::string(app::edit_mode_name(app.edit_mode));
    r["active_part"] = record::num_u(app.document->active);
    return r;
  });
}

}  // namespace vx::tools
