#include "kernel/model/mesh/hidden_line.hpp"

#include "kernel/model/mesh/display_mesh_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/base/parallel.hpp"
#include "kernel/model/mesh/remesh_kernel.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace vx::kernel::model {
namespace {

using Results = std::array<TopoDS_Shape, 6>;

// The removal on meshes gives one straight edge per projected mesh segment, laid in the view plane: its
// polyline is its two vertices, read without building curves or adaptors for tens of thousands of edges.
void append_segments(const TopoDS_Shape& result, double visible, double kind, std::vector<double>& out,
                     std::size_t& count) {
  if (result.IsNull()) return;
  for (TopExp_Explorer it(result, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    TopoDS_Vertex first, last;
    TopExp::Vertices(edge, first, last);
    if (first.IsNull() || last.IsNull() || BRep_Tool::Degenerated(edge)) continue;
    const gp_Pnt a = BRep_Tool::Pnt(first);
    const gp_Pnt b = BRep_Tool::Pnt(last);
    out.insert(out.end(), {visible, kind, 2.0, a.X(), a.Y(), b.X(), b.Y()});
    ++count;
  }
}

// The exact removal's result edges lie on the view plane as curves in 2D: each is sampled into its own
// polyline, the edges spread over threads and their polylines appended in the results' order.
struct Piece {
  TopoDS_Edge edge;
  std::size_t result = 0;
  std::vector<double> points;
};

// `pieces` is the caller's, kept outside its guard, and comes in empty.
void append_polylines(const Results& results, double deflection, std::vector<Piece>& pieces,
                      std::vector<double>& out, std::size_t& count) {
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (results[i].IsNull()) continue;
    for (TopExp_Explorer it(results[i], TopAbs_EDGE); it.More(); it.Next())
      pieces.push_back({TopoDS::Edge(it.Current()), i, {}});
  }
  // A 3D curve that cannot be built fails the whole projection, as it would for the whole result at once.
  std::atomic<bool> unbuilt = false;
  const auto sample = [&](std::int32_t k) {
    Piece& piece = pieces[static_cast<std::size_t>(k)];
    const TopoDS_Edge& edge = piece.edge;
    if (!kernel_guard([&] { BRepLib::BuildCurve3d(edge); })) {
      unbuilt = true;
      return;
    }
    std::vector<double>& points = piece.points;
    const bool sampled = kernel_guard([&] {
      if (BRep_Tool::Degenerated(edge)) return;
      BRepAdaptor_Curve curve(edge);
      if (curve.GetType() == GeomAbs_Line) {
        for (const double u : {curve.FirstParameter(), curve.LastParameter()}) {
          const gp_Pnt p = curve.Value(u);
          points.insert(points.end(), {p.X(), p.Y()});
        }
        return;
      }
      GCPnts_TangentialDeflection sampler(curve, 0.08, deflection, 2, 1e-9, 1e-7);
      for (int i = 1; i <= sampler.NbPoints(); ++i) {
        const gp_Pnt p = sampler.Value(i);
        points.insert(points.end(), {p.X(), p.Y()});
      }
    });
    if (!sampled) points.clear();
  };
  if (!parallel_for(0, static_cast<std::int32_t>(pieces.size()), sample, 16) || unbuilt)
    Standard_Failure::Raise("projection failed");
  for (const Piece& piece : pieces) {
    if (piece.points.size() < 4) continue;
    const double visible = piece.result < 3 ? 1.0 : 0.0;
    const double kind = static_cast<double>(piece.result % 3);
    out.insert(out.end(), {visible, kind, static_cast<double>(piece.points.size() / 2)});
    out.insert(out.end(), piece.points.begin(), piece.points.end());
    ++count;
  }
}

template <class ToShape>
void take_results(ToShape& to_shape, bool with_hidden, Results& results) {
  results[0] = to_shape.VCompound();
  results[1] = to_shape.Rg1LineVCompound();
  results[2] = to_shape.OutLineVCompound();
  if (!with_hidden) return;
  results[3] = to_shape.HCompound();
  results[4] = to_shape.Rg1LineHCompound();
  results[5] = to_shape.OutLineHCompound();
}

void project_exact(const TopoDS_Shape& shape, const HLRAlgo_Projector& projector, bool with_hidden,
                   Results& results) {
  Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
  algo->Add(shape, 0);
  algo->Projector(projector);
  algo->Update();
  algo->Hide();
  HLRBRep_HLRToShape to_shape(algo);
  take_results(to_shape, with_hidden, results);
}

// The shape whose meshes the removal reads, with matching polygons on every edge between meshed faces.
// `faces` is the caller's, kept outside its guard, and comes in empty.
TopoDS_Shape meshed_for_removal(const TopoDS_Shape& shape, double deflection, std::vector<TopoDS_Face>& faces) {
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) faces.push_back(TopoDS::Face(it.Current()));
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  bool done = false;
  return mesh_with_matching_edges(shape, faces, edge_faces, deflection, done);
}

// The removal reads the faces' triangulations, which other projections and display meshing may be
// rewriting on shared faces: the caller holds the exclusive triangulation lock from meshing to the last read.
void project_on_mesh(const TopoDS_Shape& shape, const HLRAlgo_Projector& projector, bool with_hidden,
                     double deflection, std::vector<TopoDS_Face>& faces, Results& results) {
  const TopoDS_Shape meshed = meshed_for_removal(shape, deflection, faces);
  Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
  algo->Load(meshed);
  algo->Projector(projector);
  algo->Update();
  HLRBRep_PolyHLRToShape to_shape;
  to_shape.Update(algo);
  take_results(to_shape, with_hidden, results);
}

}  // namespace

void vextrel_project(const Shape& shape, std::span<const double> view, bool with_hidden, bool exact,
                     double deflection, std::vector<double>& out, bool& ok) {
  ok = false;
  out.clear();
  if (view.size() < 9) return;
  Results results;
  // A kernel fault jumps back to the guard past every frame in between: the lists live out here.
  std::vector<TopoDS_Face> faces;
  std::vector<Piece> pieces;
  const auto lock_meshes = [&] {
    return exact ? std::unique_lock<std::shared_mutex>() : lock_triangulations_for_writing();
  };
  const bool projected = kernel_guard_holding(lock_meshes, [&] {
    const gp_Ax2 frame(gp_Pnt(view[0], view[1], view[2]), gp_Dir(view[3], view[4], view[5]),
                       gp_Dir(view[6], view[7], view[8]));
    const HLRAlgo_Projector projector(frame);
    const TopoDS_Shape& source = shape_of(shape);
    if (exact) {
      project_exact(source, projector, with_hidden, results);
    } else {
      project_on_mesh(source, projector, with_hidden, deflection, faces, results);
    }
  });
  const bool done = projected && kernel_guard([&] {
    out.push_back(0.0);
    std::size_t count = 0;
    if (exact) {
      append_polylines(results, deflection, pieces, out, count);
    } else {
      for (std::size_t i = 0; i < results.size(); ++i)
        append_segments(results[i], i < 3 ? 1.0 : 0.0, static_cast<double>(i % 3), out, count);
    }
    out[0] = static_cast<double>(count);
  });
  if (!done) {
    out.clear();
    return;
  }
  ok = true;
}

}  // namespace vx::kernel::model
