// get_assembly_json and update_assembly_json: the assembly record in its document form, and a patch
// merged into it.
#include <limits>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/records/record_entries.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "tools/assembly_refs.hpp"
#include "tools/handlers.hpp"

namespace vx::tools {

ToolResult get_assembly_json_tool(app::AppState& app, const Json& args) {
  auto index = require_assembly_shown(app, args, false);
  if (!index) return std::unexpected(index.error());
  return doc::assembly_to_value_app(app.document->assemblies[*index]);
}

ToolResult update_assembly_json_tool(app::AppState& app, const Json& args) {
  const Json* changes = arg_value(args, "changes");
  if (!changes) return std::unexpected(missing_argument_error("changes"));
  return edit_assembly_copy(app, args, i18n::ui("Modifier l'assemblage", "Edit the assembly"),
                            [&](doc::Assembly& copy) -> Read<Json> {
                              Json merged = doc::assembly_to_value_app(copy);
                              merge_json_patch(merged, *changes);
                              // Stored as read: ids and references are not checked against each other.
                              auto read = doc::assembly_from_value(std::move(merged));
                              if (!read) return std::unexpected(refused_record_error("changes", read.error()));
                              copy = std::move(*read);
                              // The counters pass every id the merge brought, so what is added next is new.
                              copy.next_component = app::fresh_component_id(copy);
                              for (const doc::Mate& m : copy.mates)
                                if (m.id >= copy.next_mate && m.id < std::numeric_limits<std::uint32_t>::max())
                                  copy.next_mate = m.id + 1;
                              return Json{{"name", copy.name},
                                          {"components", record::num_u(copy.components.size())},
                                          {"mates", record::num_u(copy.mates.size())}};
                            });
}

}  // namespace vx::tools
