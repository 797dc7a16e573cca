#pragma once
// Records that jobs and workspaces build over lists: the component entries of an assembly export and the
// evenly spaced samples an import keeps of a long curve (the drawing projection's per-view records are
// the projection job's own: app/drawing/drawing_projection.hpp).
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/part_records.hpp"

namespace vx::app {

struct ExportComponentEntry {
  std::string name;               // the part's
  std::array<double, 3> color{};  // the part's colour, else (0.72, 0.75, 0.80)
  const doc::Component* component = nullptr;
};

// One entry per component that shows a part, in component order; components of sub-assemblies and
// components whose part index lies past `parts` give none.
std::vector<ExportComponentEntry> export_component_entries(std::span<const doc::Component> components,
                                                           std::span<const doc::Part> parts);

// The points at indices i × (n − 1) ÷ count for i from `first` to `last`: with 0 and count, count + 1
// points from the first to the last, spread by index. Empty for a count of 0; indices past the points
// are left out.
template <class Point>
std::vector<Point> even_samples(std::span<const Point> points, std::size_t count, std::size_t first, std::size_t last) {
  std::vector<Point> out;
  if (count == 0 || points.empty()) return out;
  for (std::size_t i = first; i <= last; ++i) {
    const std::size_t at = i * (points.size() - 1) / count;
    if (at >= points.size()) break;
    out.push_back(points[at]);
  }
  return out;
}

}  // namespace vx::app
