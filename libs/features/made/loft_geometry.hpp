#pragma once
// The loft's geometry before the kernel sews it: sections made of corresponding point groups, the
// interpolation grid between them, grids along a centerline in moving frames, grids bent onto rails,
// and the free boundary chains of a loft body.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "features/texts.hpp"
#include "features/topology.hpp"
#include "kernel/traits/profile_input.hpp"

namespace vx::features {

using LoftGrid = kernel::traits::PatchGrid;

struct PreparedSection {
  std::vector<std::vector<Point3>> groups;                     // the same number of points in every group
  std::optional<std::vector<std::vector<Point3>>> directions;  // parallel to the groups
  bool closed = false;
  bool operator==(const PreparedSection&) const = default;
};

struct EdgePiece {
  std::vector<Point3> points;
  std::uint64_t edge = 0;
};
struct ChainedPoint {
  Point3 point;
  std::uint64_t edge = 0;
  bool operator==(const ChainedPoint&) const = default;
};

Outcome<std::vector<ChainedPoint>> chain_section_edges(std::vector<EdgePiece> pieces);
std::vector<std::size_t> outline_corners(const std::vector<Point3>& points, bool closed);
std::vector<std::vector<std::size_t>> split_outline(std::size_t n, bool closed,
                                                    const std::vector<std::size_t>& corners);
std::vector<Point3> resample_polyline(const std::vector<Point3>& polyline, std::size_t m);
PreparedSection align_section(const PreparedSection& previous, const PreparedSection& section);

// One grid per group: 12 rows a span, the last section's row once at the end.
std::vector<LoftGrid> loft_grid(const std::vector<PreparedSection>& sections, const doc::LoftEnd& start,
                                const doc::LoftEnd& end, bool ruled, bool closed);

std::vector<double> polyline_lengths(const std::vector<Point3>& polyline);
struct NearestOnPolyline {
  double parameter = 0;
  double distance = 0;
};
NearestOnPolyline nearest_on_polyline(const std::vector<Point3>& polyline, const std::vector<double>& lengths,
                                      Point3 q);
Point3 point_at_length(const std::vector<Point3>& polyline, const std::vector<double>& lengths, double u);
struct SectionCentre {
  Point3 centre;
  double radius = 0;
};
SectionCentre section_centre(const std::vector<std::vector<Point3>>& groups);
bool rail_is_centerline(const std::vector<PreparedSection>& sections, const std::vector<Point3>& rail);
Outcome<std::vector<LoftGrid>> centerline_grid(const std::vector<PreparedSection>& sections,
                                               const std::vector<Point3>& centerline, const doc::LoftEnd& start,
                                               const doc::LoftEnd& end, bool ruled);

// Moves the grids so that each rail's column runs on the rail.
Outcome<std::monostate> apply_rails(std::vector<LoftGrid>& grids, const std::vector<PreparedSection>& sections,
                                    const std::vector<std::vector<Point3>>& rails, bool closed);

// Of the edges in [first, end), those bounding exactly one face, ascending.
std::vector<std::size_t> free_edges(const std::vector<TopologyEdge>& edges, std::size_t first, std::size_t end);
// The listed edges grouped into chains that meet end to end, in the order of their first members.
std::vector<std::vector<std::size_t>> edge_chains(const std::vector<TopologyEdge>& edges,
                                                  const std::vector<std::size_t>& listed);

}  // namespace vx::features
