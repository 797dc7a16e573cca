// The engine code of the records of study_records.hpp, compiled once here.
#include "doc-model/records/study_records.hpp"
#include "record/record.hpp"

// Pairs each VX_RECORD_EXTERN line closing the header with its one instantiation; a record type
// added to that list needs a line here too, or code using it has no definition to link to.
VX_RECORD_INSTANTIATE(vx::doc::SimFace)
VX_RECORD_INSTANTIATE(vx::doc::LocalSize)
VX_RECORD_INSTANTIATE(vx::doc::SimMesh)
VX_RECORD_INSTANTIATE(vx::doc::SimMaterial)
VX_RECORD_INSTANTIATE(vx::doc::SupportType)
VX_RECORD_INSTANTIATE(vx::doc::LoadType)
VX_RECORD_INSTANTIATE(vx::doc::SimSupport)
VX_RECORD_INSTANTIATE(vx::doc::SimLoad)
VX_RECORD_INSTANTIATE(vx::doc::SimContact)
VX_RECORD_INSTANTIATE(vx::doc::BodyMaterial)
VX_RECORD_INSTANTIATE(vx::doc::StudyBody)
VX_RECORD_INSTANTIATE(vx::doc::Topology)
VX_RECORD_INSTANTIATE(vx::doc::Simulation)
