// The engine code of the solid feature payloads from form to combine, compiled once here.
#include "doc-model/records/feature_records_solid.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::FormFeature)
VX_RECORD_INSTANTIATE(vx::doc::RibFeature)
VX_RECORD_INSTANTIATE(vx::doc::EmbossFeature)
VX_RECORD_INSTANTIATE(vx::doc::DeleteFaceFeature)
VX_RECORD_INSTANTIATE(vx::doc::SweepFeature)
VX_RECORD_INSTANTIATE(vx::doc::LoftFeature)
VX_RECORD_INSTANTIATE(vx::doc::PipeFeature)
VX_RECORD_INSTANTIATE(vx::doc::CoilFeature)
VX_RECORD_INSTANTIATE(vx::doc::HoleStandard)
VX_RECORD_INSTANTIATE(vx::doc::HoleFeature)
VX_RECORD_INSTANTIATE(vx::doc::RemoveBodyFeature)
VX_RECORD_INSTANTIATE(vx::doc::CombineFeature)
