/*
 * Copies what the kind catalogue needs out of a span of features into rows that own their text; a
 * kind that occurs twice gives two rows here.
 */
#include "tools/feature_templates.hpp"

#include "control/feature_kinds.hpp"
#include "doc-model/records/app_values.hpp"
#include "expr/chars.hpp"

namespace vx::tools {

std::string without_trailing_numerals(std::string_view name) {
  // A space before the number stays: "Box 12" gives "Box ".
  return std::string(name.substr(0, expr::detail::trailing_numeric_start(name)));
}

std::vector<FeatureTemplateRow> feature_template_rows(std::span<const doc::Feature> features) {
  std::vector<FeatureTemplateRow> rows;
  rows.reserve(features.size());
  for (const doc::Feature& f : features) {
    rows.push_back({control::feature_kind_name(f.kind), without_trailing_numerals(f.name), "base",
                    doc::feature_kind_to_value_app(f.kind)});
  }
  return rows;
}

}  // namespace vx::tools
