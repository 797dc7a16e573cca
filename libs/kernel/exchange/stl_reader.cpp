#include "kernel/exchange/stl_reader.hpp"

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <RWStl_Reader.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::exchange {

namespace {

// The nodes and triangles the kernel's STL reader hands over, equal nodes already merged.
class TriangleCollector : public RWStl_Reader {
 public:
  std::vector<gp_XYZ> nodes;
  std::vector<std::array<Standard_Integer, 3>> triangles;
  bool out_of_range = false;

  Standard_Integer AddNode(const gp_XYZ& point) override {
    for (const double x : {point.X(), point.Y(), point.Z()})
      if (!(std::abs(x) <= kStlCoordinateLimit)) out_of_range = true;
    nodes.push_back(point);
    return static_cast<Standard_Integer>(nodes.size() - 1);
  }
  void AddTriangle(Standard_Integer a, Standard_Integer b, Standard_Integer c) override {
    triangles.push_back({a, b, c});
  }
};

// Reads the file as the layout says, never as the kernel's own guess: a binary file whose header starts
// with "solid" is not read as text, a text that does not start with it is not read at all.
bool read_triangles(const std::string& path, const StlFileLayout& layout, TriangleCollector& into) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return false;
  if (layout.layout == StlLayout::Binary) return into.ReadBinary(stream, Message_ProgressRange());
  if (layout.layout != StlLayout::Ascii) return false;
  Standard_ReadLineBuffer buffer(1 << 16);
  // The kernel's text reader hands its number parser a last line that lacks a line end without a
  // terminating zero, and reads past it: such a file is read from memory with the line end added.
  char last = '\n';
  if (layout.bytes > 0) {
    stream.seekg(static_cast<std::streamoff>(layout.bytes) - 1);
    stream.get(last);
    stream.seekg(0);
  }
  if (!stream) return false;
  if (last == '\n') return into.ReadAscii(stream, buffer, static_cast<std::streamoff>(layout.bytes), Message_ProgressRange());
  std::string text(static_cast<std::size_t>(layout.bytes), '\0');
  if (!stream.read(text.data(), static_cast<std::streamsize>(text.size()))) return false;
  text.push_back('\n');
  std::istringstream memory(std::move(text));
  return into.ReadAscii(memory, buffer, static_cast<std::streamoff>(layout.bytes) + 1, Message_ProgressRange());
}

// One planar face per triangle over vertices shared by node; degenerate triangles are left out.
TopoDS_Shape triangle_faces(const TriangleCollector& mesh) {
  BRep_Builder builder;
  TopoDS_Compound faces;
  builder.MakeCompound(faces);
  std::vector<TopoDS_Vertex> vertices(mesh.nodes.size());
  const auto vertex = [&](Standard_Integer index) -> const TopoDS_Vertex& {
    TopoDS_Vertex& v = vertices[static_cast<std::size_t>(index)];
    if (v.IsNull()) builder.MakeVertex(v, gp_Pnt(mesh.nodes[static_cast<std::size_t>(index)]), Precision::Confusion());
    return v;
  };
  for (const auto& t : mesh.triangles) {
    bool in_range = true;
    for (const Standard_Integer index : t) {
      if (index < 0 || static_cast<std::size_t>(index) >= mesh.nodes.size()) in_range = false;
    }
    if (!in_range || t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    const gp_XYZ& p0 = mesh.nodes[static_cast<std::size_t>(t[0])];
    const gp_XYZ normal = (mesh.nodes[static_cast<std::size_t>(t[1])] - p0)
                              .Crossed(mesh.nodes[static_cast<std::size_t>(t[2])] - p0);
    if (normal.SquareModulus() <= Precision::SquareConfusion()) continue;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (int k = 0; k < 3; ++k) {
      BRepBuilderAPI_MakeEdge edge(vertex(t[static_cast<std::size_t>(k)]), vertex(t[static_cast<std::size_t>((k + 1) % 3)]));
      if (!edge.IsDone()) {
        wire.Nullify();
        break;
      }
      builder.Add(wire, edge.Edge());
    }
    if (wire.IsNull()) continue;
    wire.Closed(true);
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp_Pnt(p0), gp_Dir(normal)), Precision::Confusion());
    builder.Add(face, wire);
    builder.Add(faces, face);
  }
  return faces;
}

