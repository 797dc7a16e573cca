// The engine code of the option enums and the shared sum types, compiled once here.
#include "doc-model/records/feature_records_options.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::ExtrudeLimit)
VX_RECORD_INSTANTIATE(vx::doc::RevolveAxis)
VX_RECORD_INSTANTIATE(vx::doc::Primitive)
VX_RECORD_INSTANTIATE(vx::doc::LoftSection)
VX_RECORD_INSTANTIATE(vx::doc::LoftEnd)
