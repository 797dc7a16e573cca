#pragma once
// The active part's surface bodies, each a connected set of the evaluated sheets' faces: its key, its
// name, its faces in the model's numbering and the features that built it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "features/body_rules.hpp"

namespace vx::features {
struct PartEvaluation;
}

namespace vx::app {

struct AppState;

// In the order of their smallest face; empty without an evaluation or without sheets.
std::vector<features::SurfaceBodyRow> surface_table(const AppState& app);

// The same table kept for the tree's frames: made again only when the evaluation or the surfaces' names
// change. The evaluation is watched rather than held: a freed one's address taken by the next would
// otherwise pass for it.
struct SurfaceTableCache {
  std::weak_ptr<const features::PartEvaluation> evaluation;
  std::vector<std::pair<std::string, std::string>> names;
  std::vector<features::SurfaceBodyRow> rows;
};
const std::vector<features::SurfaceBodyRow>& surface_table(const AppState& app, SurfaceTableCache& cache);

// The row whose key hashes to `key`, or null.
const features::SurfaceBodyRow* find_surface(const std::vector<features::SurfaceBodyRow>& rows, std::uint64_t key);

}  // namespace vx::app
