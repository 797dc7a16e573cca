#pragma once
// The record engine's side of the conversions that saving and opening go through, as far as the
// records have their descriptors: parts (the stubs of linked parts, the parts brought in from linked
// documents) and links. The document, journal and envelope conversions join them in DocumentCodec once
// the assembly, drawing and render records are described.
#include <optional>

#include <nlohmann/json.hpp>

#include "doc-model/records/part_records.hpp"

namespace vx::persist {

nlohmann::json record_part_to_value(const doc::Part& part);
// From an object or an array of its two fields; none for anything else, null included.
std::optional<doc::Link> record_link_from_value(const nlohmann::json& value);

}  // namespace vx::persist
