/*
 * Small helpers that turn document, assembly and evaluation data into the lookups, JSON pieces and
 * texts of tool answers. They are independent of one another, and only remove_view_result changes
 * what it is given.
 */
#include "tools/handler_helpers.hpp"

#include <algorithm>

#include "assembly/mate_solver.hpp"
#include "control/feature_kinds.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::tools {

// The returned function owns the bindings, so it can outlive the caller's list. The first binding
// that matches both feature and field wins.
BindingLookup bound_expression_lookup(std::vector<doc::Binding> bindings, doc::FeatureId sketch) {
  return [bindings = std::move(bindings), sketch](std::string_view field) -> std::optional<std::string> {
    for (const auto& b : bindings)
      if (b.feature == sketch && b.field == field) return b.expression;
    return std::nullopt;
  };
}

// Elements after the second are ignored: [1, 2, 9] gives (1, 2).
std::optional<sketch::DVec2> json_point2(const Json& value) {
  if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number()) return std::nullopt;
  return sketch::DVec2{value[0].get<double>(), value[1].get<double>()};
}

Read<Json> remove_view_result(std::uint32_t id, doc::Sheet& sheet) {
  // Looked up before deleting, so that an unknown id gives an error and not a report of removal.
  const bool found = std::any_of(sheet.views.begin(), sheet.views.end(), [&](const auto& v) { return v.id == id; });
  if (!found)
    return std::unexpected("vue introuvable : " + std::to_string(id));
  doc::delete_drawing_view(sheet, id);
  return Json::object({{"removed", record::num_u(id)}});
}

std::string_view solve_status_text(assembly::MateSolveStatus status) {
  switch (status) {
    case assembly::MateSolveStatus::FullyConstrained: return "solved";
    case assembly::MateSolveStatus::UnderConstrained: return "underconstrained";
    // Unsolved leaves the switch and shares the final return.
    case assembly::MateSolveStatus::Unsolved: break;
  }
  return "conflict";
}

std::string no_solid_to_export_text() { return std::string(i18n::ui("aucun solide a exporter", "no solid to export")); }

std::string path_error_text(std::string_view path, const std::error_code& error) {
  return std::string(path) + " : " + error.message();
}

// The pointer refers into the evaluation's own map, so it must not be used after that evaluation
// is replaced or destroyed.
const kernel::traits::Placement* evaluated_sketch_frame(doc::FeatureId id, const features::PartEvaluation* evaluation) {
  if (!evaluation) return nullptr;
  auto it = evaluation->sketch_frames.find(id);
  return it == evaluation->sketch_frames.end() ? nullptr : &it->second;
}

// Gives no value both for an absent id and for one the part does not hold.
std::optional<Json> feature_summary(const doc::Part& part, std::optional<doc::FeatureId> id) {
  if (!id) return std::nullopt;
  const doc::Feature* f = doc::find_feature(part, *id);
  if (!f) return std::nullopt;
  Json r = Json::object();
  r["id"] = record::num_u(id->value);
  r["name"] = f->name;
  r["type"] = control::feature_kind_name(f->kind);
  return r;
}

}  // namespace vx::tools
