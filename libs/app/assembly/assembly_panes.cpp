#include "app/assembly/assembly_panes.hpp"

#include <algorithm>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/state/app_state.hpp"
#include "assembly/joints.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

bool assembly_contains(const doc::Document& document, std::size_t outer, std::size_t inner) {
  std::vector<std::size_t> stack{outer};
  std::vector<bool> seen(document.assemblies.size(), false);
  while (!stack.empty()) {
    const std::size_t a = stack.back();
    stack.pop_back();
    if (a == inner) return true;
    if (a >= document.assemblies.size() || seen[a]) continue;
    seen[a] = true;
    for (const doc::Component& c : document.assemblies[a].components)
      if (const auto* sub = std::get_if<doc::component_source::Assembly>(&c.source)) stack.push_back(sub->value);
  }
  return false;
}

std::vector<InsertCandidate> insert_candidates(const AppState& app) {
  std::vector<InsertCandidate> out;
  const doc::Document& d = *app.document;
  for (std::size_t p = 0; p < d.parts.size(); ++p) out.push_back({doc::component_source::Part{p}, d.parts[p].name});
  for (std::size_t a = 0; a < d.assemblies.size(); ++a)
    if (a != app.active_assembly && !assembly_contains(d, a, app.active_assembly))
      out.push_back({doc::component_source::Assembly{a}, d.assemblies[a].name});
  return out;
}

std::string component_joint_text(const AppState& app, doc::ComponentId id) {
  const doc::Document& d = *app.document;
  if (app.active_assembly < d.assemblies.size())
    for (const doc::Component& c : d.assemblies[app.active_assembly].components)
      if (c.id == id && c.grounded) return std::string(i18n::ui("fixe", "fixed"));
  if (const auto& solve = app.assembly->last_solve)
    for (const auto& [component, joint] : solve->joints)
      if (component == id) return assembly::joint_label(joint);
  return {};
}

std::string component_row_detail(const AppState& app, const doc::Component& component) {
  bool linked = false;
  if (const auto* part = std::get_if<doc::component_source::Part>(&component.source))
    linked = part->value < app.document->parts.size() && app.document->parts[part->value].link.has_value();
  std::string out(linked ? i18n::ui("lie", "linked") : i18n::ui("inclus", "included"));
  const std::string joint = component_joint_text(app, component.id);
  if (!joint.empty()) out += " · " + joint;
  return out;
}

}  // namespace vx::app
