/*
 * Turns commands into their text ids, wraps them as button entries, and finds entries by id or by
 * typed query.
 */
#include "app/commands/app_command.hpp"

#include <algorithm>
#include <utility>

#include "pennox/i18n/search_text.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::app::AppCommand)

namespace vx::app {

std::string command_id(const AppCommand& command) { return record::text_form(command); }

ToolEntry tool_entry(AppCommand command, std::string_view icon, std::string label, std::uint8_t category) {
  // The initializers run in order, so `name` and `label` copy the text before `short_label` moves
  // it away.
  ToolEntry entry{.command = std::move(command),
                  .id = {},
                  .name = label,
                  .label = label,
                  .short_label = std::move(label),
                  .icon = icon,
                  .description = {},
                  .overlay = std::nullopt,
                  .enabled = true,
                  .category = category};
  // Read from the entry, because the `command` parameter has been moved from by now.
  entry.id = command_id(entry.command);
  return entry;
}

std::optional<ToolEntry> find_command_entry(std::span<const ToolEntry> entries, std::string_view id) {
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const ToolEntry& e) { return e.id == id; });
  if (it == entries.end()) return std::nullopt;
  return *it;
}

bool command_matches_query(const ToolEntry& entry, std::string_view query, std::optional<std::uint8_t> category) {
  // With no category chosen the first operand is false, and the optional is never dereferenced.
  if (query.empty()) return category && entry.category == *category;
  return i18n::search_matches(entry.name, query);
}

}  // namespace vx::app
