#pragma once
// Private to the exchange unit's .cpp files: what a model writer holds.
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <vector>

#include "kernel/exchange/xde_writer.hpp"

namespace vx::kernel::exchange {

struct VextrelXdeWriter::Data {
  Handle(TDocStd_Document) document;
  Handle(XCAFDoc_ShapeTool) shape_tool;
  Handle(XCAFDoc_ColorTool) colour_tool;
  std::vector<TDF_Label> labels;  // every label added, in order: the label index is the position here
  double scale = 1.0;             // applied to geometry and placements as they are added
};

}  // namespace vx::kernel::exchange
