// The engine code of the undo steps that change one part, compiled apart from the other steps and the
// envelope to keep each object quick to build.
#include "persist/journal_records.hpp"

#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::step::AddFeature)
VX_RECORD_INSTANTIATE(vx::doc::step::RemoveFeature)
VX_RECORD_INSTANTIATE(vx::doc::step::MoveFeature)
VX_RECORD_INSTANTIATE(vx::doc::step::ReplaceFeature)
VX_RECORD_INSTANTIATE(vx::doc::step::ReplacePart)
VX_RECORD_INSTANTIATE(vx::doc::step::SetParameters)
VX_RECORD_INSTANTIATE(vx::doc::step::SetBindings)
