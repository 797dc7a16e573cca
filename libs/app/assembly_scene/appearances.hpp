#pragma once
// The appearance every face of the merged assembly scene wears in the renders: its part's own, or the
// part's override that covers the face.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "doc-model/records/part_records.hpp"

namespace vx::app {

struct AssemblyState;

// For each scene face id below `slots.size()`: base[part] for the part's own appearance, base[part] + 1
// + j for its override j. Body overrides cover their body's faces, then face overrides the face their
// reference finds, a later override over an earlier one; a part whose evaluation the assembly does not
// hold wears its own appearance. Faces of no known instance are left as they are.
void assembly_appearance_slots(const AssemblyState& state, std::span<const doc::Part> parts,
                               std::span<const std::size_t> base, std::vector<std::int32_t>& slots);

}  // namespace vx::app
