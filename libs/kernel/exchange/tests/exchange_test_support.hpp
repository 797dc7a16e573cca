#pragma once
// Fixtures shared by the exchange tests: a scratch folder, solids, and model files written by the
// kernel's own XDE writer (not ours), so that reading is tested against the kernel's output.
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/model/base/model_shape_impl.hpp"
#include "testing/temp_folder.hpp"

namespace vx::kernel::exchange::testing {

// A scratch folder whose files are named as the exchange calls take them.
class ScratchDir : public vx::testing::TempFolder {
 public:
  std::string file(const std::string& name) const { return (path() / name).string(); }
};

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline TopoDS_Shape box(double x, double y, double z) { return BRepPrimAPI_MakeBox(x, y, z).Shape(); }

inline double volume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

inline int count_of(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind) {
  int n = 0;
  for (TopExp_Explorer it(shape, kind); it.More(); it.Next()) ++n;
  return n;
}

inline void name_label(const TDF_Label& label, const char* name) {
  TDataStd_Name::Set(label, TCollection_ExtendedString(name, Standard_True));
}

inline Handle(TDocStd_Document) kernel_document() {
  Handle(TDocStd_Document) doc = new TDocStd_Document("BinXCAF");
  XCAFDoc_DocumentTool::Set(doc->Main(), false);
  XCAFDoc_DocumentTool::SetLengthUnit(doc, 1.0, UnitsMethods_LengthUnit_Millimeter);
  return doc;
}

inline gp_Trsf translation(double x, double y, double z) {
  gp_Trsf t;
  t.SetTranslation(gp_Vec(x, y, z));
  return t;
}

inline bool kernel_write_step(const Handle(TDocStd_Document)& doc, const std::string& path) {
  STEPCAFControl_Writer writer;
  writer.SetColorMode(true);
  writer.SetNameMode(true);
  return writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
}

inline bool kernel_write_iges(const Handle(TDocStd_Document)& doc, const std::string& path) {
  IGESCAFControl_Writer writer;
  writer.SetColorMode(true);
  writer.SetNameMode(true);
  return writer.Transfer(doc) && writer.Write(path.c_str());
}

// An assembly "Pair" holding the part "Brick" (10 x 20 x 30) twice: once unnamed at the origin, once
// named "right" 100 mm along x. The brick is red.
inline Handle(TDocStd_Document) brick_pair_document() {
  Handle(TDocStd_Document) doc = kernel_document();
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
  Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
  const TDF_Label brick = shapes->AddShape(box(10, 20, 30), false);
  name_label(brick, "Brick");
  colours->SetColor(brick, Quantity_Color(1.0, 0.0, 0.0, Quantity_TOC_sRGB), XCAFDoc_ColorSurf);
  const TDF_Label pair = shapes->NewShape();
  name_label(pair, "Pair");
  shapes->AddComponent(pair, brick, TopLoc_Location(gp_Trsf()));
  const TDF_Label right = shapes->AddComponent(pair, brick, TopLoc_Location(translation(100, 0, 0)));
  name_label(right, "right");
  shapes->UpdateAssemblies();
  return doc;
}

inline model::Shape handle_of(const TopoDS_Shape& shape) { return model::make_shape(shape); }

}  // namespace vx::kernel::exchange::testing
