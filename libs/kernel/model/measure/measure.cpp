/*
 * Answers questions about a shape: mass properties, the distance between two subshapes, a plane
 * section, a geometric copy and whether two shapes share vertices. Overloads on TopoDS_Shape do
 * the work inside kernel_guard; those on Shape unwrap the caller's object and, except for the
 * vertex test, go through read_shared_shape. Numeric results are flat lists whose positions carry
 * the meaning, so the order of the pushes is the format. A list query that fails returns false
 * with an empty list.
 */
#include "kernel/model/measure/measure_kernel.hpp"

#include "kernel/model/mesh/display_mesh_kernel.hpp"
#include "kernel/model/measure/face_measure_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/mesh/topology_export_kernel.hpp"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

namespace vx::kernel::model {

// A negative area asks for the area to be measured; any other value is written out as given.
// Success yields 32 numbers with or without the volume: volume, area, centre (3), inertia matrix
// by rows (9), principal moments (3), principal axes (9) and box (6).
bool compute_mass_properties(const TopoDS_Shape& shape, double area, bool with_volume, std::vector<double>& out) {
  out.clear();
  bool ok = false;
  // Two flags are needed: a return inside the lambda leaves the guard content, so only ok tells an
  // early exit from a finished run.
  const bool clean = kernel_guard([&] {
    PropertySums sums;
    // The plane-record option stays at its default of false: a volume taken from a plane face's
    // record sets mass and centre but no inertia, which the matrix and principal axes below need.
    if (!properties_by_faces(shape, with_volume, area < 0.0, sums, true)) return;
    if (area < 0.0) area = sums.surface.Mass();
    if (with_volume) {
      out.push_back(sums.volume.Mass());
      out.push_back(area);
      append_xyz(out, sums.volume.CentreOfMass().XYZ());
      const gp_Mat inertia = sums.volume.MatrixOfInertia();
      for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 3; ++col) out.push_back(inertia(row, col));
      const GProp_PrincipalProps principal = sums.volume.PrincipalProperties();
      double i1 = 0.0, i2 = 0.0, i3 = 0.0;
      principal.Moments(i1, i2, i3);
      out.insert(out.end(), {i1, i2, i3});
      append_xyz(out, principal.FirstAxisOfInertia().XYZ());
      append_xyz(out, principal.SecondAxisOfInertia().XYZ());
      append_xyz(out, principal.ThirdAxisOfInertia().XYZ());
    } else {
      out.push_back(0.0);
      out.push_back(area);
      // Zeros for centre, matrix and moments (3 + 9 + 3 = 15), then the unit axes, keep the box at
      // index 26 as in the other branch.
      out.insert(out.end(), 15, 0.0);
      out.insert(out.end(), {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0});
    }
    // Get raises on a void box, so a shape without extent gets six zeros.
    if (sums.box.IsVoid()) {
      out.insert(out.end(), 6, 0.0);
    } else {
      double x0 = 0.0, y0 = 0.0, z0 = 0.0, x1 = 0.0, y1 = 0.0, z1 = 0.0;
      sums.box.Get(x0, y0, z0, x1, y1, z1);
      out.insert(out.end(), {x0, y0, z0, x1, y1, z1});
    }
    ok = true;
  });
  if (!clean || !ok) {
    out.clear();
    return false;
  }
  return true;
}

// Kind 1 is an edge, 2 a vertex, any other value a face. Numbers start at 0 and the kernel's maps
// at 1, so number 11 is key 12, the last edge of a plain box. An edge shared by two faces counts
// once. On false, result is untouched.
bool select_subshape(const TopoDS_Shape& shape, int kind, int number, TopoDS_Shape& result) {
  if (kind == 1) {
    TopTools_IndexedDataMapOfShapeListOfShape edges;
    // Numbers edges face by face, then those outside any face; a plain MapShapes can order them
    // differently when loose edges come first.
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edges);
    if (number < 0 || number >= edges.Extent()) return false;
    result = edges.FindKey(number + 1);
    return true;
  }
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(shape, kind == 2 ? TopAbs_VERTEX : TopAbs_FACE, map);
  if (number < 0 || number >= map.Extent()) return false;
  result = map(number + 1);
  return true;
}

bool subshape_distance(const TopoDS_Shape& shape, int kind_a, int number_a, int kind_b, int number_b,
                       std::vector<double>& out) {
  out.clear();
  bool ok = false;
  const bool clean = kernel_guard([&] {
    TopoDS_Shape a;
    TopoDS_Shape b;
    if (!select_subshape(shape, kind_a, number_a, a) || !select_subshape(shape, kind_b, number_b, b)) return;
    BRepExtrema_DistShapeShape distance(a, b, Extrema_ExtFlag_MINMAX, Extrema_ExtAlgo_Grad);
    // Several pairs of points may be equally close; the first solution is reported, giving seven
    // numbers: distance, point on a, point on b.
    if (!distance.IsDone() || distance.NbSolution() < 1) return;
    out.push_back(distance.Value());
    append_xyz(out, distance.PointOnShape1(1).XYZ());
    append_xyz(out, distance.PointOnShape2(1).XYZ());
    ok = true;
  });
  if (!clean || !ok) {
    out.clear();
    return false;
  }
  return true;
}

