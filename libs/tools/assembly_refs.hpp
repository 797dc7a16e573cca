#pragma once
// What the assembly tools share: the assembly a tool works on, one side of a mate from its argument,
// and the solve status they answer with.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/assembly_records.hpp"
#include "tools/args.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::tools {

// Shows the assembly `assembly` names, when given; fails unless the assembly workspace is active. With
// `evaluate`, starts the assembly job when the parts changed or were never evaluated (the caller then
// waits for it).
Read<std::size_t> require_assembly_shown(app::AppState& app, const Json& args, bool evaluate = true);
// Records the edited copy as one undo step, then evaluates and re-solves through the assembly job;
// the error text of the recording, if any.
std::optional<std::string> commit_assembly_edit(app::AppState& app, std::size_t index, doc::Assembly edited,
                                                std::string_view label);
// The shared steps of a tool that edits the assembly: resolved, its job awaited, `edit` run on a copy
// that is then committed under `label`; `edit`'s answer with "status" added. An error of `edit`
// leaves the document unchanged.
using AssemblyEdit = std::function<Read<Json>(doc::Assembly&)>;
Read<Json> edit_assembly_copy(app::AppState& app, const Json& args, std::string_view label, const AssemblyEdit& edit);
// The component path under "component": one id or a list of them, top level first.
Read<std::vector<doc::ComponentId>> component_path_arg(const Json& args);
// {component, face | edge} on the evaluated part, or the stored {path, element} form as it is.
Read<doc::MateRef> mate_ref_from_arg(app::AppState& app, const Json& value);
// "solved", "underconstrained", "conflict", or null before any solve.
Json assembly_status_value(const app::AppState& app);

}  // namespace vx::tools
