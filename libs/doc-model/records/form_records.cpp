// The engine code of the records of form_records.hpp, compiled once here.
#include "doc-model/records/form_records.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::Symmetry)
VX_RECORD_INSTANTIATE(vx::doc::Cage)
