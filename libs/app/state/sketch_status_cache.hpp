#pragma once
// The feature panel's memory of the last sketch it solved: a sketch is solved again only when it
// changes, not every frame.
#include <cstdint>
#include <optional>
#include <string>

#include "doc-model/records/reference_records.hpp"

namespace vx::app {

struct SketchStatusCache {
  std::optional<std::string> key;  // none: empty
  doc::FeatureId feature{};
  std::uint64_t dof = 0;
  bool conflicting = false;
  std::uint64_t solves = 0;  // how many times the panel solved, for the callers that watch it
};

}  // namespace vx::app
