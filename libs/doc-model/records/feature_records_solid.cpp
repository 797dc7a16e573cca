// The engine code of the solid feature payloads from thicken to pattern, compiled once here (those from form
// to combine: feature_records_solid_form_to_combine.cpp).
#include "doc-model/records/feature_records_solid.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::ThickenFeature)
VX_RECORD_INSTANTIATE(vx::doc::PressPullFeature)
VX_RECORD_INSTANTIATE(vx::doc::DraftFeature)
VX_RECORD_INSTANTIATE(vx::doc::SplitFeature)
VX_RECORD_INSTANTIATE(vx::doc::ScaleFeature)
VX_RECORD_INSTANTIATE(vx::doc::MoveBodyFeature)
VX_RECORD_INSTANTIATE(vx::doc::MirrorFeature)
VX_RECORD_INSTANTIATE(vx::doc::PatternDirection)
VX_RECORD_INSTANTIATE(vx::doc::PatternFeature)
