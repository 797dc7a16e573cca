// The engine code of the records of assembly_records.hpp, compiled once here.
#include "doc-model/records/assembly_records.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::ComponentSource)
VX_RECORD_INSTANTIATE(vx::doc::Transform)
VX_RECORD_INSTANTIATE(vx::doc::Component)
VX_RECORD_INSTANTIATE(vx::doc::MateKind)
VX_RECORD_INSTANTIATE(vx::doc::Mate)
VX_RECORD_INSTANTIATE(vx::doc::Assembly)
