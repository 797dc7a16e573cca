/*
 * Copies a shape, meshes the copy and flattens faces, node chains and edges into one list of
 * doubles. The copy is made under a shared lock on the triangulations; meshing and writing then
 * work on private data without it. Chains name edges by their 0-based position in the same map
 * that later orders the edge records, so both parts must use one map. Counts precede the data they
 * describe, and a failure empties the whole list.
 */
#include "kernel/model/mesh/discrete_brep_kernel.hpp"

#include "kernel/model/mesh/display_mesh_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <shared_mutex>

namespace vx::kernel::model {
namespace {

// A missing vertex still takes three numbers, which keeps each edge record at seven.
void append_vertex(std::vector<double>& out, const TopoDS_Vertex& vertex) {
  if (vertex.IsNull()) out.insert(out.end(), {0.0, 0.0, 0.0});
  else append_xyz(out, BRep_Tool::Pnt(vertex).XYZ());
}

// The nodes one edge passes through in a face's triangulation, 0-based. `edge` stays -1 if the map
// does not know the edge, as FindIndex then returns 0.
struct Chain {
  int edge = -1;
  std::vector<int> nodes;
};

// `chains` is the caller's, kept outside its guard; it is refilled for each face.
void write_face_block(const TopoDS_Face& face, const TopTools_IndexedDataMapOfShapeListOfShape& edge_map,
                      std::vector<Chain>& chains, std::vector<double>& out) {
  chains.clear();
  TopLoc_Location location;
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
  if (tri.IsNull()) {
    out.insert(out.end(), {0.0, 0.0, 0.0, 0.0});
    return;
  }
  // The chains are gathered before anything is written because their count goes into the header. A
  // seam edge is met twice, once per orientation, and gives two chains; the edge is taken from the
  // explorer rather than the map because its orientation selects which of the seam's two polygons
  // is returned.
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    Chain chain;
    chain.edge = edge_map.FindIndex(edge) - 1;
    const Handle(Poly_PolygonOnTriangulation)& polygon = BRep_Tool::PolygonOnTriangulation(edge, tri, location);
    if (!polygon.IsNull()) {
      const TColStd_Array1OfInteger& nodes = polygon->Nodes();
      for (int k = nodes.Lower(); k <= nodes.Upper(); ++k) chain.nodes.push_back(nodes(k) - 1);
    }
    // An edge without a polygon is kept as a chain of zero nodes, so that the count matches the
    // edges visited.
    chains.push_back(std::move(chain));
  }

  const int node_count = tri->NbNodes();
  const int triangle_count = tri->NbTriangles();
  const bool has_uv = tri->HasUVNodes();
  const bool reversed = face.Orientation() == TopAbs_REVERSED;
  out.insert(out.end(), {double(node_count), double(triangle_count), double(chains.size()), has_uv ? 1.0 : 0.0});
  // Nodes are stored in the triangulation's local frame; the face's location brings them into
  // model space.
  const gp_Trsf trsf = location.Transformation();
  for (int i = 1; i <= node_count; ++i) append_xyz(out, tri->Node(i).Transformed(trsf).XYZ());
  if (has_uv) {
    for (int i = 1; i <= node_count; ++i) {
      const gp_Pnt2d uv = tri->UVNode(i);
      out.push_back(uv.X());
      out.push_back(uv.Y());
    }
    // The face adaptor already evaluates in model space (it carries the face's location).
    BRepAdaptor_Surface surface(face, false);
    // A second pass over the nodes, since the stream holds all the UV pairs before the first
    // normal.
    for (int i = 1; i <= node_count; ++i) {
      // Values that are undefined, or whose evaluation fails, stay zero. The inner guard confines
      // a failure to its node, and four numbers are written regardless.
      double values[4] = {0.0, 0.0, 0.0, 0.0};
      kernel_guard([&] {
        const gp_Pnt2d uv = tri->UVNode(i);
        BRepLProp_SLProps props(surface, uv.X(), uv.Y(), 2, 1e-9);
        if (props.IsNormalDefined()) {
          gp_Dir n = props.Normal();
          if (reversed) n.Reverse();
          values[0] = n.X();
          values[1] = n.Y();
          values[2] = n.Z();
        }
        // The larger magnitude of the two principal curvatures: -0.5 and 0.2 give 0.5. It has no
        // sign, so a reversed face needs no correction.
        if (props.IsCurvatureDefined())
          values[3] = std::max(std::abs(props.MinCurvature()), std::abs(props.MaxCurvature()));
      });
      out.insert(out.end(), std::begin(values), std::end(values));
    }
  }
  for (int t = 1; t <= triangle_count; ++t) {
    int a = 0, b = 0, c = 0;
    tri->Triangle(t).Get(a, b, c);
    // Swapping two corners turns the winding to agree with the reversed normals: nodes 1, 2, 3 are
    // written as 0, 2, 1.
    if (reversed) std::swap(b, c);
    out.insert(out.end(), {double(a - 1), double(b - 1), double(c - 1)});
  }
  for (const Chain& chain : chains) {
    out.push_back(chain.edge);
    out.push_back(static_cast<double>(chain.nodes.size()));
    for (const int node : chain.nodes) out.push_back(node);
  }
}

}  // namespace

