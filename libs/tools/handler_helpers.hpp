#pragma once
// Small pieces several tool handlers share: the binding look-up of a sketch description, a loose [x, y]
// reader, the removal of a drawing view, a study item's name argument, a few error texts, the
// evaluated frame of a sketch and the short summary of a feature.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "doc-model/edits/study_helpers.hpp"
#include "doc-model/records/drawing_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "tools/args.hpp"
#include "tools/sketch_answers.hpp"

namespace vx::assembly {
enum class MateSolveStatus : std::uint8_t;
}

namespace vx::features {
struct PartEvaluation;
}
namespace vx::kernel::traits {
struct Placement;
}

namespace vx::tools {

// The expression of the first binding of `sketch` on the field, from a copy of the bindings taken now.
BindingLookup bound_expression_lookup(std::vector<doc::Binding> bindings, doc::FeatureId sketch);

// The first two elements of an array of at least two, both numbers; none otherwise.
std::optional<sketch::DVec2> json_point2(const Json& value);

// Deletes the view with what derives from it: {"removed": id}, or "vue introuvable : <id>".
Read<Json> remove_view_result(std::uint32_t id, doc::Sheet& sheet);

// The `name` argument when it is a text, else the study's first free name for `base`.
template <class Study>
std::string arg_study_item_name(const Json& args, const Study& study, std::string_view base) {
  if (const Json* name = arg_value(args, "name"); name && name->is_string()) return name->get<std::string>();
  return doc::unique_study_item_name(study, base);
}

// The solve status in lower case: "solved", "underconstrained" or "conflict".
std::string_view solve_status_text(assembly::MateSolveStatus status);

// "aucun solide a exporter" / "no solid to export".
std::string no_solid_to_export_text();
// "<path> : <the system's description of the failure>".
std::string path_error_text(std::string_view path, const std::error_code& error);

// The plane frame the last evaluation found for the sketch; none before any or for another feature.
const kernel::traits::Placement* evaluated_sketch_frame(doc::FeatureId id, const features::PartEvaluation* evaluation);

// {id, name, type} of the part's feature with that id; none without an id or such a feature.
std::optional<Json> feature_summary(const doc::Part& part, std::optional<doc::FeatureId> id);

}  // namespace vx::tools
