#pragma once
// The active part's features gathered by what the frames look for, kept between frames: the tree, the
// view's sketch and construction overlays and the measure's frames walk these few positions instead of
// every feature of a long history.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/view/view_state.hpp"

namespace vx::app {

struct AppState;

struct PartFeatureTable {
  ProfileSketches profiles;
  std::vector<std::size_t> sketches;       // positions of the 2D and 3D sketches, in order
  std::vector<std::size_t> constructions;  // positions of the construction features, in order
  bool operator==(const PartFeatureTable&) const = default;
};
PartFeatureTable part_feature_table(const doc::Part& part);

// The table with what it was made from: made again only when the history, the document or the active
// part moves on.
struct KeptPartTable {
  std::uint64_t revision = 0, document_key = 0;
  std::size_t part = 0, features = 0;
  const void* feature_data = nullptr;
  bool made = false;
  std::uint64_t builds = 0;  // how many times the table was made
  PartFeatureTable table;
};
// Empty without an active part.
const PartFeatureTable& kept_part_table(const AppState& app, KeptPartTable& kept);

}  // namespace vx::app
