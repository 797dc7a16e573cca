// The engine code of the records of appearance_records.hpp, compiled once here.
#include "doc-model/records/appearance_records.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::doc::AppearanceTexture)
VX_RECORD_INSTANTIATE(vx::doc::Appearance)
VX_RECORD_INSTANTIATE(vx::doc::AppearanceTarget)
VX_RECORD_INSTANTIATE(vx::doc::AppearanceOverride)
VX_RECORD_INSTANTIATE(vx::doc::RenderBackground)
VX_RECORD_INSTANTIATE(vx::doc::RenderSettings)
