#include "kernel/model/mesh/flat_face_mesh_kernel.hpp"

#include "kernel/model/mesh/polygon_triangulation.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace vx::kernel::model {
namespace {

// Faces with more edges than this are checked for repeated edges through a map.
constexpr int kLinearScanEdges = 24;

bool rigid(const TopLoc_Location& location) {
  return location.IsIdentity() || std::abs(location.Transformation().ScaleFactor() - 1.0) < 1e-12;
}

// The face's plane in model space; false for any other surface.
bool model_plane(const TopoDS_Face& face, gp_Pln& plane) {
  TopLoc_Location location;
  Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
  if (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) surface = trimmed->BasisSurface();
  const auto flat = Handle(Geom_Plane)::DownCast(surface);
  if (flat.IsNull() || !rigid(location)) return false;
  plane = flat->Pln();
  if (!location.IsIdentity()) plane.Transform(location.Transformation());
  return true;
}

// The edge's line in model space and its parameter range; false for any other curve.
bool model_line(const TopoDS_Edge& edge, gp_Lin& line, double& first, double& last) {
  if (BRep_Tool::Degenerated(edge)) return false;
  TopLoc_Location location;
  Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
  if (const auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve)) curve = trimmed->BasisCurve();
  const auto straight = Handle(Geom_Line)::DownCast(curve);
  if (straight.IsNull() || !rigid(location) || !(last > first)) return false;
  line = straight->Lin();
  if (!location.IsIdentity()) line.Transform(location.Transformation());
  return true;
}

// Each edge once, straight; the caller checked the plane.
bool straight_edges_once(const TopoDS_Face& face) {
  std::vector<TopoDS_Shape> seen;
  TopTools_MapOfShape seen_many;
  int edges = 0;
  for (TopoDS_Iterator wires(face); wires.More(); wires.Next()) {
    // An internal or external wire or edge is no boundary: a closed one would read as a hole.
    const auto bounding = [](const TopoDS_Shape& s) {
      return s.Orientation() == TopAbs_FORWARD || s.Orientation() == TopAbs_REVERSED;
    };
    if (wires.Value().ShapeType() != TopAbs_WIRE || !bounding(wires.Value())) return false;
    for (TopoDS_Iterator it(wires.Value()); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_EDGE || !bounding(it.Value())) return false;
      const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
      gp_Lin line;
      double first = 0, last = 0;
      if (!model_line(edge, line, first, last)) return false;
      if (++edges <= kLinearScanEdges) {
        for (const TopoDS_Shape& other : seen)
          if (other.IsSame(edge)) return false;
        seen.push_back(edge);
        if (edges == kLinearScanEdges)
          for (const TopoDS_Shape& s : seen) seen_many.Add(s);
      } else if (!seen_many.Add(edge)) {
        return false;
      }
    }
  }
  return edges >= 3;
}

struct EdgeRun {
  TopoDS_Edge edge;
  TopoDS_Vertex start, end;  // in the wire's direction
  std::vector<gp_Pnt> points;  // along the edge's own direction, ends included
  std::vector<double> parameters;
};

// The nodes the edge already has on a meshed face across it, else its two end vertices. Faces in
// `renewed` are about to be meshed anew and are passed over.
void edge_nodes(const TopoDS_Face& face, const TopoDS_Edge& edge, const gp_Lin& line, double first, double last,
                const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces, const TopTools_MapOfShape* renewed,
                EdgeRun& run) {
  if (const int at = edge_faces.FindIndex(edge); at != 0) {
    for (const TopoDS_Shape& other : edge_faces(at)) {
      if (other.IsSame(face) || (renewed != nullptr && renewed->Contains(other))) continue;
      TopLoc_Location location;
      const Handle(Poly_Triangulation)& tri = BRep_Tool::Triangulation(TopoDS::Face(other), location);
      if (tri.IsNull() || tri->NbTriangles() == 0) continue;
      const Handle(Poly_PolygonOnTriangulation)& polygon = BRep_Tool::PolygonOnTriangulation(edge, tri, location);
      if (polygon.IsNull() || polygon->NbNodes() < 2) continue;
      const gp_Trsf move = location.Transformation();
      const int count = polygon->NbNodes();
      bool inside = true;
      for (int k = 1; k <= count && inside; ++k) inside = polygon->Node(k) >= 1 && polygon->Node(k) <= tri->NbNodes();
      if (!inside) continue;
      for (int k = 1; k <= count; ++k) {
        const gp_Pnt p = tri->Node(polygon->Node(k)).Transformed(move);
        run.points.push_back(p);
        run.parameters.push_back(polygon->HasParameters() ? polygon->Parameter(k)
                                                          : gp_Vec(line.Location(), p).Dot(gp_Vec(line.Direction())));
      }
      // Along the edge's own direction, whichever way the other face stored it.
      if (run.parameters.front() > run.parameters.back()) {
        std::reverse(run.points.begin(), run.points.end());
        std::reverse(run.parameters.begin(), run.parameters.end());
      }
      return;
    }
  }
  TopoDS_Vertex from, to;
  TopExp::Vertices(edge, from, to);
  if (from.IsNull() || to.IsNull()) return;
  run.points = {BRep_Tool::Pnt(from), BRep_Tool::Pnt(to)};
  run.parameters = {first, last};
}

