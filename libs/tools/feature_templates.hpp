#pragma once
// The rows of the feature kind catalogue that come from the features of a part: one per feature, in
// history order, with its kind name, its name without the trailing number, and its kind as written in
// the document file.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/document/document.hpp"
#include "record/json.hpp"

namespace vx::tools {

struct FeatureTemplateRow {
  std::string name;      // the kind name
  std::string label;     // the feature's name without its trailing numerals
  std::string category;  // "base"
  record::Json example;  // the kind in its document form
  bool operator==(const FeatureTemplateRow&) const = default;
};

// Every trailing character of general category Number removed (digits, Roman numerals, fractions...);
// nothing else is trimmed.
std::string without_trailing_numerals(std::string_view name);

std::vector<FeatureTemplateRow> feature_template_rows(std::span<const doc::Feature> features);

}  // namespace vx::tools
