// The engine code of the records of drawing_records.hpp, compiled once here.
#include "doc-model/records/drawing_records.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::DrawingSource)
VX_RECORD_INSTANTIATE(vx::doc::ViewKind)
VX_RECORD_INSTANTIATE(vx::doc::AnnotationKind)
VX_RECORD_INSTANTIATE(vx::doc::DimTarget)
VX_RECORD_INSTANTIATE(vx::doc::ViewBreak)
VX_RECORD_INSTANTIATE(vx::doc::AxisEnd)
VX_RECORD_INSTANTIATE(vx::doc::MarkEnd)
VX_RECORD_INSTANTIATE(vx::doc::DrawingView)
VX_RECORD_INSTANTIATE(vx::doc::Annotation)
VX_RECORD_INSTANTIATE(vx::doc::DimRef)
VX_RECORD_INSTANTIATE(vx::doc::Dimension)
VX_RECORD_INSTANTIATE(vx::doc::ItemNumber)
VX_RECORD_INSTANTIATE(vx::doc::PartsList)
VX_RECORD_INSTANTIATE(vx::doc::TitleBlock)
VX_RECORD_INSTANTIATE(vx::doc::Sheet)
VX_RECORD_INSTANTIATE(vx::doc::Drawing)
