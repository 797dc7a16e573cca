// A Form feature's cage as the kernel's patch grids: the cage is checked (it comes from a stored document
// and the subdivision reads its indices unchecked), subdivided onto its limit surface, and each patch's
// grid of limit points handed over as it is.
#include <string>

#include "features/kind_hooks.hpp"
#include "freeform/checks.hpp"
#include "freeform/subdivide.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

Outcome<std::vector<kernel::traits::PatchGrid>> subdivided_form_patches(const doc::Cage& cage, std::uint32_t level) {
  if (auto checked = freeform::check_cage(cage); !checked) return failure(std::string(checked.error().text().model()));
  const std::vector<freeform::PatchGrid> grids =
      freeform::subdivided_surface_points(freeform::subdivide_cage(cage, level));
  std::vector<kernel::traits::PatchGrid> patches;
  patches.reserve(grids.size());
  for (const freeform::PatchGrid& grid : grids) {
    kernel::traits::PatchGrid patch;
    patch.points.reserve(grid.points.size());
    for (const doc::Vec3& p : grid.points) patch.points.push_back({p[0], p[1], p[2]});
    patch.rows = static_cast<std::uint32_t>(grid.rows);
    patch.columns = static_cast<std::uint32_t>(grid.columns);
    patches.push_back(std::move(patch));
  }
  return patches;
}

}  // namespace vx::features