// The wire's edges end to end, starting from its first; false when they do not close up.
bool chain(std::vector<EdgeRun>& runs) {
  for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
    if (runs[k].end.IsSame(runs[k + 1].start)) continue;
    std::size_t next = k + 2;
    while (next < runs.size() && !runs[k].end.IsSame(runs[next].start)) ++next;
    if (next == runs.size()) return false;
    std::swap(runs[k + 1], runs[next]);
  }
  return !runs.empty() && runs.back().end.IsSame(runs.front().start);
}

struct Ring {
  std::vector<EdgeRun> runs;
};

// A face's triangulation and its edges' polygons on it, worked out before anything is stored, so that
// faces can work theirs out side by side.
struct FlatFaceMesh {
  Handle(Poly_Triangulation) triangulation;
  std::vector<std::pair<TopoDS_Edge, Handle(Poly_PolygonOnTriangulation)>> polygons;
};

bool plan_flat_face(const TopoDS_Face& face, const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces,
                    const TopTools_MapOfShape* renewed, FlatFaceMesh& out) {
  gp_Pln plane;
  if (!model_plane(face, plane) || !straight_edges_once(face)) return false;
  const TopLoc_Location& placed = face.Location();
  if (!rigid(placed)) return false;

  // The boundary, wire by wire, as runs of nodes along each edge.
  std::vector<Ring> rings;
  for (TopoDS_Iterator wires(face.Oriented(TopAbs_FORWARD)); wires.More(); wires.Next()) {
    Ring ring;
    for (TopoDS_Iterator it(wires.Value()); it.More(); it.Next()) {
      EdgeRun run;
      run.edge = TopoDS::Edge(it.Value());
      gp_Lin line;
      double first = 0, last = 0;
      if (!model_line(run.edge, line, first, last)) return false;
      TopExp::Vertices(run.edge, run.start, run.end, true);
      if (run.start.IsNull() || run.end.IsNull() || run.start.IsSame(run.end)) return false;
      edge_nodes(face, run.edge, line, first, last, edge_faces, renewed, run);
      if (run.points.size() < 2) return false;
      ring.runs.push_back(std::move(run));
    }
    if (!chain(ring.runs)) return false;
    rings.push_back(std::move(ring));
  }

  // Nodes: each run without its last point, which starts the next run.
  std::vector<gp_Pnt> nodes;
  std::vector<PlanePoint> flat;
  std::vector<std::int32_t> ring_ends;
  const gp_Pnt origin = plane.Location();
  const gp_Vec x_axis(plane.Position().XDirection()), y_axis(plane.Position().YDirection());
  for (const Ring& ring : rings) {
    for (const EdgeRun& run : ring.runs) {
      const bool reversed = run.edge.Orientation() == TopAbs_REVERSED;
      const std::size_t n = run.points.size();
      for (std::size_t k = 0; k + 1 < n; ++k) {
        const gp_Pnt& p = run.points[reversed ? n - 1 - k : k];
        nodes.push_back(p);
        const gp_Vec d(origin, p);
        flat.push_back({d.Dot(x_axis), d.Dot(y_axis)});
      }
    }
    ring_ends.push_back(static_cast<std::int32_t>(nodes.size()));
  }

  std::vector<std::int32_t> triangles;
  if (!triangulate_polygon(flat, ring_ends, triangles)) return false;

  // Stored in the face's own frame, as the mesher does, normals along the plane's (u, v) orientation.
  const gp_Trsf to_face = placed.IsIdentity() ? gp_Trsf() : placed.Transformation().Inverted();
  const auto node_count = static_cast<int>(nodes.size());
  const auto triangle_count = static_cast<int>(triangles.size() / 3);
  Handle(Poly_Triangulation) tri = new Poly_Triangulation(node_count, triangle_count, true, true);
  const gp_Dir normal = gp_Dir(x_axis.Crossed(y_axis)).Transformed(to_face);
  for (int i = 0; i < node_count; ++i) {
    tri->SetNode(i + 1, placed.IsIdentity() ? nodes[i] : nodes[i].Transformed(to_face));
    tri->SetUVNode(i + 1, gp_Pnt2d(flat[i].x, flat[i].y));
    tri->SetNormal(i + 1, normal);
  }
  for (int t = 0; t < triangle_count; ++t)
    tri->SetTriangle(t + 1, Poly_Triangle(triangles[3 * t] + 1, triangles[3 * t + 1] + 1, triangles[3 * t + 2] + 1));
  tri->Deflection(0.0);

  out.triangulation = tri;
  out.polygons.reserve(nodes.size());
  std::int32_t base = 0;
  for (const Ring& ring : rings) {
    const std::int32_t ring_size = ring_ends[&ring - rings.data()] - base;
    std::int32_t at = 0;  // the run's first node within the ring
    for (const EdgeRun& run : ring.runs) {
      const bool reversed = run.edge.Orientation() == TopAbs_REVERSED;
      const auto n = static_cast<int>(run.points.size());
      Handle(Poly_PolygonOnTriangulation) polygon = new Poly_PolygonOnTriangulation(n, true);
      for (int k = 0; k < n; ++k) {
        // Along the wire the run covers nodes at .. at + n - 1, the last one wrapping to the ring's start.
        const int along = reversed ? n - 1 - k : k;
        polygon->SetNode(k + 1, base + (at + along) % ring_size + 1);
        polygon->SetParameter(k + 1, run.parameters[k]);
      }
      polygon->Deflection(0.0);
      out.polygons.emplace_back(run.edge, polygon);
      at += n - 1;
    }
    base += ring_size;
  }
  return true;
}

