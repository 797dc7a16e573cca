#pragma once
// Queue workers over shared evaluated bodies, for the assembly's display update and its job: display
// meshes with their refiner seeds, and mass properties. Items are taken from the end of the list;
// results come back in the order the workers finished them.
#include <cstdint>
#include <vector>

#include "app/rebuild/refinement.hpp"
#include "features/topology.hpp"
#include "jobs/parallel.hpp"
#include "kernel/adapter/measurement.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

struct BodyItem {
  std::uint64_t key = 0;
  features::SharedBody body;
};

struct TessellatedBody {
  tessellate::SharedDisplayMesh mesh;
  RefinerSeed seed;  // a fresh refiner, or none when it could not be made
  std::uint64_t key = 0;
  features::SharedBody body;
};

// Each body meshed at its display deflection; a body that fails to mesh is left out.
std::vector<TessellatedBody> tessellate_bodies(std::vector<BodyItem> items,
                                               std::size_t threads = jobs::hardware_thread_count());

struct BodyMassRecord {
  features::SharedBody body;
  std::uint64_t key = 0;
  bool computed = false;
  kernel::adapter::MassProperties properties{};
};

// Each body's volume properties, with the sum of its face areas as the kernel's precision argument.
std::vector<BodyMassRecord> measure_bodies(std::vector<BodyItem> items,
                                           std::size_t threads = jobs::hardware_thread_count());

}  // namespace vx::app
