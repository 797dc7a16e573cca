#pragma once
// Private to the exchange unit's .cpp files: what a model reader holds after a read.
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/exchange/xde_reader.hpp"

namespace vx::kernel::exchange {

struct XdeBody {
  TopoDS_Shape shape;  // the part in its own coordinates
  std::string name;
  bool has_colour = false;
  double red = 0.0, green = 0.0, blue = 0.0;  // non-linear sRGB
};

struct XdeInstance {
  std::int32_t parent = -1;  // -1 for a root
  std::int32_t body = -1;    // -1 for an assembly
  std::string name;
  gp_Trsf placement;  // relative to the parent
};

struct VextrelXdeReader::Data {
  Handle(TDocStd_Document) document;
  Handle(XCAFDoc_ShapeTool) shape_tool;
  Handle(XCAFDoc_ColorTool) colour_tool;
  bool parallel_repair = false;
  double precision = 1e-6;
  std::vector<XdeBody> bodies;
  std::vector<XdeInstance> instances;
  std::map<std::string, std::int32_t> body_index_by_label;
  TopoDS_Shape model_shape;
};

// Appends the free-edge polylines of a shape: count, then per edge its curve kind, closed flag, point
// count and points. Kernel work into the caller's list only, so it may run under the guard.
void free_edge_polylines(const TopoDS_Shape& shape, std::vector<double>& out);

}  // namespace vx::kernel::exchange
