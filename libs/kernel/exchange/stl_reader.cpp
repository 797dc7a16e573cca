#include "kernel/exchange/stl_reader.hpp"

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <StlAPI_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>

#include <string>

#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::exchange {

namespace {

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

model::Shape read_stl_solid(std::string_view path_view, double sewing_tolerance, bool& ok) noexcept {
  ok = false;
  model::Shape result;
  model::kernel_guard([&] {
    const std::string path(path_view);
    TopoDS_Shape triangles;
    StlAPI_Reader reader;
    if (!reader.Read(triangles, path.c_str()) || triangles.IsNull()) return;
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

}  // namespace vx::kernel::exchange
