#pragma once
// Private to the kernel libraries' .cpp files: planar faces from region records of a curve stream, with
// the origin of every edge they hold. All functions raise kernel failures on error.
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kernel/model/profile/curve_stream.hpp"

namespace vx::kernel::model {

// One edge put into a face: the edge, its midpoint and the curve record (index in the stream) it came
// from.
struct EdgeOrigin {
  TopoDS_Edge edge;
  gp_Pnt midpoint;
  std::int32_t curve_index = -1;
};

// Reads one region record and builds its face. Appends one origin per edge to `origins` and adds the
// number of curve records read to `curve_counter`; both may already be extended when it raises
// ("region without loop", "wire failed", "face failed", or the stream's own failures).
TopoDS_Face build_region_faces(CurveStreamReader& reader, std::vector<EdgeOrigin>& origins,
                               std::int32_t& curve_counter);

// The wire the kernel's wire maker builds from `edges` added one by one, built in time linear in their
// number when the edges come in their order along the loop (each joined to the end of the one before,
// the last closing onto the first); other edge sets go to the wire maker itself. Raises "wire failed"
// where the wire maker fails.
TopoDS_Wire wire_of_ordered_edges(const std::vector<TopoDS_Edge>& edges);

// Stores on every edge of every planar face of `shape` its curve on that face's plane. The kernel keeps
// no such curve for an edge put on a plane and projects it again at each query (face bounds, meshing,
// area and volume integrals); stored once, every later reader finds it. The curves are the projections
// those queries would make, so meshes, measures and face records stay the same.
void store_plane_pcurves(const TopoDS_Shape& shape);

// The edge itself, or the four quarter edges of a closed B-spline edge.
std::vector<TopoDS_Edge> split_closed_bspline_edge(const TopoDS_Edge& edge);

// The point at the middle of the edge's parameter range, location included.
gp_Pnt edge_midpoint(const TopoDS_Edge& edge);

// The curve index of the origin nearest to the edge's midpoint and closer than 1e-4 (the earlier one
// between equal distances), or -1.
std::int32_t edge_curve_index(const TopoDS_Edge& edge, const std::vector<EdgeOrigin>& origins);

// The same rule for a point already computed.
std::int32_t nearest_curve_index(const gp_Pnt& midpoint, const std::vector<EdgeOrigin>& origins);

// The same rule again over origins put once in cells as wide as the matching distance: a point is only
// compared with the origins of the 27 cells around it, so matching every edge of a profile of many
// segments stays linear in their number.
class OriginGrid {
 public:
  explicit OriginGrid(const std::vector<EdgeOrigin>& origins);
  std::int32_t nearest_curve_index(const gp_Pnt& midpoint) const;
  std::int32_t edge_curve_index(const TopoDS_Edge& edge) const;

 private:
  struct Cell {
    std::int64_t x, y, z;
    bool operator==(const Cell&) const = default;
  };
  struct CellHash {
    std::size_t operator()(const Cell& c) const noexcept;
  };
  static std::optional<Cell> cell_of(const gp_Pnt& p);
  void consider(std::size_t at, const gp_Pnt& midpoint, double& best, std::size_t& found) const;

  const std::vector<EdgeOrigin>& origins_;
  std::unordered_map<Cell, std::vector<std::size_t>, CellHash> cells_;
  std::vector<std::size_t> outside_;  // midpoints too far out (or not finite) for a cell: always compared
};

}  // namespace vx::kernel::model
