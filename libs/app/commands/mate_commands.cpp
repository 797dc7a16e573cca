/*
 * Lists the joint commands with their labels in the current language, all sharing one enabled
 * state.
 */
#include "app/commands/mate_commands.hpp"

#include <fmt/format.h>

#include "app/assembly/assembly_actions.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

std::vector<MateCommandEntry> mate_command_entries(const AppState& app) {
  namespace mk = doc::mate_kind;
  // Counted once for the whole list: one or three picked elements disable every entry. The list is
  // a snapshot, to be built again when the picks change.
  const bool enabled = current_mate_refs(app).size() == 2;
  const doc::MateKind kinds[] = {mk::Coincident{}, mk::Align{},    mk::Coaxial{},       mk::Distance{0},
                                 mk::Angle{0},     mk::Parallel{}, mk::Perpendicular{}, mk::Tangent{}};
  std::vector<MateCommandEntry> out;
  for (const doc::MateKind& kind : kinds)
    out.push_back({app_command::Mate{kind}, fmt::format("{} {}", i18n::ui("Contrainte", "Joint"), mate_kind_name(kind)),
                   enabled});
  return out;
}

}  // namespace vx::app
