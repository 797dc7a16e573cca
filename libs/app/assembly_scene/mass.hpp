#pragma once
// The mass, centre of mass and inertia of a whole assembly: each placed part weighed with its
// material's density, moved to its placement, and summed about the common centre.
#include <span>
#include <vector>

#include "app/assembly_scene/assembly_state.hpp"

namespace vx::app {

// `cache` holds each part's unit-density properties with the naming data they were measured on: a
// part is measured again only when its naming data is another object. Instances of parts that are
// missing or were never evaluated are left out.
AssemblyMassProperties assembly_mass_properties(std::span<const doc::Part> parts,
                                                const assembly::PartTopologies& models,
                                                std::span<const SceneInstance> instances, std::vector<PartMass>& cache);

}  // namespace vx::app
