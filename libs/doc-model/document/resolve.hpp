#pragma once
// The effective form of a part: parameters evaluated, every binding written into the field it
// drives, sketches whose dimensions changed solved again, and one message per failure.
#include <expected>
#include <string>
#include <vector>

#include "doc-model/document/document.hpp"
#include "doc-model/document/edit_error.hpp"
#include "expr/parameters.hpp"

namespace vx::doc {

struct ResolvedPart {
  Part part;                          // a copy of the stored part; the stored part never changes
  std::vector<std::string> messages;  // sorted by bytes, in the language of the moment
  expr::ParameterValues values;
};

expr::ParameterValues global_parameter_values(const Document& document);
// Callers pass indices from documents and tools: one that names no part is PartNotFound.
std::expected<expr::ParameterValues, FeatureOrderError> part_parameter_values(const Document& document, Index part);
std::expected<ResolvedPart, FeatureOrderError> resolve_part(const Document& document, Index part);

}  // namespace vx::doc
