/*
 * Translates the bridge's (kind, index) history pairs into face origins. The rule decides what a
 * kind means: kind 2 is a profile element for a sweep but an edge for a blend. The list form keeps
 * one origin per pair, in order.
 */
#include "kernel/adapter/origins.hpp"

namespace vx::kernel::adapter {

FaceOrigin map_origin(OriginRule rule, kernel::bridge::HistoryPair pair) {
  using T = FaceOriginTag;
  // Tested before the cast below, which would turn -1 into a huge unsigned index.
  if (pair.kind < 0 || pair.index < 0) return {T::NoSource, 0};
  const auto index = static_cast<std::uint64_t>(pair.index);
  const auto with = [&](T tag) { return FaceOrigin{tag, index}; };
  switch (rule) {
    case OriginRule::SolidSweep:
      // Index 0 is the start cap and any other the end cap: {3, 1} gives {EndCap, 1}.
      if (pair.kind == 3) return with(pair.index == 0 ? T::StartCap : T::EndCap);
      if (pair.kind == 2) return with(T::FromProfile);
      break;
    case OriginRule::Boolean:
      if (pair.kind == 0) return with(T::FromBody);
      if (pair.kind == 1) return with(T::FromTool);
      break;
    case OriginRule::Body:
      if (pair.kind == 0) return with(T::FromBody);
      break;
    case OriginRule::BodyAndProfile:
      if (pair.kind == 0) return with(T::FromBody);
      if (pair.kind == 2) return with(T::FromProfile);
      break;
    case OriginRule::Blend:
      if (pair.kind == 0) return with(T::FromBody);
      if (pair.kind == 2) return with(T::FromEdge);
      break;
    case OriginRule::Shell:
      if (pair.kind == 0) return with(T::FromBody);
      if (pair.kind == 2) return with(T::FromOffset);
      break;
    case OriginRule::ProfileOnly:
      if (pair.kind == 2) return with(T::FromProfile);
      break;
  }
  // A kind the rule does not list keeps its index, so Boolean with {2, 5} gives {NoSource, 5},
  // unequal to the {NoSource, 0} of a negative pair.
  return {T::NoSource, index};
}

std::vector<FaceOrigin> map_origins(OriginRule rule, std::span<const kernel::bridge::HistoryPair> history) {
  std::vector<FaceOrigin> origins;
  origins.reserve(history.size());
  for (const auto& pair : history) origins.push_back(map_origin(rule, pair));
  return origins;
}

}  // namespace vx::kernel::adapter
