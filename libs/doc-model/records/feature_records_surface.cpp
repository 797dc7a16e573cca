// The engine code of the surface operations, compiled once here.
#include "doc-model/records/feature_records_surface.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::SurfaceOp)
