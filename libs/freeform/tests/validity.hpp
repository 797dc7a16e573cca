#pragma once
// What every edit must keep: indices in range, every vertex used by a face, no face repeating a vertex,
// at most two faces on an edge, and neighbouring faces running their common edge in opposite directions.
#include <map>
#include <string>

#include "freeform/cage.hpp"
#include "freeform/checks.hpp"

namespace vx::freeform::test {

inline std::string cage_problem(const Cage& c) {
  if (const auto r = check_cage(c); !r) return r.error().text().en;
  std::vector<std::uint8_t> used(c.vertices.size(), 0);
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
  for (std::size_t f = 0; f < c.faces.size(); ++f) {
    const auto& loop = c.faces[f];
    if (loop.size() < 3) return "face " + std::to_string(f) + " has fewer than three corners";
    for (std::size_t k = 0; k < loop.size(); ++k) {
      used[loop[k]] = 1;
      for (std::size_t j = k + 1; j < loop.size(); ++j)
        if (loop[j] == loop[k]) return "face " + std::to_string(f) + " repeats a vertex";
      if (++directed[{loop[k], loop[(k + 1) % loop.size()]}] > 1)
        return "edge " + std::to_string(loop[k]) + "-" + std::to_string(loop[(k + 1) % loop.size()]) +
               " runs the same way twice";
    }
  }
  for (std::size_t v = 0; v < used.size(); ++v)
    if (!used[v]) return "vertex " + std::to_string(v) + " is used by no face";
  const CageTopology t = build_cage_topology(c);
  for (std::size_t e = 0; e < t.edges.size(); ++e)
    if (t.edge_faces[e].size() > 2) return "edge " + std::to_string(e) + " has more than two faces";
  return {};
}

}  // namespace vx::freeform::test
