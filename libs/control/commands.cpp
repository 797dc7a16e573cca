/*
 * Filters and searches a list of window commands that the caller passes in, keeping no state of
 * its own. Listing looks for a substring in lower-cased UTF-8 text, while lookup needs the whole
 * id and ignores case for ASCII letters only. Both walk the entries in the given order.
 */
#include "control/commands.hpp"

#include "pennox/i18n/natural_order.hpp"

namespace vx::control {
namespace {

// Independent of the locale; bytes of a multi-byte UTF-8 character pass through unchanged.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ascii_nocase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view workspace_name(CommandWorkspace workspace) {
  switch (workspace) {
    case CommandWorkspace::Solid: return "solid";
    case CommandWorkspace::Surface: return "surface";
    case CommandWorkspace::Form: return "form";
    case CommandWorkspace::Sketch: return "sketch";
    case CommandWorkspace::Assembly: return "assembly";
    case CommandWorkspace::Inspect: return "inspect";
    case CommandWorkspace::Drawing: return "drawing";
    case CommandWorkspace::Render: return "render";
    case CommandWorkspace::Simulation: return "simulation";
  }
  // Reached only by a value outside the enumeration. With no default case, compilers can warn when
  // a new workspace is not handled.
  return "solid";
}

record::Json list_command_entries(std::span<const CommandEntry> entries, std::optional<CommandWorkspace> workspace,
                                  std::optional<std::string_view> search) {
  record::Json out = record::Json::array();
  for (const CommandEntry& entry : entries) {
    if (workspace && entry.workspace != *workspace) continue;
    // Only the entry's side is lower-cased, so a search of "Ext" would find nothing where "ext"
    // matches "Extrude".
    if (search && !search->empty() && i18n::to_lower_utf8(entry.command).find(*search) == std::string::npos &&
        i18n::to_lower_utf8(entry.label).find(*search) == std::string::npos) {
      continue;
    }
    out.push_back(record::Json::object({{"command", entry.command},
                                        {"label", entry.label},
                                        {"workspace", std::string(workspace_name(entry.workspace))},
                                        {"enabled", entry.enabled}}));
  }
  return out;
}

// The pointer refers into the caller's storage and is valid only as long as that is; null means no
// match.
const CommandEntry* find_command_entry(std::span<const CommandEntry> entries, std::string_view id) {
  for (const CommandEntry& entry : entries) {
    if (equal_ascii_nocase(entry.command, id)) return &entry;
  }
  return nullptr;
}

}  // namespace vx::control
