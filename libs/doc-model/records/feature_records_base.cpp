// The engine code of the first feature payloads, compiled once here.
#include "doc-model/records/feature_records_base.hpp"
#include "record/record.hpp"

// Generates the record code of the twelve payload types, one instantiation for each
// VX_RECORD_EXTERN line of the header; the two lists name the same types, so a new payload needs a
// line in both.
VX_RECORD_INSTANTIATE(vx::doc::SketchFeature)
VX_RECORD_INSTANTIATE(vx::doc::ExtrudeFeature)
VX_RECORD_INSTANTIATE(vx::doc::RevolveFeature)
VX_RECORD_INSTANTIATE(vx::doc::PrimitiveFeature)
VX_RECORD_INSTANTIATE(vx::doc::EdgeSet)
VX_RECORD_INSTANTIATE(vx::doc::FinishFeature)
VX_RECORD_INSTANTIATE(vx::doc::ImportOptions)
VX_RECORD_INSTANTIATE(vx::doc::ImportFeature)
VX_RECORD_INSTANTIATE(vx::doc::SolidFeature)
VX_RECORD_INSTANTIATE(vx::doc::FaceThickness)
VX_RECORD_INSTANTIATE(vx::doc::ShellFeature)
VX_RECORD_INSTANTIATE(vx::doc::ThreadFeature)
