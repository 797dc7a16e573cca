// The engine code of the records of sketch3d_records.hpp, compiled once here.
#include "doc-model/records/sketch3d_records.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::Point3d)
VX_RECORD_INSTANTIATE(vx::doc::Helix3d)
VX_RECORD_INSTANTIATE(vx::doc::Curve3d)
VX_RECORD_INSTANTIATE(vx::doc::Constraint3d)
VX_RECORD_INSTANTIATE(vx::doc::Relation3d)
VX_RECORD_INSTANTIATE(vx::doc::Element3d)
VX_RECORD_INSTANTIATE(vx::doc::Projected3d)
VX_RECORD_INSTANTIATE(vx::doc::Direction3d)
VX_RECORD_INSTANTIATE(vx::doc::LinkOp3d)
VX_RECORD_INSTANTIATE(vx::doc::Link3d)
VX_RECORD_INSTANTIATE(vx::doc::Sketch3dFeature)
VX_RECORD_INSTANTIATE(vx::doc::PlaneView)
