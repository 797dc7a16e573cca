#pragma once
// Render appearances of a part, its bodies and faces. Their fields come with the appearance records.
#include "doc-model/record_codecs.hpp"
#include "doc-model/reference_records.hpp"

namespace vx::doc {

struct Appearance {
    bool operator==(const Appearance&) const = default;
};

struct AppearanceOverride {
    bool operator==(const AppearanceOverride&) const = default;
};

}  // namespace vx::doc

VX_RECORD(vx::doc::Appearance)
VX_RECORD(vx::doc::AppearanceOverride)
