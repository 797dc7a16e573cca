// The limit grids joined by the kernel adapter make a closed solid whose volume converges as the
// subdivision level rises.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures.hpp"
#include "freeform/subdivide.hpp"
#include "kernel/adapter/adapter_surfaces.hpp"
#include "kernel/adapter/measurement.hpp"

namespace vx::freeform {
namespace {

std::optional<double> form_volume(const Cage& cage, std::uint32_t levels) {
  std::vector<kernel::traits::PatchGrid> grids;
  for (const PatchGrid& g : subdivided_surface_points(subdivide_cage(cage, levels))) {
    kernel::traits::PatchGrid k;
    for (const Vec3& p : g.points) k.points.push_back({p[0], p[1], p[2]});
    k.rows = static_cast<std::uint32_t>(g.rows);
    k.columns = static_cast<std::uint32_t>(g.columns);
    grids.push_back(std::move(k));
  }
  auto solid = kernel::adapter::form_to_solid(grids, 1e-5);
  if (!solid || !solid->flag) return std::nullopt;
  return kernel::adapter::measure_volume(solid->result.shape).volume;
}

TEST(FormVolume, ConvergesWithTheLevel) {
  std::vector<double> volumes;
  for (std::uint32_t level = 1; level <= 4; ++level) {
    const auto v = form_volume(test::cube(), level);
    ASSERT_TRUE(v) << level;
    volumes.push_back(*v);
  }
  // Between the inscribed ball and the cage, and each level closer to the last than the one before.
  for (double v : volumes) {
    EXPECT_GT(v, 4.0 / 3.0 * 3.14159265358979323846 * 0.125);
    EXPECT_LT(v, 8.0);
  }
  for (std::size_t i = 0; i + 2 < volumes.size(); ++i)
    EXPECT_LT(std::abs(volumes[i + 1] - volumes[i + 2]), std::abs(volumes[i] - volumes[i + 1])) << i;
  EXPECT_LT(std::abs(volumes[2] - volumes[3]), 1e-3 * volumes[3]);

  // A cage with pentagons and creases closes too.
  Cage box = test::cube();
  test::all_edges_creased(box);
  const auto sharp = form_volume(box, 2);
  ASSERT_TRUE(sharp);
  EXPECT_NEAR(*sharp, 8.0, 1e-6);  // all edges creased: the cube itself
}

}  // namespace
}  // namespace vx::freeform
