#pragma once
// Descriptors of the records that only document files hold: the envelope as read, the document root,
// the undo journal with its entries and the sixteen step records. Compiled once, in journal_records.cpp
// (root and envelope), journal_part_steps.cpp and journal_document_steps.cpp (steps, entries, journal).
#include <optional>
#include <tuple>
#include <vector>

#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "persist/document_io.hpp"
#include "persist/file_records.hpp"
#include "persist/member_codecs.hpp"
#include "record/describe.hpp"
#include "record/engine.hpp"
#include "record/record_variant_codec.hpp"


namespace vx::persist {
// RenameItem, ChangeDocument and SetPartProperties came last: files written before them never hold
// index 13 or above.
inline constexpr std::array<std::string_view, 16> kStepNames = {
    "AddFeature",      "RemoveFeature",   "MoveFeature",    "ReplaceFeature", "ReplacePart",
    "SetParameters",   "SetBindings",     "ReplaceAssembly", "ReplaceDocument", "ReplaceDrawing",
    "SetAppearance",   "SetRender",       "SetAppearances", "RenameItem",     "ChangeDocument",
    "SetPartProperties"};
}  // namespace vx::persist
template <>
struct vx::record::Codec<vx::doc::Step> : vx::record::RecordVariantCodec<vx::doc::Step, vx::persist::kStepNames> {};

VX_UNIT_ENUM_EX(vx::doc::Scope, VX_V(Global), VX_V(Part))
VX_RECORD(vx::doc::Document, VX_F(parts), VX_F(active, vx::record::def()), VX_F(parameters, vx::record::def()),
          VX_F(assemblies, vx::record::def()), VX_F(drawings, vx::record::def()), VX_F(render, vx::record::def()))

// No element of a step has a default in the array form, not even an optional one: a step's array is
// written whole, null standing for none. In the object form an absent optional key is none.
VX_RECORD(vx::doc::step::AddFeature, VX_F(index), VX_F(feature), VX_F(part))
VX_RECORD(vx::doc::step::RemoveFeature, VX_F(id),
          VX_F(removed, vx::record::via<vx::persist::OptionalTupleCodec<vx::doc::step::RemovedFeature, &vx::doc::step::RemovedFeature::position, &vx::doc::step::RemovedFeature::feature, &vx::doc::step::RemovedFeature::bindings>>()),
          VX_F(part))
VX_RECORD(vx::doc::step::MoveFeature, VX_F(id), VX_F(to), VX_F(from), VX_F(part))
// The label came later: steps written without it read with none.
VX_RECORD(vx::doc::step::ReplaceFeature, VX_F(after), VX_F(before), VX_F(part),
          VX_F(label, vx::record::def(), vx::record::skip_if_empty()))
VX_RECORD(vx::doc::step::ReplacePart, VX_F(after), VX_F(label), VX_F(before), VX_F(part))
VX_RECORD(vx::doc::step::SetParameters, VX_F(scope), VX_F(after), VX_F(before), VX_F(part),
          VX_F(at, vx::record::def(), vx::record::skip_if_none()))
VX_RECORD(vx::doc::step::SetBindings, VX_F(after), VX_F(before), VX_F(part))
VX_RECORD(vx::doc::step::ReplaceAssembly, VX_F(index), VX_F(after), VX_F(label), VX_F(before))
VX_RECORD(vx::doc::step::ReplaceDocument, VX_F(after), VX_F(label), VX_F(before))
VX_RECORD(vx::doc::step::ReplaceDrawing, VX_F(index), VX_F(after), VX_F(label),
          VX_F(before, vx::record::via<vx::persist::TwoLevelCodec<vx::doc::Drawing>>()))
VX_RECORD(vx::doc::step::SetAppearance, VX_F(part), VX_F(after),
          VX_F(before, vx::record::via<vx::persist::TwoLevelCodec<vx::doc::Appearance>>()))
VX_RECORD(vx::doc::step::SetRender, VX_F(after), VX_F(label), VX_F(before))
VX_RECORD(vx::doc::step::SetAppearances, VX_F(part), VX_F(after), VX_F(label), VX_F(before))
VX_RECORD(vx::doc::step::RenameItem, VX_F(item), VX_F(after), VX_F(label), VX_F(before))
VX_RECORD(vx::doc::step::ChangedPart, VX_F(index), VX_F(value))
VX_RECORD(vx::doc::step::ChangedAssembly, VX_F(index), VX_F(value))
VX_RECORD(vx::doc::step::ChangedDrawing, VX_F(index), VX_F(value))
VX_RECORD(vx::doc::step::DocumentChange, VX_F(part_count), VX_F(parts), VX_F(assembly_count), VX_F(assemblies),
          VX_F(drawing_count), VX_F(drawings), VX_F(active), VX_F(parameters), VX_F(render))
VX_RECORD(vx::doc::step::ChangeDocument, VX_F(after), VX_F(label), VX_F(before))
VX_RECORD(vx::doc::step::SetPartProperties, VX_F(part), VX_F(after), VX_F(before))
VX_RECORD(vx::doc::Entry, VX_F(label), VX_F(step))
VX_RECORD(vx::doc::Journal, VX_F(done, vx::record::def()), VX_F(undone, vx::record::def()))
VX_RECORD(vx::persist::Envelope, VX_F(document), VX_F(history, vx::record::def()), VX_F(files, vx::record::def()))

VX_RECORD_EXTERN(vx::doc::Scope)
VX_RECORD_EXTERN(vx::doc::Document)
VX_RECORD_EXTERN(vx::doc::step::AddFeature)
VX_RECORD_EXTERN(vx::doc::step::RemoveFeature)
VX_RECORD_EXTERN(vx::doc::step::MoveFeature)
VX_RECORD_EXTERN(vx::doc::step::ReplaceFeature)
VX_RECORD_EXTERN(vx::doc::step::ReplacePart)
VX_RECORD_EXTERN(vx::doc::step::SetParameters)
VX_RECORD_EXTERN(vx::doc::step::SetBindings)
VX_RECORD_EXTERN(vx::doc::step::ReplaceAssembly)
VX_RECORD_EXTERN(vx::doc::step::ReplaceDocument)
VX_RECORD_EXTERN(vx::doc::step::ReplaceDrawing)
VX_RECORD_EXTERN(vx::doc::step::SetAppearance)
VX_RECORD_EXTERN(vx::doc::step::SetRender)
VX_RECORD_EXTERN(vx::doc::step::SetAppearances)
VX_RECORD_EXTERN(vx::doc::step::RenameItem)
VX_RECORD_EXTERN(vx::doc::step::ChangedPart)
VX_RECORD_EXTERN(vx::doc::step::ChangedAssembly)
VX_RECORD_EXTERN(vx::doc::step::ChangedDrawing)
VX_RECORD_EXTERN(vx::doc::step::DocumentChange)
VX_RECORD_EXTERN(vx::doc::step::ChangeDocument)
VX_RECORD_EXTERN(vx::doc::step::SetPartProperties)
VX_RECORD_EXTERN(vx::doc::Entry)
VX_RECORD_EXTERN(vx::doc::Journal)
VX_RECORD_EXTERN(vx::persist::Envelope)

namespace vx::persist {
// The conversions of the record engine for saving and opening.
const DocumentCodec& record_codec();
}  // namespace vx::persist
