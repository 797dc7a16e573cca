#pragma once
// One picked element of the evaluated model, as the views hold it and as a rebuild restores it.
#include <cstdint>

namespace vx::tessellate {

// Kind 0 a face, 1 an edge, with its index in the part's naming data.
struct ModelPick {
  std::uint32_t kind = 0;
  std::uint32_t index = 0;
  bool operator==(const ModelPick&) const = default;
};
inline constexpr std::uint32_t kFacePick = 0;
inline constexpr std::uint32_t kEdgePick = 1;

}  // namespace vx::tessellate
