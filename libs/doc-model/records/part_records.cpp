// The engine code of the records of part_records.hpp, compiled once here.
#include "doc-model/records/part_records.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::Parameter)
VX_RECORD_INSTANTIATE(vx::doc::Binding)
VX_RECORD_INSTANTIATE(vx::doc::Material)
VX_RECORD_INSTANTIATE(vx::doc::ColorTarget)
VX_RECORD_INSTANTIATE(vx::doc::BodyColor)
VX_RECORD_INSTANTIATE(vx::doc::MeasureRef)
VX_RECORD_INSTANTIATE(vx::doc::SavedMeasure)
VX_RECORD_INSTANTIATE(vx::doc::PartProperties)
VX_RECORD_INSTANTIATE(vx::doc::Link)
VX_RECORD_INSTANTIATE(vx::doc::Feature)
VX_RECORD_INSTANTIATE(vx::doc::Part)
