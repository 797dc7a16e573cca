// The engine code of the undo steps that change the document outside its parts, and of the journal
// entries that hold any step.
#include "persist/journal_records.hpp"

#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::step::ReplaceAssembly)
VX_RECORD_INSTANTIATE(vx::doc::step::ReplaceDocument)
VX_RECORD_INSTANTIATE(vx::doc::step::ReplaceDrawing)
VX_RECORD_INSTANTIATE(vx::doc::step::SetAppearance)
VX_RECORD_INSTANTIATE(vx::doc::step::SetRender)
VX_RECORD_INSTANTIATE(vx::doc::step::SetAppearances)
VX_RECORD_INSTANTIATE(vx::doc::step::RenameItem)
VX_RECORD_INSTANTIATE(vx::doc::step::ChangedPart)
VX_RECORD_INSTANTIATE(vx::doc::step::ChangedAssembly)
VX_RECORD_INSTANTIATE(vx::doc::step::ChangedDrawing)
VX_RECORD_INSTANTIATE(vx::doc::step::DocumentChange)
VX_RECORD_INSTANTIATE(vx::doc::step::ChangeDocument)
VX_RECORD_INSTANTIATE(vx::doc::step::SetPartProperties)
VX_RECORD_INSTANTIATE(vx::doc::Entry)
VX_RECORD_INSTANTIATE(vx::doc::Journal)
