#pragma once
// The display names and hints of the creation tools, in the language of the moment: the solid feature
// tools, the surface tools and the construction kinds. Read the language at every call.
#include <string_view>

#include "app/base/payloads.hpp"
#include "doc-model/edits/workspace_tools.hpp"

namespace vx::app {

// The construction command's kinds, in the order of the command payload.
using ConstructionKind = ConstructionTool;

std::string_view feature_tool_name(doc::FeatureTool tool);
std::string_view surface_op_name(doc::SurfaceTool tool);
// A surface feature's title: "Surface extrude" where the short name says "Extrude".
std::string_view surface_feature_title(doc::SurfaceTool tool);
std::string_view construction_kind_name(ConstructionKind kind);
// What the kind is made from, as the status line shows it after the creation.
std::string_view construction_hint(ConstructionKind kind);

}  // namespace vx::app