bool section_by_plane(const TopoDS_Shape& shape, const double point[3], const double normal[3],
                      std::span<const std::int32_t> numbers, std::vector<double>& out) {
  out.clear();
  bool ok = false;
  const bool clean = kernel_guard([&] {
    TopoDS_Shape target = shape;
    if (!numbers.empty()) {
      TopTools_IndexedMapOfShape faces;
      TopExp::MapShapes(shape, TopAbs_FACE, faces);
      BRep_Builder builder;
      TopoDS_Compound compound;
      builder.MakeCompound(compound);
      for (const std::int32_t n : numbers) {
        // One number out of range fails the whole request instead of cutting the remaining faces.
        if (n < 0 || n >= faces.Extent()) return;
        builder.Add(compound, faces(n + 1));
      }
      target = compound;
    }
    // gp_Dir raises on a zero normal, which the guard turns into a false return.
    const gp_Pln plane(gp_Pnt(point[0], point[1], point[2]), gp_Dir(normal[0], normal[1], normal[2]));
    // The false postpones the computation, so that Approximation is set before Build runs.
    BRepAlgoAPI_Section section(target, plane, false);
    section.Approximation(true);
    section.Build();
    if (!section.IsDone() || section.HasErrors()) return;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(section.Shape(), TopAbs_EDGE, edges);
    // The edge count leads the records; a section that completes without edges is a success
    // holding just 0.
    out.push_back(edges.Extent());
    for (int e = 1; e <= edges.Extent(); ++e) write_edge_record(TopoDS::Edge(edges(e)), -1, -1, out);
    ok = true;
  });
  if (!clean || !ok) {
    out.clear();
    return false;
  }
  return true;
}

TopoDS_Shape duplicate_shape(const TopoDS_Shape& shape, bool& ok) {
  ok = false;
  TopoDS_Shape result = shape;
  kernel_guard([&] {
    // Copies the geometry but not the triangulation, so the duplicate has no mesh.
    BRepBuilderAPI_Copy copy(shape, true, false);
    if (!copy.IsDone()) return;
    result = copy.Shape();
    ok = true;
  });
  if (!ok) result = shape;
  return result;
}

// Compares identity, not position: two separate vertices at the same point count as disjoint. A
// kernel failure answers false, the same as a shared vertex.
bool vertices_disjoint(const TopoDS_Shape& first, const TopoDS_Shape& second) {
  bool disjoint = false;
  kernel_guard([&] {
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(first, TopAbs_VERTEX, vertices);
    for (TopExp_Explorer it(second, TopAbs_VERTEX); it.More(); it.Next())
      if (vertices.Contains(it.Current())) return;
    disjoint = true;
  });
  return disjoint;
}

// The public entries read the caller's shapes, whose faces and edges display meshing may be updating
// (the boxes, for one, start from the faces' stored triangulations).

bool compute_mass_properties(const Shape& shape, double area, bool with_volume, std::vector<double>& out) {
  bool ok = false;
  if (!read_shared_shape([&] { ok = compute_mass_properties(shape_of(shape), area, with_volume, out); })) ok = false;
  // If the read fails before the inner call clears the list, the caller's old values would
  // otherwise remain.
  if (!ok) out.clear();
  return ok;
}

bool subshape_distance(const Shape& shape, int kind_a, int number_a, int kind_b, int number_b,
                       std::vector<double>& out) {
  bool ok = false;
  if (!read_shared_shape([&] { ok = subshape_distance(shape_of(shape), kind_a, number_a, kind_b, number_b, out); }))
    ok = false;
  if (!ok) out.clear();
  return ok;
}

bool section_by_plane(const Shape& shape, const std::array<double, 3>& point, const std::array<double, 3>& normal,
                      std::span<const std::int32_t> numbers, std::vector<double>& out) {
  bool ok = false;
  if (!read_shared_shape([&] { ok = section_by_plane(shape_of(shape), point.data(), normal.data(), numbers, out); }))
    ok = false;
  if (!ok) out.clear();
  return ok;
}

Shape duplicate_shape(const Shape& shape, bool& ok) {
  ok = false;
  Shape result;
  // When the copy itself fails, result wraps the input shape, so callers must test ok.
  if (!read_shared_shape([&] { result = make_shape(duplicate_shape(shape_of(shape), ok)); })) ok = false;
  return result;
}

bool vertices_disjoint(const Shape& first, const Shape& second) {
  return vertices_disjoint(shape_of(first), shape_of(second));
}

}  // namespace vx::kernel::model
