#pragma once
// What the assembly pane and inspector show, without drawing: the sources a component can be made of,
// each component's row and its remaining freedom.
#include <optional>
#include <string>
#include <vector>

#include "doc-model/document/document.hpp"

namespace vx::app {

struct AppState;

// Whether assembly `outer` is `inner` or holds it at any depth; a cycle in a damaged file ends the walk.
bool assembly_contains(const doc::Document& document, std::size_t outer, std::size_t inner);

struct InsertCandidate {
  doc::ComponentSource source;
  std::string name;
};
// Every part, then every other assembly that does not hold the active one.
std::vector<InsertCandidate> insert_candidates(const AppState& app);

// "fixe" / "fixed" for a grounded component, else the joint its freedom names after the last solve
// ("plan" / "planar", ...); empty when no solve knows it.
std::string component_joint_text(const AppState& app, doc::ComponentId id);
// "inclus" / "included" (or "lie" / "linked" for a part from a file), " · " and the joint text.
std::string component_row_detail(const AppState& app, const doc::Component& component);

}  // namespace vx::app
