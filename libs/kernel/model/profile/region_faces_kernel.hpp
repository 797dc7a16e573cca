#pragma once
// Private to the kernel libraries' .cpp files: planar faces from region records of a curve stream, with
// the origin of every edge they hold. All functions raise kernel failures on error.
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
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

// The edge itself, or the four quarter edges of a closed B-spline edge.
std::vector<TopoDS_Edge> split_closed_bspline_edge(const TopoDS_Edge& edge);

// The point at the middle of the edge's parameter range, location included.
gp_Pnt edge_midpoint(const TopoDS_Edge& edge);

// The curve index of the origin nearest to the edge's midpoint and closer than 1e-4 (the earlier one
// between equal distances), or -1.
std::int32_t edge_curve_index(const TopoDS_Edge& edge, const std::vector<EdgeOrigin>& origins);

// The same rule for a point already computed.
std::int32_t nearest_curve_index(const gp_Pnt& midpoint, const std::vector<EdgeOrigin>& origins);

}  // namespace vx::kernel::model
