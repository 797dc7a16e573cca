#pragma once
// The simulation study of a part or assembly. Its settings, supports, loads and contacts come with
// the simulation records; until then a study holds only its defaults.
#include "doc-model/record_codecs.hpp"

namespace vx::doc {

struct Simulation {
    bool operator==(const Simulation&) const = default;
};

// True when the study holds nothing but the values of a new study.
inline bool simulation_is_default(const Simulation& s) { return s == Simulation{}; }

}  // namespace vx::doc

VX_RECORD(vx::doc::Simulation)
