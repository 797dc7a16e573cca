#pragma once
// The sketch's points, line midpoints, quadrant points and curve segments in a uniform grid, built once
// per sketch revision, so that snapping and picking look only at what lies near the pointer. Each
// search takes its candidates in the plain scan's order, so it gives the same answer.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/sketch/snap_detail.hpp"

namespace vx::app {

struct SnapIndex {
  // What it was built from.
  std::uint64_t revision = 0;
  std::array<std::size_t, 9> sizes{};
  double default_extent = 0.0;
  SketchSampling sampling;  // the curves' polylines follow it

  // The curves in the scan's order (lines, circles, arcs, splines, ellipses, conics), each with its
  // snap shape; the axes are kept apart, they reach far past any cell.
  std::vector<SnapShape> curves;
  std::vector<std::uint32_t> axes;  // their places in `curves`
  struct Segment {
    std::uint32_t curve = 0;  // place in `curves`
    std::uint32_t k = 0;      // first point of the segment in the curve's polyline
  };
  std::vector<Segment> segments;
  struct Spot {
    sketch::DVec2 at;
    std::uint32_t id = 0;  // point index, line index, or place in `quadrants`
  };
  std::vector<QuadrantHit> quadrants;  // circles then arcs, in index order, each quadrant in turn

  // The grid: cells of `cell` units from (x0, y0), nx by ny; per layer, the cells' entries in CSR form.
  double x0 = 0.0, y0 = 0.0, cell = 1.0;
  std::int64_t nx = 1, ny = 1;
  struct Layer {
    std::vector<std::uint32_t> start;  // nx * ny + 1
    std::vector<std::uint32_t> items;
  };
  enum LayerId : std::size_t { Points, Midpoints, Quadrants, Segments, Circles, LayerCount };
  std::array<Layer, LayerCount> layers;
  std::vector<Spot> points, midpoints;
};

// The index of the editor's sketch at its revision, built when it is missing or stale.
std::shared_ptr<const SnapIndex> snap_index_of(const SketchEditor& editor);

// The entries of a layer whose cells meet the square of half side `r` about `at`, each once, sorted.
std::vector<std::uint32_t> index_query(const SnapIndex& index, SnapIndex::LayerId layer, sketch::DVec2 at, double r);

}  // namespace vx::app
