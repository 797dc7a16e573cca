#pragma once
// Records that jobs and workspaces build over lists: the component entries of an assembly export, the
// per-view results of a drawing projection and the evenly spaced samples an import keeps of a long curve.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "kernel/adapter/adapter_sections.hpp"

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

using ViewCurves = std::vector<kernel::adapter::ProjectedPolyline>;

// One drawing view's projection and the key it is cached under; the text says why there is none.
struct ViewProjectionResult {
  io::ProjectionKey key;
  std::variant<ViewCurves, std::string> projection;
};

// One result per (view, outcome) pair, as many as the shorter list: the outcome's curves, or for a
// worker that failed or gave nothing "projection impossible" / "projection failed".
std::vector<ViewProjectionResult> view_projection_records(std::span<const io::ViewProjectionSetup> views,
                                                          std::span<const std::optional<ViewCurves>> outcomes);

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
