#pragma once
// What a geometric reference names: the faces and features that the dependency analysis of
// features follows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

// The id in a name such as "F12" or "F12_face3": the digits right after a leading "F"; nothing when
// there are none or the number does not fit in 32 bits.
std::optional<std::uint32_t> feature_id_of_name(std::string_view name);

// Append the face names and the feature ids that the reference names.
void collect_reference_names(const PlaneRef& ref, std::vector<std::string>& faces, std::vector<std::uint32_t>& ids);
void collect_reference_names(const AxisRef& ref, std::vector<std::string>& faces, std::vector<std::uint32_t>& ids);
void collect_reference_names(const PointRef& ref, std::vector<std::string>& faces, std::vector<std::uint32_t>& ids);

}  // namespace vx::doc