void store_flat_face(const TopoDS_Face& face, const FlatFaceMesh& mesh) {
  BRep_Builder builder;
  TopLoc_Location old_location;
  const Handle(Poly_Triangulation) old = BRep_Tool::Triangulation(face, old_location);
  for (const auto& [edge, polygon] : mesh.polygons) {
    if (!old.IsNull()) builder.UpdateEdge(edge, Handle(Poly_PolygonOnTriangulation)(), old, old_location);
    builder.UpdateEdge(edge, polygon, mesh.triangulation, face.Location());
  }
  builder.UpdateFace(face, mesh.triangulation);
}

}  // namespace

bool is_flat_polygon_face(const TopoDS_Face& face) {
  gp_Pln plane;
  return model_plane(face, plane) && straight_edges_once(face);
}

bool mesh_flat_polygon_face(const TopoDS_Face& face, const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces) {
  FlatFaceMesh mesh;
  if (!plan_flat_face(face, edge_faces, nullptr, mesh)) return false;
  store_flat_face(face, mesh);
  return true;
}

std::vector<std::uint8_t> mesh_flat_polygon_faces(const std::vector<TopoDS_Face>& faces,
                                                  const TopTools_IndexedDataMapOfShapeListOfShape& edge_faces) {
  std::vector<std::uint8_t> planned(faces.size(), 0);
  if (faces.empty()) return planned;
  TopTools_MapOfShape renewed;
  for (const TopoDS_Face& face : faces) renewed.Add(face);
  std::vector<FlatFaceMesh> meshes(faces.size());
  auto item = [&](std::int32_t f) {
    bool fits = false;
    if (kernel_guard([&] { fits = plan_flat_face(faces[f], edge_faces, &renewed, meshes[f]); }) && fits) planned[f] = 1;
  };
  // Every item has run even when a worker failed to start; the calling thread took its share.
  (void)parallel_for(0, static_cast<std::int32_t>(faces.size()), item, 8, kShortSerialStart);
  for (std::size_t f = 0; f < faces.size(); ++f)
    if (planned[f] != 0) store_flat_face(faces[f], meshes[f]);
  return planned;
}

}  // namespace vx::kernel::model
