/*
 * Walks the reference graph with an explicit stack, so a deeply nested file cannot exhaust the
 * call stack of the check itself. Two type tables tell which references are followed and which
 * place their target again. Depth and occurrences are worked out from the leaves up, once per
 * entity however many others refer to it.
 */
#include "kernel/exchange/iges_references.hpp"

#include <algorithm>

namespace vx::kernel::exchange {

bool iges_followed_type(std::uint32_t type) {
  switch (type) {
    case 102: case 118: case 120: case 122: case 130: case 140: case 141: case 142: case 143: case 144:
    case 180: case 184: case 186: case 308: case 320: case 402: case 408: case 420: case 430: case 510: case 514:
      return true;
    default:
      return false;
  }
}

bool iges_instancing_type(std::uint32_t type, std::uint32_t form) {
  switch (type) {
    case 180: case 184: case 308: case 320: case 408: case 420: case 430: return true;
    case 402: return form == 1 || form == 7 || form == 14 || form == 15;
    default: return false;
  }
}

std::optional<IgesReferenceFault> iges_reference_fault(const IgesReferences& references) {
  using Kind = IgesReferenceFault::Kind;
  const std::size_t n = references.size();
  const auto& first_edge = references.first_edge;
  const auto& edges = references.edges;
  // 0 not seen, 1 on the current path, 2 done; a done entity's depth and occurrences are known.
  std::vector<std::uint8_t> state(n, 0);
  std::vector<std::uint32_t> depth(n, 1);
  std::vector<std::uint64_t> occurrences(n, 1);
  std::vector<std::pair<std::size_t, std::size_t>> path;  // entity, its next edge
  for (std::size_t root = 0; root < n; ++root) {
    if (state[root] != 0) continue;
    state[root] = 1;
    path.emplace_back(root, first_edge[root]);
    while (!path.empty()) {
      auto& [at, next] = path.back();
      if (next < first_edge[at + 1]) {
        // The index moves on before any push, since growing path can leave at and next dangling.
        const std::size_t to = edges[next++].first;
        if (to >= n) continue;
        if (state[to] == 1) return IgesReferenceFault{Kind::Loop, to};
        if (state[to] == 0) {
          state[to] = 1;
          path.emplace_back(to, first_edge[to]);
        }
        continue;
      }
      for (std::size_t e = first_edge[at]; e < first_edge[at + 1]; ++e) {
        const auto [to, instancing] = edges[e];
        if (to >= n) continue;
        depth[at] = std::max(depth[at], depth[to] + 1);
        // Both terms stay at or below the limit plus one, so the sum cannot overflow and a capped
        // value still trips the check below. Two instances of a definition that counts 3 give 1 +
        // 3 + 3 = 7.
        if (instancing) occurrences[at] = std::min(occurrences[at] + occurrences[to], kIgesOccurrenceLimit + 1);
      }
      // A leaf has depth 1, so a chain of 100 entities passes and one of 101 fails.
      if (depth[at] > kIgesNestingLimit) return IgesReferenceFault{Kind::TooDeep, at};
      if (occurrences[at] > kIgesOccurrenceLimit) return IgesReferenceFault{Kind::TooMany, at};
      state[at] = 2;
      path.pop_back();
    }
  }
  return std::nullopt;
}

}  // namespace vx::kernel::exchange
