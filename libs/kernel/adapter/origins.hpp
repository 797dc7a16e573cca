#pragma once
// The provenance of each face of a modelling result, by which the feature evaluation names faces.
#include <cstdint>
#include <span>
#include <vector>

#include "kernel/bridge/shape.hpp"

namespace vx::kernel::adapter {

enum class FaceOriginTag : std::uint8_t {
  FromBody,     // body face `index`
  FromTool,     // face `index` of the second operand
  FromProfile,  // generated from element `index` of the operation's profile, path or cutting input
  FromEdge,     // generated from the edge at position `index` of the operation's edge list
  FromOffset,   // offset of body face `index`
  StartCap,
  EndCap,
  NoSource,
};

struct FaceOrigin {
  FaceOriginTag tag = FaceOriginTag::NoSource;
  std::uint64_t index = 0;
  bool operator==(const FaceOrigin&) const = default;
};

struct ShapeWithOrigins {
  kernel::bridge::ShapeHandle shape;
  std::vector<FaceOrigin> origins;  // one per result face, in the result's face order
};

// How an operation reads the (source kind, source index) pairs of its history.
enum class OriginRule : std::uint8_t { SolidSweep, Boolean, Body, BodyAndProfile, Blend, Shell, ProfileOnly };

FaceOrigin map_origin(OriginRule rule, kernel::bridge::HistoryPair pair);
std::vector<FaceOrigin> map_origins(OriginRule rule, std::span<const kernel::bridge::HistoryPair> history);

}  // namespace vx::kernel::adapter
