/*
 * Grows a set of edges along smooth joins by a breadth-first walk over shared vertices. Listed
 * edges seed a queue; each edge taken from it is compared by tangent with its neighbours at both
 * ends, and those that fit are flagged and queued in turn. An edge is flagged when it is queued,
 * so none enters twice and the walk ends even on closed loops.
 */
#include "kernel/model/solid/edge_chain.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <cmath>
#include <deque>

#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {
namespace {

// The edge's unit tangent at the given end vertex; false for a degenerate edge or a vanishing tangent.
bool tangent_at(const TopoDS_Edge& edge, const TopoDS_Vertex& vertex, gp_Dir& tangent) {
  if (BRep_Tool::Degenerated(edge)) return false;
  const BRepAdaptor_Curve curve(edge);
  const gp_Pnt at = BRep_Tool::Pnt(vertex);
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  // The vertex is matched to the nearer end of the curve by position, so the edge's orientation
  // does not matter; a tie goes to the first parameter.
  const double u = curve.Value(first).SquareDistance(at) <= curve.Value(last).SquareDistance(at) ? first : last;
  gp_Pnt p;
  gp_Vec d;
  curve.D1(u, p, d);
  if (d.Magnitude() < 1e-12) return false;
  tangent = gp_Dir(d);
  return true;
}

}  // namespace

void vextrel_edge_chain(const Shape& shape, std::span<const std::int32_t> edges, double angle,
                        std::vector<std::int32_t>& flags) noexcept {
  // Cleared outside the guard, so a failure before the edge map is built leaves an empty list and
  // not the caller's old flags.
  flags.clear();
  kernel_guard([&] {
    const TopoDS_Shape& input = shape_of(shape);
    TopTools_IndexedMapOfShape edge_map;
    TopExp::MapShapes(input, TopAbs_EDGE, edge_map);
    flags.assign(static_cast<std::size_t>(edge_map.Extent()), 0);
    TopTools_IndexedDataMapOfShapeListOfShape vertex_edges;
    TopExp::MapShapesAndUniqueAncestors(input, TopAbs_VERTEX, TopAbs_EDGE, vertex_edges);
    std::deque<int> open;
    for (const std::int32_t e : edges) {
      // Flags count from 0 and the queue holds map indices from 1: edge 4 sets flags[4] and queues
      // 5. An edge listed twice is queued once.
      if (e < 0 || e >= edge_map.Extent() || flags[static_cast<std::size_t>(e)] != 0) continue;
      flags[static_cast<std::size_t>(e)] = 1;
      open.push_back(e + 1);
    }
    while (!open.empty()) {
      const TopoDS_Edge edge = TopoDS::Edge(edge_map(open.front()));
      open.pop_front();
      TopoDS_Vertex ends[2];
      TopExp::Vertices(edge, ends[0], ends[1]);
      for (const TopoDS_Vertex& vertex : ends) {
        if (vertex.IsNull() || !vertex_edges.Contains(vertex)) continue;
        gp_Dir own;
        if (!tangent_at(edge, vertex, own)) continue;
        for (const TopoDS_Shape& other : vertex_edges.FindFromKey(vertex)) {
          const int k = edge_map.FindIndex(other);
          if (k < 1 || flags[static_cast<std::size_t>(k - 1)] != 0) continue;
          gp_Dir theirs;
          if (!tangent_at(TopoDS::Edge(other), vertex, theirs)) continue;
          // Tangents of two edges leaving one vertex point apart when the edges run on smoothly.
          const double between = std::min(own.Angle(theirs), M_PI - own.Angle(theirs));
          // Curve tangents follow the parameter direction, which may run either way, so the angle
          // is folded to at most a right angle. With `angle` 0.1, tangents 3.10 radians apart fold
          // to about 0.04 and the edge joins.
          if (between > angle) continue;
          flags[static_cast<std::size_t>(k - 1)] = 1;
          open.push_back(k);
        }
      }
    }
  });
}

}  // namespace vx::kernel::model
