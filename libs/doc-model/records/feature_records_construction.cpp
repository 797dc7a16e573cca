// The engine code of the construction geometry, compiled once here.
#include "doc-model/records/feature_records_construction.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::Construction)
