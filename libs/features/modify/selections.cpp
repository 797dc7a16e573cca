/*
 * Derives index lists, moved polylines and face names from a body or from plain lists, keeping no
 * state between calls. The face check at the end is the costly one, since it runs a trial removal
 * for each face.
 */
#include "features/modify/selections.hpp"

#include <algorithm>

#include "features/bodies.hpp"
#include "features/kind_hooks.hpp"

namespace vx::features {

std::vector<std::size_t> unmarked_edges(const BodyTopology& topology, std::size_t first, std::size_t last) {
  std::vector<std::size_t> out;
  // Lets a caller pass a large `last` to mean up to the end; a `first` past the end gives an empty
  // list.
  last = std::min(last, topology.edges.size());
  for (std::size_t e = first; e < last; ++e) {
    if (!topology.edges[e].degenerate) out.push_back(e);
  }
  return out;
}

std::vector<std::size_t> positions_not_in(std::size_t first, std::size_t last, const std::vector<std::size_t>& sorted) {
  std::vector<std::size_t> out;
  for (std::size_t i = first; i < last; ++i) {
    // The binary search needs `sorted` in ascending order. For [2, 6) and {3, 5} the result is 2,
    // 4.
    if (!std::binary_search(sorted.begin(), sorted.end(), i)) out.push_back(i);
  }
  return out;
}

std::vector<std::vector<Point3>> offset_polylines(const std::vector<std::vector<Point3>>& points,
                                                  const std::vector<std::vector<Point3>>& vectors, std::size_t first,
                                                  std::size_t last, double distance) {
  std::vector<std::vector<Point3>> out;
  last = std::min({last, points.size(), vectors.size()});
  for (std::size_t s = first; s < last; ++s) {
    const std::size_t n = std::min(points[s].size(), vectors[s].size());
    std::vector<Point3> line;
    line.reserve(n);
    for (std::size_t i = 0; i < n; ++i) line.push_back(points[s][i] + vectors[s][i] * distance);
    out.push_back(std::move(line));
  }
  return out;
}

Outcome<std::vector<std::string>> faces_not_deletable_alone(const BodyData& body,
                                                            const std::vector<std::uint64_t>& faces) {
  std::vector<std::string> names;
  const auto name_of = [&](std::uint64_t f) {
    return f < body.topology.names.size() ? body.topology.names[f] : std::string();
  };
  // A single face is named without a trial, so the answer holds only if the caller already knows
  // its removal fails.
  if (faces.size() == 1) return std::vector<std::string>{name_of(faces[0])};
  for (const std::uint64_t f : faces) {
    const std::uint64_t one[] = {f};
    // Each trial starts from the unchanged body, so faces that can only go together are all named.
    if (std::holds_alternative<face_removal::NotRemoved>(remove_faces(body, one))) names.push_back(name_of(f));
  }
  return names;
}

}  // namespace vx::features
