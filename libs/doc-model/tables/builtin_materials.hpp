#pragma once
// The structural materials offered for a part, with their densities.
#include <vector>

#include "doc-model/records/part_records.hpp"

namespace vx::doc {

// A fresh list of the 15 built-in materials; their names are the same in both languages.
std::vector<Material> builtin_materials();

}  // namespace vx::doc
