/*
 * Adapts the record engine to parts and links, dropping the engine's error so that a failed read
 * is just empty.
 */
#include "persist/record_codec.hpp"

#include "record/record.hpp"

namespace vx::persist {

nlohmann::json record_part_to_value(const doc::Part& part) { return record::to_value(part); }

std::optional<doc::Link> record_link_from_value(const nlohmann::json& value) {
  auto link = record::from_value<doc::Link>(value);
  if (!link) return std::nullopt;
  return std::move(*link);
}

}  // namespace vx::persist
