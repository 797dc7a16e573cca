#pragma once
// The bodies of the active part that the tree's eyes hide, as the part view draws and picks them: the
// hidden bodies' faces and the edges between them leave the view and its picking.
#include <cstdint>
#include <vector>

namespace vx::app {

struct AppState;

struct HiddenBodies {
  std::vector<std::uint32_t> bodies;  // solids by evaluation order, then surface bodies after them; ascending
  std::vector<std::uint32_t> faces;   // ascending, in the model's numbering
  std::vector<std::uint32_t> edges;   // ascending: the model's edges all of whose faces are hidden
  bool operator==(const HiddenBodies&) const = default;
};

// Empty without an evaluated model. A hidden body section hides every body of its part.
HiddenBodies hidden_bodies(const AppState& app);

// Once a frame: the part view's hidden bodies, faces and edges follow the eyes.
void update_hidden_bodies(AppState& app);

}  // namespace vx::app
