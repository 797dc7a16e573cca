// The engine code of the drawing views' records, compiled once here: the rest of drawing_records.hpp is
// compiled in drawing_records.cpp.
#include "doc-model/records/drawing_records.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::DrawingSource)
VX_RECORD_INSTANTIATE(vx::doc::ViewKind)
VX_RECORD_INSTANTIATE(vx::doc::ViewBreak)
VX_RECORD_INSTANTIATE(vx::doc::AxisEnd)
VX_RECORD_INSTANTIATE(vx::doc::MarkEnd)
VX_RECORD_INSTANTIATE(vx::doc::DrawingView)
