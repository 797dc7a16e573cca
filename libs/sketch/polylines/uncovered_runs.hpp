#pragma once
// The pieces of polylines that no other polyline covers: what a Trim would take away or an Extend add,
// shown before the click.
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

using Polyline2 = std::vector<DVec2>;

// Each polyline resampled to about 160 samples; the runs of at least two samples farther than
// `tolerance` from every segment of `covering`, in input order.
std::vector<Polyline2> uncovered_runs(const std::vector<Polyline2>& polylines, const std::vector<Polyline2>& covering,
                                      double tolerance);

}  // namespace vx::sketch
