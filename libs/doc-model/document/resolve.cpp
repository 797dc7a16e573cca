#include "doc-model/document/resolve.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc-model/document/feature_fields.hpp"
#include "doc-model/document/study_fields.hpp"
#include "expr/parser.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/validate.hpp"
#include "sketch/solve/solve.hpp"

namespace vx::doc {

namespace {

using i18n::model;

expr::ParameterValues evaluate(const expr::ValueMap& outer, const std::vector<Parameter>& list) {
  std::vector<expr::ParameterText> table;
  table.reserve(list.size());
  for (const auto& p : list) table.push_back({p.name, p.expression});
  return expr::evaluate_parameters(outer, table);
}

std::string unknown_field(const std::string& label, const std::string& field) {
  return fmt::format(fmt::runtime(model("{}.{} : champ inconnu", "{}.{}: unknown field")), label, field);
}

template <class S>
void solve_in_place(S& sketch) {
  if constexpr (requires { sketch.constraints; }) {
    // The solver trusts every id; a sketch with one out of range is left as it is.
    if (!sketch::validate_sketch(sketch)) return;
    (void)sketch::solve_sketch(sketch, sketch::SolveOptions{200, 1e-8, 1e-12, 1e-7});
  } else {
    (void)sketch;
  }
}

}  // namespace

expr::ParameterValues global_parameter_values(const Document& document) { return evaluate({}, document.parameters); }

std::expected<expr::ParameterValues, FeatureOrderError> part_parameter_values(const Document& document, Index part) {
  if (part >= document.parts.size()) return std::unexpected(edit_error::PartNotFound{});
  const expr::ParameterValues globals = global_parameter_values(document);
  expr::ParameterValues values = evaluate(globals.values, document.parts[part].parameters);
  for (const auto& [name, error] : globals.errors)
    if (!values.errors.contains(name)) values.errors.emplace(name, error);
  return values;
}

std::expected<ResolvedPart, FeatureOrderError> resolve_part(const Document& document, Index part) {
  auto values = part_parameter_values(document, part);
  if (!values) return std::unexpected(values.error());
  ResolvedPart out{document.parts[part], {}, std::move(*values)};
  std::vector<FeatureId> resolve_again;

  for (const Binding& b : out.part.bindings) {
    const bool study = id_number(b.feature) == 0;
    Feature* feature = study ? nullptr : find_feature(out.part, b.feature);
    if (!study && !feature) continue;
    const std::string label = study ? std::string(model("Etude", "Study")) : feature->name;

    std::expected<double, expr::ExprError> value;
    if (auto tree = expr::parse_expression(b.expression)) value = expr::eval_expression(*tree, out.values.values);
    else value = std::unexpected(tree.error());
    // A parameter that failed is missing from the values: its own error (a cycle, a division by zero) is
    // the reason, not that it is unknown.
    if (!value && value.error().kind == expr::ExprErrorKind::UnknownParameter)
      if (const auto failed = out.values.errors.find(value.error().text); failed != out.values.errors.end())
        value = std::unexpected(failed->second);
    if (!value) {
      out.messages.push_back(fmt::format(fmt::runtime(model("{}.{} = {} : {}", "{}.{} = {}: {}")), label, b.field,
                                         b.expression, expr::expression_error_text(value.error())));
      continue;
    }
    if (study) {
      if (double* place = simulation_field(out.part.simulation, b.field)) *place = *value;
      else out.messages.push_back(unknown_field(label, b.field));
      continue;
    }
    const auto current = feature_field_value(feature->kind, b.field);
    if (!set_feature_field(feature->kind, b.field, *value)) {
      out.messages.push_back(unknown_field(label, b.field));
      continue;
    }
    if (std::holds_alternative<feature_kind::Sketch>(feature->kind) && current && std::abs(*value - *current) > 1e-12 &&
        std::find(resolve_again.begin(), resolve_again.end(), feature->id) == resolve_again.end())
      resolve_again.push_back(feature->id);
  }

  for (FeatureId id : resolve_again) {
    Feature* f = find_feature(out.part, id);
    if (auto* s = f ? std::get_if<feature_kind::Sketch>(&f->kind) : nullptr) solve_in_place(s->value.sketch);
  }

  for (const auto& [name, error] : out.values.errors)
    out.messages.push_back(
        fmt::format(fmt::runtime(model("{} : {}", "{}: {}")), name, expr::expression_error_text(error)));
  std::stable_sort(out.messages.begin(), out.messages.end());
  return out;
}

}  // namespace vx::doc