bool export_discrete_brep(const TopoDS_Shape& shape, double deflection, double angle, std::vector<double>& out) {
  out.clear();
  // The copy is the one step that reads the caller's shape, which display meshing may be updating.
  TopoDS_Shape meshed;
  const bool copied = kernel_guard_holding([] { return std::shared_lock(triangulation_mutex()); }, [&] {
    // Geometry is copied and triangulations are not, so the mesher starts from nothing and writes
    // only to the copy.
    BRepBuilderAPI_Copy copy(shape, true, false);
    // Raising inside the guard turns an unfinished copy into `copied` being false, and the meshing
    // below is then skipped.
    if (!copy.IsDone()) Standard_Failure::Raise("copy not done");
    meshed = copy.Shape();
  });
  // A kernel fault jumps back to the guard past every frame in between: the faces' chains live out here.
  std::vector<Chain> chains;
  const bool ok = copied && kernel_guard([&] {
    IMeshTools_Parameters parameters;
    parameters.Deflection = deflection;
    parameters.Angle = angle;
    parameters.InParallel = true;
    BRepMesh_IncrementalMesh mesher(meshed, parameters);
    if (!mesher.IsDone()) Standard_Failure::Raise("mesher not done");

    TopTools_IndexedMapOfShape face_map;
    TopExp::MapShapes(meshed, TopAbs_FACE, face_map);
    TopTools_IndexedDataMapOfShapeListOfShape edge_map;
    TopExp::MapShapesAndAncestors(meshed, TopAbs_EDGE, TopAbs_FACE, edge_map);
    out.push_back(face_map.Extent());
    for (int f = 1; f <= face_map.Extent(); ++f) write_face_block(TopoDS::Face(face_map(f)), edge_map, chains, out);
    out.push_back(edge_map.Extent());
    for (int e = 1; e <= edge_map.Extent(); ++e) {
      const TopoDS_Edge& edge = TopoDS::Edge(edge_map.FindKey(e));
      TopoDS_Vertex first;
      TopoDS_Vertex last;
      // Leaves a vertex null where the edge has none at that end; append_vertex then writes zeros.
      TopExp::Vertices(edge, first, last);
      out.push_back(BRep_Tool::Degenerated(edge) ? 1.0 : 0.0);
      append_vertex(out, first);
      append_vertex(out, last);
    }
  });
  // A failure midway leaves part of the stream behind, whose leading counts would promise data
  // that never follows.
  if (!ok) out.clear();
  return ok;
}

bool export_discrete_brep(const Shape& shape, double deflection, double angle, std::vector<double>& out) {
  return export_discrete_brep(shape_of(shape), deflection, angle, out);
}

}  // namespace vx::kernel::model
