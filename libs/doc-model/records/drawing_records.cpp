// The engine code of the drawing records other than the views' (drawing_records_views.cpp), compiled once here.
#include "doc-model/records/drawing_records.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::AnnotationKind)
VX_RECORD_INSTANTIATE(vx::doc::DimTarget)
VX_RECORD_INSTANTIATE(vx::doc::Annotation)
VX_RECORD_INSTANTIATE(vx::doc::DimRef)
VX_RECORD_INSTANTIATE(vx::doc::Dimension)
VX_RECORD_INSTANTIATE(vx::doc::ItemNumber)
VX_RECORD_INSTANTIATE(vx::doc::PartsList)
VX_RECORD_INSTANTIATE(vx::doc::TitleBlock)
VX_RECORD_INSTANTIATE(vx::doc::Sheet)
VX_RECORD_INSTANTIATE(vx::doc::Drawing)