// A solid bounded by the shell, turned outward when the mesh was wound inward; null when the kernel
// cannot make one.
TopoDS_Shape solid_of(const TopoDS_Shell& shell) {
  BRepBuilderAPI_MakeSolid maker(shell);
  if (!maker.IsDone()) return {};
  TopoDS_Solid solid = maker.Solid();
  BRepLib::OrientClosedSolid(solid);
  return solid;
}

// Each closed shell of a sewn compound bounds its own solid: disjoint meshes are separate bodies,
// never one solid with several outer shells. Shells that do not close stay shells.
TopoDS_Shape solids_of(const TopoDS_Shape& sewn) {
  if (sewn.ShapeType() == TopAbs_SHELL) {
    const TopoDS_Shape solid = solid_of(TopoDS::Shell(sewn));
    return solid.IsNull() ? sewn : solid;
  }
  if (sewn.ShapeType() != TopAbs_COMPOUND) return sewn;
  TopoDS_Compound result;
  BRep_Builder builder;
  builder.MakeCompound(result);
  int shells = 0;
  for (TopExp_Explorer it(sewn, TopAbs_SHELL); it.More(); it.Next()) {
    const TopoDS_Shell& shell = TopoDS::Shell(it.Current());
    ++shells;
    const TopoDS_Shape solid = BRep_Tool::IsClosed(shell) ? solid_of(shell) : TopoDS_Shape();
    builder.Add(result, solid.IsNull() ? TopoDS_Shape(shell) : solid);
  }
  for (TopExp_Explorer it(sewn, TopAbs_FACE, TopAbs_SHELL); it.More(); it.Next()) {
    builder.Add(result, it.Current());
  }
  if (shells == 0) return sewn;
  if (shells == 1 && TopExp_Explorer(result, TopAbs_FACE, TopAbs_SHELL).More() == 0) {
    return TopoDS_Iterator(result).Value();
  }
  return result;
}

}  // namespace

model::Shape read_stl_solid(std::string_view path_view, double sewing_tolerance, bool& ok,
                            StlFileLayout& layout) noexcept {
  ok = false;
  model::Shape result;
  const std::string path(path_view);
  layout = stl_file_layout(path);
  if (layout.layout != StlLayout::Binary && layout.layout != StlLayout::Ascii) return result;
  model::kernel_guard([&] {
    Handle(TriangleCollector) mesh = new TriangleCollector();
    // A corner that is not a number stalls the kernel's sewing, and astronomic ones fault its face
    // merging: such a file is unreadable.
    if (!read_triangles(path, layout, *mesh) || mesh->triangles.empty() || mesh->out_of_range) return;
    const TopoDS_Shape triangles = triangle_faces(*mesh);
    if (TopoDS_Iterator(triangles).More() == 0) return;
    BRepBuilderAPI_Sewing sewing(sewing_tolerance, true, true, true, false);
    sewing.Add(triangles);
    sewing.Perform();
    TopoDS_Shape shape = solids_of(sewing.SewedShape());
    ShapeUpgrade_UnifySameDomain unify(shape, true, true, false);
    unify.Build();
    if (!unify.Shape().IsNull()) shape = unify.Shape();
    result = model::make_shape(shape);
    ok = true;
  });
  if (!ok) result.reset();
  return result;
}

model::Shape read_stl_solid(std::string_view path, double sewing_tolerance, bool& ok) noexcept {
  StlFileLayout layout;
  return read_stl_solid(path, sewing_tolerance, ok, layout);
}

}  // namespace vx::kernel::exchange
